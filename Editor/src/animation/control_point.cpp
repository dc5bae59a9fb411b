/*
 * Builds the plot handle for a keyframe: an ellipse item whose corners hang off a "Center"
 * position in plot coordinates, and keeps that centre in step with the stored key whenever it is
 * set.
 */
#include "animation/control_point.h"

#include <QBrush>
#include <QColor>
#include <QPen>

ControlPoint::ControlPoint(QCustomPlot& plot, Curve* curve, float t, float value)
    : QCPItemEllipse(&plot),
      Keyframe(t, value),
      curve_(curve),
      center_(createPosition(QStringLiteral("Center"))) {
  center_->setType(QCPItemPosition::ptPlotCoords);
  center_->setAxes(plot.xAxis, plot.yAxis);
  center_->setCoords(t, value);

  // The corners are pixel offsets from the centre, so the circle keeps its size when zooming.
  topLeft->setType(QCPItemPosition::ptAbsolute);
  topLeft->setParentAnchor(center_);
  topLeft->setCoords(-5, -5);
  bottomRight->setType(QCPItemPosition::ptAbsolute);
  bottomRight->setParentAnchor(center_);
  bottomRight->setCoords(5, 5);

  setBrush(QBrush(QColor(255, 122, 0)));
  setSelectedBrush(QBrush(QColor(122, 255, 0)));
  setPen(QPen(Qt::black));
  setSelectedPen(QPen(QBrush(Qt::red), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  setSelectable(true);
  // The overlay layer is QCustomPlot's topmost default layer, so handles draw over the curve
  // graphs.
  setLayer(QStringLiteral("overlay"));
}

void ControlPoint::Set(float t, float value) {
  t_ = t;
  value_ = value;
  center_->setCoords(t, value);
}
