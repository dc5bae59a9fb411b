#include "widgets/whole_number_spin_box.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QString>

#include "widgets/number_text.h"

WholeNumberSpinBox::WholeNumberSpinBox(QWidget* parent) : QSpinBox(parent) {
  connect(this, &QAbstractSpinBox::editingFinished, this,
          &WholeNumberSpinBox::OnEditingFinished);
  connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
    int position = 0;
    QString copy = text;
    text_refused_ = validate(copy, position) != QValidator::Acceptable;
  });
  // A value set while the user is not in the field is where the next edit starts.
  connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] {
    if (!hasFocus()) before_edit_ = value();
  });
}

int WholeNumberSpinBox::valueFromText(const QString& text) const {
  int position = 0;
  QString copy = text;
  if (validate(copy, position) != QValidator::Acceptable) return value();
  return static_cast<int>(ReadWholeNumber(text, locale()).value);
}

QValidator::State WholeNumberSpinBox::validate(QString& text, int& /*position*/) const {
  return WholeNumberState(text, locale(), minimum(), maximum());
}

void WholeNumberSpinBox::fixup(QString& /*text*/) const {}

void WholeNumberSpinBox::focusInEvent(QFocusEvent* event) {
  before_edit_ = value();
  QSpinBox::focusInEvent(event);
}

void WholeNumberSpinBox::OnEditingFinished() {
  // The box holds the last number the edit read on its way to a text that is none.
  if (text_refused_) setValue(before_edit_);
  text_refused_ = false;
  before_edit_ = value();
}
