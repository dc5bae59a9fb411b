/*
 * Labels each time-axis tick, given in seconds, with its frame number.
 */
#include "animation/custom_ticker.h"

QString CustomTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                                   int precision) {
  // Only the label is scaled: a tick at 2.0 s with 24 fps reads 48.
  return QCPAxisTickerFixed::getTickLabel(tick * fps_, locale, formatChar, precision);
}
