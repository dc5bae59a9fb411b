#pragma once

#include <QValidator>

#include <cstdint>

class QLocale;
class QString;

// Reading a typed or pasted number the same way in every locale. A field holds one number
// written without grouping: an optional sign, then digits, and for a real number at most one
// decimal separator, a point or the locale's own. A separator that groups digits is never taken.
//
// A text that is not one number (grouped, with a second separator, empty, a lone sign) may be
// on its way to one and is Intermediate: an edit may pass through it but not end with it.
// Characters no number has are Invalid.

struct NumberReading {
  QValidator::State state;
  double value;  // meaningful only when state is Acceptable
};

struct WholeNumberReading {
  QValidator::State state;
  int64_t value;  // meaningful only when state is Acceptable
};

// A real number within the single-precision range; more than `decimals` digits after the
// separator are Invalid.
NumberReading ReadNumber(const QString& text, const QLocale& locale, int decimals);

// A whole number: a decimal separator makes a text that is not one.
WholeNumberReading ReadWholeNumber(const QString& text, const QLocale& locale);

// ReadWholeNumber's state for a field whose range is [bottom, top]: a number outside it is
// Intermediate.
QValidator::State WholeNumberState(const QString& text, const QLocale& locale, int64_t bottom,
                                   int64_t top);
