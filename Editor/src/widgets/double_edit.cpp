#include "widgets/double_edit.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include "widgets/number_text.h"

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
  static const QRegularExpression kTrailingZeros("0+$");
  QString text = QDoubleSpinBox::textFromValue(value);
  // Only a fraction has zeros to drop: "100" without decimals stays "100".
  const QChar point = locale().decimalPoint();
  if (text.contains(point)) {
    text.remove(kTrailingZeros);
    if (text.endsWith(point)) text.chop(1);
  }
  return text;
}

double DoubleEdit::valueFromText(const QString& text) const {
  const NumberReading reading = ReadNumber(text, locale(), decimals());
  return reading.state == QValidator::Acceptable ? reading.value : value();
}

QValidator::State DoubleEdit::validate(QString& text, int& /*position*/) const {
  return ReadNumber(text, locale(), decimals()).state;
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
