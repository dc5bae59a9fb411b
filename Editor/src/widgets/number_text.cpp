#include "widgets/number_text.h"

#include <QLocale>
#include <QString>

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

struct Scan {
  QValidator::State state;
  QString plain;  // the number as QString reads it, whatever the locale
  int fraction;   // digits after the decimal separator; -1 without one
  bool exponent;  // the text has an exponent ("1e3")
};

bool IsExponent(QChar c, const QLocale& locale) {
  return c == QLatin1Char('e') || c == QLatin1Char('E') || c == locale.exponential() ||
         c == locale.exponential().toUpper();
}

// A sign may stand first and right after the exponent's letter; a decimal separator only in the
// digits before the exponent. A character no number has makes a text that is not one, kept as
// typed so that an edit ending with it is refused as a whole.
Scan ScanNumber(const QString& text, const QLocale& locale) {
  const QString trimmed = text.trimmed();
  const QChar decimal = locale.decimalPoint();
  const QChar zero = locale.zeroDigit();
  QString plain;
  int digits = 0;
  int fraction = -1;
  bool exponent = false;
  int exponent_digits = 0;
  bool sign_allowed = true;
  bool one_number = true;
  for (const QChar c : trimmed) {
    const bool ascii_digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const int digit = ascii_digit ? c.unicode() - '0' : c.unicode() - zero.unicode();
    if (digit >= 0 && digit <= 9) {
      plain += QChar('0' + digit);
      if (exponent) {
        ++exponent_digits;
      } else if (fraction >= 0) {
        ++fraction;
      } else {
        ++digits;
      }
      sign_allowed = false;
      continue;
    }
    const bool minus = c == QLatin1Char('-') || c == locale.negativeSign() || c == QChar(0x2212);
    if (minus || c == QLatin1Char('+') || c == locale.positiveSign()) {
      if (!sign_allowed) one_number = false;
      plain += minus ? QLatin1Char('-') : QLatin1Char('+');
    } else if (IsExponent(c, locale)) {
      if (exponent || digits + std::max(fraction, 0) == 0) one_number = false;
      exponent = true;
      plain += QLatin1Char('e');
    } else if (c == QLatin1Char('.') || c == decimal) {
      if (exponent || fraction >= 0) one_number = false;
      fraction = 0;
      plain += QLatin1Char('.');
    } else {
      // A group separator, a space, a letter.
      one_number = false;
    }
    sign_allowed = exponent && plain.endsWith(QLatin1Char('e'));
  }
  if (!one_number || digits + std::max(fraction, 0) == 0 || (exponent && exponent_digits == 0)) {
    return {QValidator::Intermediate, plain, fraction, exponent};
  }
  return {QValidator::Acceptable, plain, fraction, exponent};
}

}  // namespace

namespace {

// The scanned number (ASCII digits, at most one point, an exponent) rounded once to T; false
// when it is beyond T's range or, not being zero, would read as zero.
template <typename T>
bool Round(const QString& plain, T* value) {
  QByteArray ascii = plain.toLatin1();
  // from_chars takes no leading plus sign.
  if (ascii.startsWith('+')) ascii.remove(0, 1);
  const char* end = ascii.constData() + ascii.size();
  const std::from_chars_result result = std::from_chars(ascii.constData(), end, *value);
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

NumberReading ReadNumber(const QString& text, const QLocale& locale, int decimals,
                         NumberPrecision precision) {
  const Scan scan = ScanNumber(text, locale);
  // In a field with a fixed count of decimals, digits beyond them are refused as they are
  // typed; an exponent may move them.
  if (decimals != kAnyDecimals && !scan.exponent && scan.fraction > decimals) {
    return {QValidator::Invalid, 0.0, NumberRefusal::kNotANumber};
  }
  if (scan.state != QValidator::Acceptable) {
    return {scan.state, 0.0, NumberRefusal::kNotANumber};
  }
  double value = 0.0;
  bool held = false;
  if (precision == NumberPrecision::kFloat) {
    float single = 0.0f;
    held = Round(scan.plain, &single);
    value = single;
  } else {
    held = Round(scan.plain, &value);
  }
  if (!held || !(std::fabs(value) <= kFloatMax)) {
    return {QValidator::Intermediate, 0.0, NumberRefusal::kOutOfRange};
  }
  return {QValidator::Acceptable, value};
}

WholeNumberReading ReadWholeNumber(const QString& text, const QLocale& locale) {
  const Scan scan = ScanNumber(text, locale);
  if (scan.state != QValidator::Acceptable) return {scan.state, 0, NumberRefusal::kNotANumber};
  bool ok = false;
  if (scan.exponent) {
    // A whole number written with an exponent ("1e3", "1.5e1"); any other is not one.
    const double value = scan.plain.toDouble(&ok);
    constexpr double kBeyond = 9.2233720368547758e18;  // 2^63
    if (!ok || !(std::fabs(value) < kBeyond)) {
      return {QValidator::Intermediate, 0, NumberRefusal::kOutOfRange};
    }
    if (std::trunc(value) != value) {
      return {QValidator::Intermediate, 0, NumberRefusal::kNotAWholeNumber};
    }
    return {QValidator::Acceptable, static_cast<int64_t>(value)};
  }
  // A decimal separator makes a text that is not one whole number.
  if (scan.fraction >= 0) return {QValidator::Intermediate, 0, NumberRefusal::kNotAWholeNumber};
  const qlonglong value = scan.plain.toLongLong(&ok);
  // More digits than any field's range holds.
  if (!ok) return {QValidator::Intermediate, 0, NumberRefusal::kOutOfRange};
  return {QValidator::Acceptable, value};
}

WholeNumberReading ReadWholeNumber(const QString& text, const QLocale& locale, int64_t bottom,
                                   int64_t top) {
  const WholeNumberReading reading = ReadWholeNumber(text, locale);
  if (reading.state == QValidator::Acceptable && (reading.value < bottom || reading.value > top)) {
    return {QValidator::Intermediate, 0, NumberRefusal::kOutOfRange};
  }
  return reading;
}

QValidator::State WholeNumberState(const QString& text, const QLocale& locale, int64_t bottom,
                                   int64_t top) {
  return ReadWholeNumber(text, locale, bottom, top).state;
}
