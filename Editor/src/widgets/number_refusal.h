#pragma once

#include <QString>

#include "widgets/number_text.h"

// The name a number field goes by in messages: a property's name in quotes, with the component
// after it for a part of a vector ("\"Translation\" X").
QString NumberFieldName(const QString& property, const QString& component = QString());

// The line that tells the user a field refused a text and kept its value, e.g.
// "\"abc\" is not a number: \"Translation\" X keeps 1.5" or
// "1e39 is out of range for \"Translation\" X". `field` is the field's name (NumberFieldName),
// `kept` the text it shows for the value it kept.
QString RefusedNumberMessage(const QString& text, NumberRefusal why, const QString& field,
                             const QString& kept);

// Shows that line in the window's status bar: it goes to the log as a status line.
void ReportRefusedNumber(const QString& text, NumberRefusal why, const QString& field,
                         const QString& kept);
