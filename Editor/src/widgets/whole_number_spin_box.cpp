/*
 * Implements WholeNumberSpinBox by passing the box's locale and range to the shared number_text
 * helpers, so validation, parsing and refusal agree.
 */
#include "widgets/whole_number_spin_box.h"

#include <QString>

#include "widgets/number_text.h"

WholeNumberSpinBox::WholeNumberSpinBox(QWidget* parent) : RefusingSpinBox(parent) {}

int WholeNumberSpinBox::valueFromText(const QString& text) const {
  int position = 0;
  // validate needs a mutable string.
  QString copy = text;
  // An unreadable text gives back the current value.
  if (validate(copy, position) != QValidator::Acceptable) return value();
  return static_cast<int>(ReadWholeNumber(text, locale()).value);
}

QValidator::State WholeNumberSpinBox::validate(QString& text, int& /*position*/) const {
  return WholeNumberState(text, locale(), minimum(), maximum());
}

NumberRefusal WholeNumberSpinBox::Refusal(const QString& text) const {
  return ReadWholeNumber(text, locale(), minimum(), maximum()).refusal;
}
