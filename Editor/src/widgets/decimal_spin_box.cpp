#include "widgets/decimal_spin_box.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QString>

#include "widgets/number_text.h"

DecimalSpinBox::DecimalSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
  connect(this, &QAbstractSpinBox::editingFinished, this, &DecimalSpinBox::OnEditingFinished);
  connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
    int position = 0;
    QString copy = text;
    text_refused_ = validate(copy, position) != QValidator::Acceptable;
  });
  // A value set while the user is not in the field is where the next edit starts.
  connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] {
    if (!hasFocus()) before_edit_ = value();
  });
}

double DecimalSpinBox::valueFromText(const QString& text) const {
  const NumberReading reading = ReadNumber(text, locale(), decimals());
  return reading.state == QValidator::Acceptable ? reading.value : value();
}

QValidator::State DecimalSpinBox::validate(QString& text, int& /*position*/) const {
  const NumberReading reading = ReadNumber(text, locale(), decimals());
  if (reading.state == QValidator::Acceptable &&
      (reading.value < minimum() || reading.value > maximum())) {
    return QValidator::Intermediate;
  }
  return reading.state;
}

void DecimalSpinBox::fixup(QString& /*text*/) const {}

void DecimalSpinBox::focusInEvent(QFocusEvent* event) {
  before_edit_ = value();
  QDoubleSpinBox::focusInEvent(event);
}

void DecimalSpinBox::OnEditingFinished() {
  // The box holds the last number the edit read on its way to a text that is none.
  if (text_refused_) setValue(before_edit_);
  text_refused_ = false;
  before_edit_ = value();
}
