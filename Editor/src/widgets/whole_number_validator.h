#pragma once

#include <QIntValidator>

class QObject;
class QString;

// Takes whole numbers within its range the same way in every locale: digits with an optional
// sign, never a group separator. A text that is not one whole number (grouped, with a decimal
// separator) is Intermediate, so it is not rewritten while it is typed and an edit can refuse it.
// Where the range has no negative numbers, a minus sign is Invalid.
class WholeNumberValidator : public QIntValidator {
 public:
  WholeNumberValidator(int bottom, int top, QObject* parent = nullptr);

  QValidator::State validate(QString& text, int& position) const override;
  void fixup(QString& text) const override;
};
