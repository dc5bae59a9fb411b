#pragma once

#include "curve_sampler.h"

#include <QRectF>

#include <map>
#include <memory>
#include <set>
#include <vector>

class ControlPoint;
class CurveEvaluator;
class CurvesPlot;
class QCPGraph;
class QCPItemTracer;

// The editor's keyframe curve: control points on the curve plot, evaluated into a dense
// polyline that a plot graph stores and that sampling reads by linear interpolation.
//
// Visible points shape the curve and are listed in the order they were added; hidden points are
// keyframes taken out of the curve while another keyframe of it is dragged over them. Every point
// is a plot item owned by the plot and is deleted only through RemoveControlPoint. The polyline
// is regenerated on every change of keyframes, type, wrap flag or length, never on sampling.
// A curve is made and owned by its CurvesPlot and lives until the plot destroys it (a failed
// load, a replaced scene) or the plot goes.
class Curve final : public CurveSampler {
 public:
  explicit Curve(CurvesPlot& plot);
  ~Curve();
  Curve(const Curve&) = delete;
  Curve& operator=(const Curve&) = delete;

  float SampleAt(float t) const override;
  std::vector<Keyframe*> GetKeyframes() const override;
  unsigned int GetKeyframeCount() override;
  // Replaces every keyframe of the curve by one per pair (t[i], y[i]), taken as given.
  void SetKeyframes(const std::vector<float>& t, const std::vector<float>& y) override;
  CurveType GetCurveType() override { return type_; }
  void SetCurveType(CurveType type) override;
  bool GetWrap() override { return wrap_; }
  void SetWrap(bool wrap) override;

  // Shows or hides the graph and every visible point; hiding also deselects the points, so that
  // plot commands on the selection never reach a curve the user cannot see.
  // Removes every point, the graph and the tracer from the plot, just before the plot destroys
  // the curve.
  void RemoveFromPlot();
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }

  // Null, and no change, when a visible or hidden point lies within the plot's tolerance of t.
  ControlPoint* AddControlPoint(float t, float value);
  // Deletes a point of this curve (visible or hidden); does not regenerate.
  void RemoveControlPoint(ControlPoint* point);
  void HideControlPoint(ControlPoint* point);
  void ShowControlPoint(ControlPoint* point);

  // The first visible, else hidden, point within the tolerance of t.
  ControlPoint* GetControlPoint(float t) const;
  // The first other visible, else hidden, point within the tolerance of the point's time.
  ControlPoint* GetOverlappingPoint(ControlPoint* point) const;
  // The visible points inside r (plot coordinates, r.y() being the largest value), bounds
  // included, in list order.
  std::vector<ControlPoint*> GetControlPoints(const QRectF& r) const;

  const std::vector<ControlPoint*>& GetVisiblePoints() const { return visible_points_; }
  const std::set<ControlPoint*>& GetHiddenPoints() const { return hidden_points_; }
  QCPGraph* GetGraph() const { return graph_; }
  unsigned int GetAnimationLength() const { return length_; }

  void GenerateCurve();
  void OnAnimationLengthChanged(unsigned int length);

  static CurveEvaluator* GetCurveEvaluator(CurveType type);

  // One evaluator per curve type, built during static initialisation and destroyed at exit.
  static std::map<CurveType, std::unique_ptr<CurveEvaluator>> curve_evaluators_;

 private:
  std::vector<ControlPoint*> visible_points_;
  std::set<ControlPoint*> hidden_points_;
  CurvesPlot& plot_;
  QCPGraph* graph_;
  QCPItemTracer* tracer_;
  CurveType type_ = CurveType::Linear;
  bool visible_ = false;
  bool wrap_ = false;
  unsigned int length_;
};
