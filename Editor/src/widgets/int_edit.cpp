#include "widgets/int_edit.h"

#include <QFocusEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QString>

#include <limits>

QIntValidator* const IntEdit::validator_ = new QIntValidator();

IntEdit::IntEdit(int value, bool non_negative, QWidget* parent)
    : QLineEdit(parent), value_(value), non_negative_(non_negative) {
  if (non_negative_) {
    // The shared validator serves every edit; a bottom of 0 applies to this one only.
    setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), this));
  } else {
    setValidator(validator_);
  }
  setMinimumWidth(35);
  connect(this, &QLineEdit::textChanged, this, &IntEdit::OnChanged);
  OnSetValue(value);
}

void IntEdit::OnChanged(const QString& text) {
  bool ok = false;
  int number = text.toInt(&ok, 10);
  if (!ok) number = 0;
  const bool was_editing = editing_;
  editing_ = true;
  value_changed_.Invoke(number);
  editing_ = was_editing;
}

void IntEdit::OnSetValue(int value) {
  value_ = (non_negative_ && value < 0) ? 0 : value;
  // Replacing the text with the echo of a keystroke would rewrite what is being typed: a lone
  // "-" would become "0" and the next digit would lose its sign.
  if (!editing_) ShowValue();
  redraw_.Invoke();
}

void IntEdit::ShowValue() {
  const QString shown = QString::number(value_);
  if (text() == shown) return;
  const int caret = cursorPosition();
  {
    const QSignalBlocker blocker(this);
    setText(shown);
  }
  setCursorPosition(caret);
}

void IntEdit::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  // The line edit reports the end of an edit only for text its validator accepts; "-" and ""
  // end here too.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) ShowValue();
}

void IntEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  ShowValue();
}
