#pragma once

#include <QIntValidator>

class QObject;
class QString;

// Takes whole numbers within its range the same way in every locale: digits with an optional
// sign, an exponent that gives a whole number, never a group separator. A text that is not one
// whole number (grouped, with a decimal separator, with a letter) is Intermediate, so it is not
// rewritten while it is typed and an edit can refuse it. Where the range has no negative
// numbers, a minus sign is Invalid. The text is read in the validator's own locale (setLocale),
// which a field sets to its own.
class WholeNumberValidator : public QIntValidator {
 public:
  WholeNumberValidator(int bottom, int top, QObject* parent = nullptr);

  QValidator::State validate(QString& text, int& position) const override;
  void fixup(QString& text) const override;
};
