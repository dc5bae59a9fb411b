#include "widgets/int_edit.h"

#include <QIntValidator>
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
  value_changed_.Invoke(number);
}

void IntEdit::OnSetValue(int value) {
  value_ = (non_negative_ && value < 0) ? 0 : value;
  const int caret = cursorPosition();
  {
    const QSignalBlocker blocker(this);
    setText(QString::number(value_));
  }
  setCursorPosition(caret);
  redraw_.Invoke();
}
