/*
 * A double spin box that parses its text through ReadNumber at the box's decimals. Parsing,
 * validation and refusal all share that reading. A value outside the range is never Acceptable:
 * validate reports it as Intermediate, and Refusal reports it as kOutOfRange.
 */
#include "widgets/decimal_spin_box.h"

#include <QString>

#include "widgets/number_text.h"

DecimalSpinBox::DecimalSpinBox(QWidget* parent) : RefusingSpinBox(parent) {}

double DecimalSpinBox::valueFromText(const QString& text) const {
  const NumberReading reading = ReadNumber(text, locale(), decimals());
  // Text that does not read as a number keeps the current value rather than producing zero.
  return reading.state == QValidator::Acceptable ? reading.value : value();
}

QValidator::State DecimalSpinBox::validate(QString& text, int& /*position*/) const {
  const NumberReading reading = ReadNumber(text, locale(), decimals());
  // A well-formed number outside minimum..maximum, such as 150 in a 0..100 box, is reported as
  // Intermediate, so an edit cannot end on it.
  if (reading.state == QValidator::Acceptable &&
      (reading.value < minimum() || reading.value > maximum())) {
    return QValidator::Intermediate;
  }
  return reading.state;
}

NumberRefusal DecimalSpinBox::Refusal(const QString& text) const {
  const NumberReading reading = ReadNumber(text, locale(), decimals());
  if (reading.state != QValidator::Acceptable) return reading.refusal;
  if (reading.value < minimum() || reading.value > maximum()) return NumberRefusal::kOutOfRange;
  return NumberRefusal::kNone;
}
