#include "widgets/number_text.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

// The largest finite single-precision value.
constexpr double kFloatMax = 3.4028234663852886e38;

struct Scan {
  QValidator::State state;
  QString plain;  // the number as QString reads it, whatever the locale
  int fraction;   // digits after the decimal separator; -1 without one
};

Scan ScanNumber(const QString& text, const QLocale& locale, bool whole) {
  const QString trimmed = text.trimmed();
  const QChar decimal = locale.decimalPoint();
  const QChar zero = locale.zeroDigit();
  QString plain;
  int digits = 0;
  int fraction = -1;
  bool one_number = true;
  for (int i = 0; i < trimmed.size(); ++i) {
    const QChar c = trimmed.at(i);
    const int locale_digit = c.unicode() - zero.unicode();
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      plain += c;
    } else if (locale_digit >= 0 && locale_digit <= 9) {
      plain += QChar('0' + locale_digit);
    } else if (c == QLatin1Char('-') || c == locale.negativeSign() || c == QChar(0x2212)) {
      if (i != 0) one_number = false;
      plain += QLatin1Char('-');
      continue;
    } else if (c == QLatin1Char('+') || c == locale.positiveSign()) {
      if (i != 0) one_number = false;
      continue;
    } else if (c == QLatin1Char('.') || c == decimal) {
      if (whole || fraction >= 0) one_number = false;
      fraction = 0;
      plain += QLatin1Char('.');
      continue;
    } else if (c == QLatin1Char(',') || c == locale.groupSeparator() || c.isSpace()) {
      one_number = false;
      continue;
    } else {
      return {QValidator::Invalid, QString(), 0};
    }
    if (fraction >= 0) {
      ++fraction;
    } else {
      ++digits;
    }
  }
  if (!one_number || digits + std::max(fraction, 0) == 0) {
    return {QValidator::Intermediate, plain, fraction};
  }
  return {QValidator::Acceptable, plain, fraction};
}

}  // namespace

NumberReading ReadNumber(const QString& text, const QLocale& locale, int decimals) {
  const Scan scan = ScanNumber(text, locale, false);
  if (scan.state == QValidator::Invalid || scan.fraction > decimals) {
    return {QValidator::Invalid, 0.0};
  }
  if (scan.state != QValidator::Acceptable) return {scan.state, 0.0};
  bool ok = false;
  const double value = scan.plain.toDouble(&ok);
  if (!ok || !(std::fabs(value) <= kFloatMax)) return {QValidator::Intermediate, 0.0};
  return {QValidator::Acceptable, value};
}

WholeNumberReading ReadWholeNumber(const QString& text, const QLocale& locale) {
  const Scan scan = ScanNumber(text, locale, true);
  if (scan.state != QValidator::Acceptable) return {scan.state, 0};
  bool ok = false;
  const qlonglong value = scan.plain.toLongLong(&ok);
  // More digits than any field's range holds.
  if (!ok) return {QValidator::Intermediate, 0};
  return {QValidator::Acceptable, value};
}

QValidator::State WholeNumberState(const QString& text, const QLocale& locale, int64_t bottom,
                                   int64_t top) {
  const WholeNumberReading reading = ReadWholeNumber(text, locale);
  if (reading.state == QValidator::Acceptable && (reading.value < bottom || reading.value > top)) {
    return QValidator::Intermediate;
  }
  return reading.state;
}
