#pragma once

#include <QDoubleSpinBox>
#include <QValidator>

#include "widgets/refusing_spin_box.h"

class QString;

// A spin box of a real value that reads its text the same way in every locale: a point is a
// decimal point, and so is the locale's own separator; an exponent is read; a group separator
// is never taken. An edit whose text is not one number in the box's range when it ends is
// refused: the box goes back to the value it had when the edit began. The shown text is the
// locale's, without grouping.
class DecimalSpinBox : public RefusingSpinBox<QDoubleSpinBox, double> {
 public:
  explicit DecimalSpinBox(QWidget* parent = nullptr);

  double valueFromText(const QString& text) const override;
  QValidator::State validate(QString& text, int& position) const override;

 protected:
  NumberRefusal Refusal(const QString& text) const override;
};
