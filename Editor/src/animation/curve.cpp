/*
 * Holds one animated property's keyframes as ControlPoint handles on a CurvesPlot and turns them
 * into a drawn QCPGraph. Each change to the points, the curve type or the wrap flag runs
 * GenerateCurve, which sorts the visible keys by time, hands them to the evaluator shared for that
 * type and loads the resulting polyline into the graph. SampleAt reads values back off that graph
 * through an invisible tracer. Hidden points stay owned but are left out of the graph and of
 * GetKeyframes, and the plot's length_changed_ set tells each curve of a new length, which trims
 * keys past it.
 */
#include "animation/curve.h"

#include "animation/control_point.h"
#include "animation/curves_plot.h"
#include "animation/linear_curve_evaluator.h"
#include "bezier_curve_evaluator.h"
#include "bspline_curve_evaluator.h"
#include "catmull_rom_curve_evaluator.h"
#include "curve_evaluator.h"

#include <glm/vec2.hpp>
#include <qcustomplot.h>

#include <QVector>

#include <algorithm>
#include <cassert>
#include <cmath>

// One evaluator per curve type, built once and shared by every Curve.
static std::map<CurveType, std::unique_ptr<CurveEvaluator>> init_curve_evaluators() {
  std::map<CurveType, std::unique_ptr<CurveEvaluator>> evaluators;
  evaluators[CurveType::Linear] = std::make_unique<LinearCurveEvaluator>();
  evaluators[CurveType::Bezier] = std::make_unique<BezierCurveEvaluator>();
  evaluators[CurveType::BSpline] = std::make_unique<BSplineCurveEvaluator>();
  evaluators[CurveType::CatmullRom] = std::make_unique<CatmullRomCurveEvaluator>();
  return evaluators;
}

std::map<CurveType, std::unique_ptr<CurveEvaluator>> Curve::curve_evaluators_ =
    init_curve_evaluators();

Curve::Curve(CurvesPlot& plot)
    : plot_(plot),
      graph_(plot.addGraph()),
      tracer_(new QCPItemTracer(&plot)),
      length_(plot.GetAnimationLength()) {
  graph_->setAntialiased(true);
  graph_->setVisible(false);
  // The tracer only interpolates for SampleAt; it has nothing to draw.
  tracer_->setStyle(QCPItemTracer::tsNone);
  tracer_->setInterpolating(true);
  tracer_->setSelectable(false);
  tracer_->setVisible(false);
  // Paired with the Remove in the destructor, so the plot never calls back into a destroyed curve.
  plot_.length_changed_.Add(this, &Curve::OnAnimationLengthChanged);
  GenerateCurve();
  tracer_->setGraph(graph_);  // bound once the graph has data
}

Curve::~Curve() { plot_.length_changed_.Remove(this, &Curve::OnAnimationLengthChanged); }

float Curve::SampleAt(float t) const {
  // The tracer interpolates the graph's sorted data on its own; positioning it is all a sample
  // needs, so sampling does not repaint the plot.
  tracer_->setGraphKey(t);
  tracer_->updatePosition();
  return static_cast<float>(tracer_->position->value());
}

std::vector<Keyframe*> Curve::GetKeyframes() const {
  // Visible points only, in insertion order rather than sorted by time.
  return std::vector<Keyframe*>(visible_points_.begin(), visible_points_.end());
}

unsigned int Curve::GetKeyframeCount() { return static_cast<unsigned int>(visible_points_.size()); }

void Curve::SetKeyframes(const std::vector<float>& t, const std::vector<float>& y) {
  assert(t.size() == y.size());
  // Points already on the curve are deleted, not just forgotten: an unlisted point would stay on
  // the plot as a handle that edits nothing.
  const std::vector<ControlPoint*> old_visible = visible_points_;
  // Copies are walked because RemoveControlPoint erases from the containers being emptied.
  for (ControlPoint* point : old_visible) RemoveControlPoint(point);
  const std::set<ControlPoint*> old_hidden = hidden_points_;
  for (ControlPoint* point : old_hidden) RemoveControlPoint(point);

  visible_points_.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    auto* point = new ControlPoint(plot_, this, t[i], y[i]);
    // New points follow the curve's current visibility.
    point->setVisible(visible_);
    visible_points_.push_back(point);
  }
  graph_->setVisible(visible_);
  GenerateCurve();
}

void Curve::RemoveFromPlot() {
  // Afterwards graph_ and tracer_ are null, so the curve must not be drawn, sampled or edited
  // again.
  const std::vector<ControlPoint*> visible = visible_points_;
  for (ControlPoint* point : visible) RemoveControlPoint(point);
  const std::set<ControlPoint*> hidden = hidden_points_;
  for (ControlPoint* point : hidden) RemoveControlPoint(point);
  plot_.removeItem(tracer_);
  tracer_ = nullptr;
  plot_.removeGraph(graph_);
  graph_ = nullptr;
}

void Curve::SetCurveType(CurveType type) {
  type_ = type;
  GenerateCurve();
}

void Curve::SetWrap(bool wrap) {
  wrap_ = wrap;
  GenerateCurve();
}

void Curve::SetVisible(bool visible) {
  visible_ = visible;
  graph_->setVisible(visible);
  for (ControlPoint* point : visible_points_) {
    point->setVisible(visible);
    // A hidden curve's points are deselected, so rectangle selection and Delete do not act on
    // handles that cannot be seen.
    if (!visible) point->setSelected(false);
  }
}

ControlPoint* Curve::AddControlPoint(float t, float value) {
  // A key within the plot's tolerance of t, visible or hidden, refuses the new one and null is
  // returned.
  if (GetControlPoint(t) != nullptr) return nullptr;
  auto* point = new ControlPoint(plot_, this, t, value);
  point->setVisible(visible_);
  visible_points_.push_back(point);
  GenerateCurve();
  return point;
}

void Curve::RemoveControlPoint(ControlPoint* point) {
  if (point == nullptr) return;
  auto it = std::find(visible_points_.begin(), visible_points_.end(), point);
  if (it != visible_points_.end()) {
    visible_points_.erase(it);
  } else if (hidden_points_.erase(point) == 0) {
    return;  // another curve's point: deleting it would leave that curve a dangling pointer
  }
  // The plot owns and deletes the item.
  plot_.DestroyControlPoint(point);
}

void Curve::HideControlPoint(ControlPoint* point) {
  auto it = std::find(visible_points_.begin(), visible_points_.end(), point);
  // Only a visible point can be hidden; any other is ignored.
  if (it == visible_points_.end()) return;
  visible_points_.erase(it);
  hidden_points_.insert(point);
  point->setVisible(false);
  GenerateCurve();
}

void Curve::ShowControlPoint(ControlPoint* point) {
  if (hidden_points_.erase(point) == 0) return;
  visible_points_.push_back(point);
  point->setVisible(visible_);
  GenerateCurve();
}

ControlPoint* Curve::GetControlPoint(float t) const {
  const float tolerance = plot_.GetTolerance();
  for (ControlPoint* point : visible_points_) {
    // Strictly within tolerance: a key exactly one tolerance away does not match.
    if (std::fabs(point->t_ - t) < tolerance) return point;
  }
  for (ControlPoint* point : hidden_points_) {
    if (std::fabs(point->t_ - t) < tolerance) return point;
  }
  return nullptr;
}

ControlPoint* Curve::GetOverlappingPoint(ControlPoint* point) const {
  const float tolerance = plot_.GetTolerance();
  for (ControlPoint* other : visible_points_) {
    if (other != point && std::fabs(other->t_ - point->t_) < tolerance) return other;
  }
  for (ControlPoint* other : hidden_points_) {
    if (other != point && std::fabs(other->t_ - point->t_) < tolerance) return other;
  }
  return nullptr;
}

// r.y() is the upper value and y - height the lower: QRectF(1, 5, 1, 2) takes keys with t in [1,
// 2] and value in [3, 5].
std::vector<ControlPoint*> Curve::GetControlPoints(const QRectF& r) const {
  const double left = r.x();
  const double right = r.x() + r.width();
  const double top = r.y();
  const double bottom = r.y() - r.height();
  std::vector<ControlPoint*> inside;
  for (ControlPoint* point : visible_points_) {
    if (left <= point->t_ && point->t_ <= right && bottom <= point->value_ &&
        point->value_ <= top) {
      inside.push_back(point);
    }
  }
  return inside;
}

void Curve::GenerateCurve() {
  CurveEvaluator* evaluator = GetCurveEvaluator(type_);

  std::vector<glm::vec2> polyline;
  if (visible_points_.empty()) {
    // With no keys the graph is a flat zero line over the whole length, so SampleAt gives 0
    // anywhere.
    polyline = {glm::vec2(0.0f, 0.0f), glm::vec2(static_cast<float>(length_), 0.0f)};
  } else {
    std::vector<glm::vec2> keys;
    keys.reserve(visible_points_.size());
    for (const ControlPoint* point : visible_points_) keys.emplace_back(point->t_, point->value_);
    // visible_points_ keeps insertion order, so the keys are sorted before the evaluator sees
    // them.
    std::sort(keys.begin(), keys.end(),
              [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
    polyline = evaluator->EvaluateCurve(keys, static_cast<double>(length_), wrap_);
  }

  QVector<double> times;
  QVector<double> values;
  times.reserve(static_cast<int>(polyline.size()));
  values.reserve(static_cast<int>(polyline.size()));
  for (const glm::vec2& p : polyline) {
    times.push_back(p.x);
    values.push_back(p.y);
  }
  graph_->setData(times, values);  // sorts by key
  // Redraws the plot after each regeneration.
  plot_.Replot();
}

void Curve::OnAnimationLengthChanged(unsigned int length) {
  length_ = length;
  std::vector<ControlPoint*> beyond;
  for (ControlPoint* point : visible_points_) {
    // Strictly past the length: at length 10 a key at 10.0 stays and one at 10.5 goes.
    if (point->t_ > static_cast<float>(length)) beyond.push_back(point);
  }
  for (ControlPoint* point : hidden_points_) {
    if (point->t_ > static_cast<float>(length)) beyond.push_back(point);
  }
  // Collected first, since RemoveControlPoint erases from the lists walked above.
  for (ControlPoint* point : beyond) RemoveControlPoint(point);
  GenerateCurve();
}

CurveEvaluator* Curve::GetCurveEvaluator(CurveType type) {
  auto it = curve_evaluators_.find(type);
  CurveEvaluator* curve_evaluator = it == curve_evaluators_.end() ? nullptr : it->second.get();
  assert(curve_evaluator != nullptr);
  return curve_evaluator;
}
