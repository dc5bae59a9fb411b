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

// For ReadNumber: a field that takes as many decimals as are typed.
constexpr int kAnyDecimals = -1;

// What a field's value is kept as: the text is rounded once, straight to it, so that a float
// holds the float nearest the typed number (rounding to a double first may land on a tie).
enum class NumberPrecision { kDouble, kFloat };

// Why a text is not one number a field takes.
enum class NumberRefusal {
  kNone,
  kNotANumber,       // not one number at all ("abc", "2,5" where a comma groups)
  kNotAWholeNumber,  // a number, but a field of whole numbers does not take it ("2.5")
  kOutOfRange,       // one number the field cannot hold ("1e39", or "1e-50" in a float)
};

struct NumberReading {
  QValidator::State state;
  double value;  // meaningful only when state is Acceptable
  NumberRefusal refusal = NumberRefusal::kNone;  // why, when state is not Acceptable
};

struct WholeNumberReading {
  QValidator::State state;
  int64_t value;  // meaningful only when state is Acceptable
  NumberRefusal refusal = NumberRefusal::kNone;
};

// A real number within the single-precision range, read at `precision`; a number beyond it, or
// one that is not zero and reads as zero, is out of range. Without an exponent, more than
// `decimals` digits after the separator are Invalid (never with kAnyDecimals).
NumberReading ReadNumber(const QString& text, const QLocale& locale, int decimals,
                         NumberPrecision precision = NumberPrecision::kDouble);

// A whole number: a decimal separator makes a text that is not one, unless an exponent makes it
// whole ("1.5e1" is 15).
WholeNumberReading ReadWholeNumber(const QString& text, const QLocale& locale);

// ReadWholeNumber for a field whose range is [bottom, top]: a number outside it is
// Intermediate, and out of range.
WholeNumberReading ReadWholeNumber(const QString& text, const QLocale& locale, int64_t bottom,
                                   int64_t top);
// Its state.
QValidator::State WholeNumberState(const QString& text, const QLocale& locale, int64_t bottom,
                                   int64_t top);
