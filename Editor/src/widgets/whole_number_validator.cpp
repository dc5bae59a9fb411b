#include "widgets/whole_number_validator.h"

#include <QLocale>
#include <QString>

#include "widgets/number_text.h"

WholeNumberValidator::WholeNumberValidator(int bottom, int top, QObject* parent)
    : QIntValidator(bottom, top, parent) {}

// The default locale, as the fields show their numbers in: one validator serves many fields.
QValidator::State WholeNumberValidator::validate(QString& text, int& /*position*/) const {
  const QString trimmed = text.trimmed();
  if (bottom() >= 0 && (trimmed.startsWith(QLatin1Char('-')) ||
                        trimmed.startsWith(QLocale().negativeSign()))) {
    return QValidator::Invalid;
  }
  const WholeNumberReading reading = ReadWholeNumber(text, QLocale());
  if (reading.state == QValidator::Acceptable &&
      (reading.value < bottom() || reading.value > top())) {
    return QValidator::Intermediate;
  }
  return reading.state;
}

void WholeNumberValidator::fixup(QString& /*text*/) const {}
