#include "widgets/int_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QString>

#include <limits>

#include "widgets/number_text.h"
#include "widgets/whole_number_validator.h"

QIntValidator* const IntEdit::validator_ = new WholeNumberValidator(
    std::numeric_limits<int>::min(), std::numeric_limits<int>::max());

IntEdit::IntEdit(int value, bool non_negative, QWidget* parent)
    : QLineEdit(parent), value_(value), non_negative_(non_negative) {
  if (non_negative_) {
    // The shared validator serves every edit; a bottom of 0 applies to this one only.
    setValidator(new WholeNumberValidator(0, std::numeric_limits<int>::max(), this));
  } else {
    setValidator(validator_);
  }
  setMinimumWidth(35);
  connect(this, &QLineEdit::textChanged, this, &IntEdit::OnChanged);
  OnSetValue(value);
}

void IntEdit::OnChanged(const QString& text) {
  int position = 0;
  QString copy = text;
  int number = 0;
  const QString trimmed = text.trimmed();
  const bool no_number_yet = trimmed.isEmpty() || trimmed == QLatin1String("-") ||
                             trimmed == QLatin1String("+") || trimmed == locale().negativeSign();
  text_refused_ = false;
  if (validator()->validate(copy, position) == QValidator::Acceptable) {
    number = static_cast<int>(ReadWholeNumber(text, locale()).value);
  } else if (!no_number_yet) {
    text_refused_ = true;
    return;
  }
  sent_during_edit_ = true;
  const bool was_editing = editing_;
  editing_ = true;
  value_changed_.Invoke(number);
  editing_ = was_editing;
}

void IntEdit::OnSetValue(int value) {
  value_ = (non_negative_ && value < 0) ? 0 : value;
  // Replacing the text with the echo of a keystroke would rewrite what is being typed: a lone
  // "-" would become "0" and the next digit would lose its sign.
  if (!editing_) {
    // A value from elsewhere replaces what was being typed: an edit from here on starts at it.
    before_edit_ = value_;
    sent_during_edit_ = false;
    ShowValue();
  }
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
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) FinishEdit();
}

void IntEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  FinishEdit();
}

void IntEdit::FinishEdit() {
  // What the edit sent on its way to a text that is not one whole number is taken back.
  if (text_refused_ && sent_during_edit_) value_changed_.Invoke(before_edit_);
  text_refused_ = false;
  sent_during_edit_ = false;
  before_edit_ = value_;
  ShowValue();
}
