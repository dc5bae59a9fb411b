#pragma once

#include <QValidator>

#include <cstdint>

class QLocale;
class QString;

// Reading a typed or pasted number the same way in every locale. A field holds one number
// written without grouping: an optional sign, then digits, for a real number at most one decimal
// separator (a point or the locale's own), then optionally an exponent ("1e3", "2.5E-2", as the
// scene files write numbers). A separator that groups digits is never taken.
//
// A text that is not one number (grouped, with a second separator, empty, a lone sign, a
// letter) may be on its way to one and is Intermediate: an edit may pass through it but not end
// with it. Nothing is dropped from a text as it is typed, so the digits around a letter are never
// read as one number.

// The largest finite single-precision value: the bound of every real-valued field.
constexpr double kFloatMax = 3.4028234663852886e38;

struct NumberReading {
  QValidator::State state;
  double value;  // meaningful only when state is Acceptable
};

struct WholeNumberReading {
  QValidator::State state;
  int64_t value;  // meaningful only when state is Acceptable
};

// A real number within the single-precision range; without an exponent, more than `decimals`
// digits after the separator are Invalid.
NumberReading ReadNumber(const QString& text, const QLocale& locale, int decimals);

// A whole number: a decimal separator makes a text that is not one, unless an exponent makes it
// whole ("1.5e1" is 15).
WholeNumberReading ReadWholeNumber(const QString& text, const QLocale& locale);

// ReadWholeNumber's state for a field whose range is [bottom, top]: a number outside it is
// Intermediate.
QValidator::State WholeNumberState(const QString& text, const QLocale& locale, int64_t bottom,
                                   int64_t top);
