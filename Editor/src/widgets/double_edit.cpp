#include "widgets/double_edit.h"

#include <QLineEdit>
#include <QLocale>
#include <QString>

#include <cmath>

#include "widgets/number_text.h"

namespace {

// From this magnitude on, the integer part alone has more digits than a double holds
// (DBL_DIG, 15): the fixed form would run on with digits that mean nothing
// ("339999995214436424..." for 3.4e38), so the value is written with an exponent.
constexpr double kExponentFrom = 1e15;

// Drops the zeros that end the fraction of `digits` (written in `locale`), then a separator left
// last: "1.50000" is "1.5", "2.00000" is "2", and "100" has no fraction to trim.
QString TrimFraction(QString digits, const QLocale& locale) {
  const QChar point = locale.decimalPoint();
  if (!digits.contains(point)) return digits;
  const QChar zero = locale.zeroDigit();
  while (digits.endsWith(zero) || digits.endsWith(QLatin1Char('0'))) digits.chop(1);
  if (digits.endsWith(point)) digits.chop(1);
  return digits;
}

}  // namespace

DoubleEdit::DoubleEdit(double value, int decimals, QWidget* parent)
    : RefusingSpinBox(parent), decimals_(decimals) {
  setButtonSymbols(QAbstractSpinBox::NoButtons);
  setMinimum(-kFloatMax);
  setMaximum(kFloatMax);
  setDecimals(decimals_);
  setMinimumWidth(35);
  connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
          &DoubleEdit::OnChanged);
  OnSetValue(value);
}

QString DoubleEdit::textFromValue(double value) const {
  const QLocale shown = locale();
  if (!(std::fabs(value) >= kExponentFrom)) {
    return TrimFraction(QDoubleSpinBox::textFromValue(value), shown);
  }
  // The mantissa keeps the decimals, trimmed like a fixed form: "3.4e+38".
  const QString text = shown.toString(value, 'e', decimals());
  int exponent = text.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
  if (exponent < 0) exponent = text.indexOf(shown.exponential(), 0, Qt::CaseInsensitive);
  if (exponent < 0) return text;  // not finite
  return TrimFraction(text.left(exponent), shown) + text.mid(exponent);
}

double DoubleEdit::valueFromText(const QString& text) const {
  const NumberReading reading = ReadNumber(text, locale(), kAnyDecimals, precision_);
  return reading.state == QValidator::Acceptable ? reading.value : value();
}

QValidator::State DoubleEdit::validate(QString& text, int& /*position*/) const {
  return ReadNumber(text, locale(), kAnyDecimals, precision_).state;
}

NumberRefusal DoubleEdit::Refusal(const QString& text) const {
  return ReadNumber(text, locale(), kAnyDecimals, precision_).refusal;
}

void DoubleEdit::OnChanged(double value) {
  // The property and then this edit's own show function run inside: what is shown meanwhile is
  // the echo of this edit.
  const bool was_editing = editing_;
  editing_ = true;
  value_changed_.Invoke(value);
  editing_ = was_editing;
}

void DoubleEdit::SendValue(double value) { OnChanged(value); }

void DoubleEdit::OnSetValue(double value) {
  const bool was_blocked = blockSignals(true);
  value_ = value;
  // Showing the echo of a keystroke would rewrite the text being typed ("2." would become "2",
  // and a property that keeps less precision would change the digits under the caret).
  if (!editing_) {
    // A value from elsewhere replaces what was being typed: an edit from here on starts at it.
    StartEdit(value);
    ShowValue();
  }
  redraw_.Invoke();
  blockSignals(was_blocked);
}

void DoubleEdit::ShowValue() {
  // Rounded to the decimals, as the spin box keeps it; a spin box that holds it already keeps
  // its text.
  if (QString::number(value_, 'f', decimals()).toDouble() == this->value()) return;
  const bool was_blocked = blockSignals(true);
  setValue(value_);
  blockSignals(was_blocked);
}

void DoubleEdit::ShowEndOfEdit(double /*value*/) {
  // The property's value, which the field may not have shown while it was typed; the next edit
  // starts from it with all its digits.
  StartEdit(value_);
  ShowValue();
  // The text may still be what was typed ("2." or "02" for 2): show the value's own text.
  QLineEdit* field = lineEdit();
  const QString shown = textFromValue(value());
  if (field->text() == shown) return;
  const bool all_selected = field->hasSelectedText() && field->selectedText() == field->text();
  const bool was_blocked = blockSignals(true);
  field->setText(shown);
  if (all_selected) field->selectAll();
  blockSignals(was_blocked);
}
