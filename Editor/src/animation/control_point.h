#pragma once

#include <qcustomplot.h>

#include "curve_sampler.h"

class Curve;

// A keyframe of a Curve, shown on the curve plot as a selectable, draggable circular handle.
//
// The handle is a plot item: the plot owns and deletes it (through Curve::RemoveControlPoint);
// the curve only lists it. Its circle is drawn 10 pixels across around the "Center" position,
// which sits at (t, value) in plot coordinates.
class ControlPoint : public QCPItemEllipse, public Keyframe {
  Q_OBJECT

 public:
  ControlPoint(QCustomPlot& plot, Curve* curve, float t, float value);

  // Stores the key and moves the handle; the owning curve is not regenerated.
  void Set(float t, float value) override;

  Curve* GetCurve() const { return curve_; }
  QCPItemPosition* GetCenter() const { return center_; }

 private:
  Curve* curve_;
  QCPItemPosition* const center_;
};
