/*
 * Builds the line that tells the user a number field refused typed text, naming the field and the
 * value it kept, and writes it to the log at status priority.
 */
#include "widgets/number_refusal.h"

#include <QObject>
#include <QString>

#include "logger.h"

QString NumberFieldName(const QString& property, const QString& component) {
  QString name = QLatin1Char('"') + property + QLatin1Char('"');
  // An empty component leaves only the quoted name: "Scale" stays "\"Scale\"".
  if (!component.isEmpty()) name += QLatin1Char(' ') + component;
  return name;
}

QString RefusedNumberMessage(const QString& text, NumberRefusal why, const QString& field,
                             const QString& kept) {
  const QString typed = text.trimmed();
  const QString name = field.isEmpty() ? QObject::tr("the field") : field;
  // kNone and kNotANumber fall through to the generic line; with an empty field name and kept
  // "1.5", " abc " reads "\"abc\" is not a number: the field keeps 1.5".
  switch (why) {
    case NumberRefusal::kOutOfRange:
      return QObject::tr("%1 is out of range for %2").arg(typed, name);
    case NumberRefusal::kNotAWholeNumber:
      return QObject::tr("\"%1\" is not a whole number: %2 keeps %3").arg(typed, name, kept);
    case NumberRefusal::kNone:
    case NumberRefusal::kNotANumber:
      break;
  }
  return QObject::tr("\"%1\" is not a number: %2 keeps %3").arg(typed, name, kept);
}

void ReportRefusedNumber(const QString& text, NumberRefusal why, const QString& field,
                         const QString& kept) {
  Debug::Log.WriteLine(RefusedNumberMessage(text, why, field, kept).toStdString(),
                       Priority::Status);
}
