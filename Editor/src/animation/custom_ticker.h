#pragma once

#include <qcustomplot.h>

#include <QString>

// Time-axis ticker of the curve plot: ticks stay in seconds, labels show frame numbers.
class CustomTicker : public QCPAxisTickerFixed {
 public:
  void SetFPS(unsigned int fps) { fps_ = fps; }
  unsigned int GetFPS() const { return fps_; }

  // Public so that the label of a tick can be asked for directly.
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                       int precision) override;

 private:
  unsigned int fps_ = 1;
};
