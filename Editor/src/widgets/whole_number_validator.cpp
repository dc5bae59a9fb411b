/*
 * Implements WholeNumberValidator: a sign check, then the shared WholeNumberState reading in the
 * validator's locale and range.
 */
#include "widgets/whole_number_validator.h"

#include <QLocale>
#include <QString>

#include "widgets/number_text.h"

WholeNumberValidator::WholeNumberValidator(int bottom, int top, QObject* parent)
    : QIntValidator(bottom, top, parent) {}

QValidator::State WholeNumberValidator::validate(QString& text, int& /*position*/) const {
  const QString trimmed = text.trimmed();
  // The text is trimmed first, and both the ASCII minus and the locale's negative sign count.
  if (bottom() >= 0 && (trimmed.startsWith(QLatin1Char('-')) ||
                        trimmed.startsWith(locale().negativeSign()))) {
    return QValidator::Invalid;
  }
  return WholeNumberState(text, locale(), bottom(), top());
}

// Empty, so the text is never reformatted.
void WholeNumberValidator::fixup(QString& /*text*/) const {}
