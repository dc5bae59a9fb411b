#pragma once

#include <QSpinBox>
#include <QValidator>

#include "widgets/refusing_spin_box.h"

class QString;

// A spin box of a whole number that reads its text the same way in every locale: digits with an
// optional sign, an exponent that gives a whole number, never a group separator. An edit whose
// text is not one whole number in the box's range when it ends is refused: the box goes back to
// the value it had when the edit began. The shown text is the locale's, without grouping.
class WholeNumberSpinBox : public RefusingSpinBox<QSpinBox, int> {
 public:
  explicit WholeNumberSpinBox(QWidget* parent = nullptr);

  int valueFromText(const QString& text) const override;
  QValidator::State validate(QString& text, int& position) const override;

 protected:
  NumberRefusal Refusal(const QString& text) const override;
};
