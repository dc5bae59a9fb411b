#include "widgets/int_edit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QString>

#include <limits>
#include <optional>

#include "widgets/number_refusal.h"
#include "widgets/number_text.h"
#include "widgets/whole_number_validator.h"

QIntValidator* const IntEdit::validator_ = new WholeNumberValidator(
    std::numeric_limits<int>::min(), std::numeric_limits<int>::max());

IntEdit::IntEdit(int value, bool non_negative, QWidget* parent)
    : QLineEdit(parent), value_(value), non_negative_(non_negative) {
  if (non_negative_) {
    // The shared validator serves every edit; a bottom of 0 applies to this one only.
    own_validator_ = new WholeNumberValidator(0, std::numeric_limits<int>::max(), this);
    own_validator_->setLocale(locale());
    setValidator(own_validator_);
  } else {
    setValidator(validator_);
  }
  setMinimumWidth(35);
  connect(this, &QLineEdit::textChanged, this, &IntEdit::OnChanged);
  OnSetValue(value);
}

bool IntEdit::Read(const QString& text, int* number, NumberRefusal* why) const {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || trimmed == QLatin1String("-") || trimmed == QLatin1String("+") ||
      trimmed == locale().negativeSign()) {
    *number = 0;
    return true;
  }
  const int64_t bottom = non_negative_ ? 0 : std::numeric_limits<int>::min();
  const WholeNumberReading reading =
      ReadWholeNumber(text, locale(), bottom, std::numeric_limits<int>::max());
  if (reading.state != QValidator::Acceptable) {
    if (why != nullptr) *why = reading.refusal;
    return false;
  }
  *number = static_cast<int>(reading.value);
  return true;
}

void IntEdit::OnChanged(const QString& text) {
  int number = 0;
  if (Read(text, &number)) Send(number);
}

void IntEdit::Send(int number) {
  rule_.Sent(number);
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
    rule_.Start(value_);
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

void IntEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::LocaleChange && own_validator_ != nullptr) {
    own_validator_->setLocale(locale());
  }
}

void IntEdit::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  // The line edit reports the end of an edit only for text its validator accepts; "-" and ""
  // end here too.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) FinishEdit();
}

void IntEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (!KeepsEditing(*event)) FinishEdit();
}

void IntEdit::FinishEdit() {
  const QString typed = text();
  int number = 0;
  NumberRefusal why = NumberRefusal::kNone;
  std::optional<int> reading;
  if (Read(typed, &number, &why)) reading = number;
  const NumberEditRule<int>::Outcome outcome =
      rule_.Finish(typed, QString::number(rule_.Before()), reading);
  if (outcome.send) Send(outcome.value);
  // The property's value, which the field may not have shown while it was typed.
  rule_.Start(value_);
  ShowValue();
  if (outcome.refused) ReportRefusedNumber(typed, why, field_name_, text());
}
