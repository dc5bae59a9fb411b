#include "widgets/double_edit.h"

#include <QRegularExpression>
#include <QString>

namespace {

// The largest finite single-precision value.
constexpr double kFloatMax = 3.4028234663852886e38;

}  // namespace

DoubleEdit::DoubleEdit(double value, int decimals, QWidget* parent)
    : QDoubleSpinBox(parent), decimals_(decimals) {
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

void DoubleEdit::OnChanged(double value) { value_changed_.Invoke(value); }

void DoubleEdit::OnSetValue(double value) {
  const bool was_blocked = blockSignals(true);
  value_ = value;
  // The echo of the user's own edit already holds this value; setting it again would rewrite
  // the text being typed ("2." would become "2").
  if (QString::number(value, 'f', decimals()).toDouble() != this->value()) setValue(value);
  redraw_.Invoke();
  blockSignals(was_blocked);
}
