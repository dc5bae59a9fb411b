#include "animation/curves_plot.h"

#include "animation/control_point.h"
#include "animation/curve.h"
#include "animation/custom_ticker.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPen>
#include <QWheelEvent>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <set>

CurvesPlot::CurvesPlot(QWidget* parent) : QCustomPlot(parent), ticker_(new CustomTicker) {
  ticker_->SetFPS(1);
  ticker_->setTickStep(1.0);
  xAxis->setTicker(ticker_);
  xAxis->setRangeLower(0.0);

  yAxis->setRange(-10.0, 10.0);
  yAxis->setTickLabelSide(QCPAxis::lsInside);

  for (QCPAxis* frame : {xAxis2, yAxis2}) {
    frame->setVisible(true);
    frame->setTicks(false);
    frame->setSubTicks(false);
    frame->setTickLabels(false);
  }

  axisRect()->setAutoMargins(QCP::msBottom);
  axisRect()->setMargins(QMargins(0, 1, 1, 0));

  // The legend is never shown; listing every curve's graph in it would only make each removal
  // of a graph rearrange the whole legend.
  setAutoAddPlottableToLegend(false);

  setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iMultiSelect | QCP::iSelectItems);
  setMultiSelectModifier(Qt::ShiftModifier);
  setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  // Hovering decides what a press grabs, so moves without a button must arrive too.
  setMouseTracking(true);
  // A replot redraws the plot's buffers at once and the screen with the window's next paint:
  // several replots inside one command (a new scene sets both length and rate) then cost one
  // paint of the window instead of one each, with every viewport in it.
  setPlottingHint(QCP::phImmediateRefresh, false);

  cursor_line_ = new QCPItemStraightLine(this);
  cursor_line_->setPen(QPen(QBrush(Qt::red), 1, Qt::SolidLine));
  cursor_line_->setAntialiased(false);
  cursor_line_->setClipToAxisRect(false);
  cursor_line_->setSelectable(false);
  cursor_line_->setLayer(QStringLiteral("overlay"));
  MoveCursor(0.0f, true);

  connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          &CurvesPlot::OnTimeRangeChanged);
}

// The curves go first (they unregister from length_changed_); their graphs, tracers and points
// are plot items that the base class deletes afterwards.
CurvesPlot::~CurvesPlot() = default;

CurveSampler* CurvesPlot::CreateCurveSampler() {
  curves_.push_back(std::make_unique<Curve>(*this));
  return curves_.back().get();
}

void CurvesPlot::DestroyCurveSampler(CurveSampler* sampler) {
  // From the back: the curves given up are usually the newest.
  const auto it = std::find_if(curves_.rbegin(), curves_.rend(),
                               [sampler](const std::unique_ptr<Curve>& curve) {
                                 return curve.get() == sampler;
                               });
  if (it == curves_.rend()) return;
  (*it)->RemoveFromPlot();
  curves_.erase(std::next(it).base());
}

void CurvesPlot::DestroyCurvesExcept(const std::unordered_set<const CurveSampler*>& keep) {
  std::vector<std::unique_ptr<Curve>> kept;
  kept.reserve(std::min(curves_.size(), keep.size()));
  std::vector<std::unique_ptr<Curve>> doomed;
  for (std::unique_ptr<Curve>& curve : curves_) {
    if (keep.count(curve.get()) != 0) {
      kept.push_back(std::move(curve));
    } else {
      curve->RemoveFromPlot();
      doomed.push_back(std::move(curve));
    }
  }
  curves_ = std::move(kept);
  // Destroyed once the plot no longer lists them: a curve's destructor only unsubscribes.
  doomed.clear();
  Replot();
}

void CurvesPlot::SetFPS(unsigned int fps) {
  fps = std::max(fps, 1u);  // a zero rate would make every snapped time NaN
  fps_ = fps;
  step_ = static_cast<float>(1.0 / fps);
  tolerance_ = step_ * 0.5f;
  ticker_->SetFPS(fps);
  Replot();
}

void CurvesPlot::SetAnimationLength(unsigned int length) {
  length_ = length;
  if (cursor_ < 0.0f) {
    MoveCursor(0.0f, true);
  } else if (cursor_ > static_cast<float>(length)) {
    MoveCursor(static_cast<float>(length), true);
  }
  length_changed_.Invoke(length);
  Rescale();
}

float CurvesPlot::Snap(float t) const {
  const float k = 1.0f / step_;
  const float frames = t * k;
  return static_cast<float>(std::floor(frames + 0.5) / k);
}

void CurvesPlot::MoveCursor(float t, bool snap) {
  t = std::min(std::max(t, 0.0f), static_cast<float>(length_));
  const float at = snap ? Snap(t) : t;
  cursor_line_->point1->setCoords(at, 0.0);
  cursor_line_->point2->setCoords(at, 1.0);
  cursor_ = at;
  Replot();
  emit FrameChanged(t, static_cast<uint>(std::round(fps_ * at)));
}

void CurvesPlot::DeleteControlPoints() {
  std::set<Curve*> touched;
  for (ControlPoint* ctrl_point : GetSelectedPoints()) {
    assert(ctrl_point != nullptr);
    Curve* curve = ctrl_point->GetCurve();
    curve->RemoveControlPoint(ctrl_point);
    touched.insert(curve);
  }
  for (Curve* curve : touched) curve->GenerateCurve();
  Replot();
  if (!touched.empty()) emit KeyframesChanged();
}

std::vector<ControlPoint*> CurvesPlot::GetSelectedPoints() const {
  std::vector<ControlPoint*> points;
  for (QCPAbstractItem* item : selectedItems()) {
    if (auto* point = qobject_cast<ControlPoint*>(item)) points.push_back(point);
  }
  return points;
}

void CurvesPlot::Replot() {
  if (replot_holds_ > 0) {
    replot_due_ = true;
    return;
  }
  replot(rpRefreshHint);
}

void CurvesPlot::HoldReplots() { ++replot_holds_; }

void CurvesPlot::ReleaseReplots() {
  if (replot_holds_ == 0 || --replot_holds_ > 0) return;
  if (!replot_due_) return;
  replot_due_ = false;
  Replot();
}

void CurvesPlot::Rescale() {
  rescaleAxes(true);
  // With no visible graph nothing was fitted: the time axis shows the whole animation, as a
  // fitted curve (which spans it) would. A new or opened scene thus shows its own length.
  if (!HasVisibleGraph()) xAxis->setRange(0.0, static_cast<double>(length_));
  OnTimeRangeChanged(xAxis->range());
  Replot();
}

bool CurvesPlot::HasVisibleGraph() const {
  for (int i = 0; i < graphCount(); ++i) {
    const QCPGraph* shown = graph(i);
    if (shown->visible() && !shown->data()->isEmpty()) return true;
  }
  return false;
}

void CurvesPlot::DestroyControlPoint(ControlPoint* point) {
  if (hovered_point_ == point) hovered_point_ = nullptr;
  // A point hidden by the one going away would otherwise stay hidden for good: out of the curve,
  // out of the scene file, yet blocking new keys at its frame.
  ControlPoint* uncovered = nullptr;
  for (auto it = hidden_by_.begin(); it != hidden_by_.end();) {
    if (it->second == point) {
      it = hidden_by_.erase(it);
    } else if (it->first == point) {
      uncovered = it->second;
      it = hidden_by_.erase(it);
    } else {
      ++it;
    }
  }
  removeItem(point);
  if (uncovered != nullptr) uncovered->GetCurve()->ShowControlPoint(uncovered);
}

void CurvesPlot::OnTimeRangeChanged(const QCPRange& range) {
  const double length = length_;
  const double width = range.size();
  QCPRange clamped = range;
  if (range.lower < 0.0) {
    clamped = QCPRange(0.0, std::min(width, length));
  } else if (range.upper > length) {
    clamped = QCPRange(std::max(0.0, length - width), length);
  }
  if (clamped != range) xAxis->setRange(clamped);
}

bool CurvesPlot::IsBelowAxisRect(const QPoint& pos) const {
  return pos.y() > axisRect()->bottom();
}

ControlPoint* CurvesPlot::ControlPointAt(const QPoint& pos) const {
  ControlPoint* nearest = nullptr;
  double nearest_distance = selectionTolerance();
  for (int i = itemCount() - 1; i >= 0; --i) {
    auto* point = qobject_cast<ControlPoint*>(item(i));
    if (point == nullptr || !point->selectable() || !point->realVisibility()) continue;
    const double distance = point->selectTest(pos, true);
    if (distance >= 0.0 && distance < nearest_distance) {
      nearest = point;
      nearest_distance = distance;
    }
  }
  return nearest;
}

void CurvesPlot::mousePressEvent(QMouseEvent* event) {
  if (IsBelowAxisRect(event->pos())) {
    MoveCursor(static_cast<float>(xAxis->pixelToCoord(event->pos().x())), true);
    return;
  }
  setSelectionRectMode(QCP::srmNone);
  axisRect()->setRangeDrag(Qt::Orientations());
  press_selected_ = false;
  panning_ = false;

  hovered_point_ = ControlPointAt(event->pos());
  if (hovered_point_ != nullptr && event->button() == Qt::LeftButton) {
    dragging_ = true;
    drag_time_ = Snap(static_cast<float>(xAxis->pixelToCoord(event->pos().x())));
    drag_value_ = static_cast<float>(yAxis->pixelToCoord(event->pos().y()));
    hidden_by_.clear();
    if (hovered_point_->selected()) {
      // Keep the other selected points selected: the press grabs the whole selection.
      QMouseEvent additive(event->type(), event->localPos(), event->windowPos(),
                           event->screenPos(), event->button(), event->buttons(),
                           event->modifiers() | multiSelectModifier(), event->source());
      QCustomPlot::mousePressEvent(&additive);
      return;
    }
    // Pressing an unselected point grabs it at once (on top of the selection with Shift), so a
    // single press-and-drag moves it.
    if (!(event->modifiers() & multiSelectModifier())) deselectAll();
    hovered_point_->setSelected(true);
    press_selected_ = true;
    Replot();
  } else if (event->button() == Qt::LeftButton) {
    setSelectionRectMode(QCP::srmCustom);
  } else if (event->button() == Qt::RightButton) {
    panning_ = true;
    pan_origin_ = event->pos();
    pan_time_range_ = xAxis->range();
    pan_value_range_ = yAxis->range();
  }
  QCustomPlot::mousePressEvent(event);
}

void CurvesPlot::mouseMoveEvent(QMouseEvent* event) {
  if (IsBelowAxisRect(event->pos()) && (event->buttons() & Qt::LeftButton)) {
    MoveCursor(static_cast<float>(xAxis->pixelToCoord(event->pos().x())), true);
    return;
  }
  if (panning_ && (event->buttons() & Qt::RightButton)) {
    Pan(event->pos());
    QCustomPlot::mouseMoveEvent(event);
    return;
  }
  if (!dragging_) {
    hovered_point_ = ControlPointAt(event->pos());
    QCustomPlot::mouseMoveEvent(event);
    return;
  }
  DragSelectedPoints(event->pos());
  QCustomPlot::mouseMoveEvent(event);
}

void CurvesPlot::DragSelectedPoints(const QPoint& pos) {
  const float t = Snap(static_cast<float>(xAxis->pixelToCoord(pos.x())));
  const float v = static_cast<float>(yAxis->pixelToCoord(pos.y()));
  const float dt = t - drag_time_;
  const float dv = v - drag_value_;
  drag_time_ = t;
  drag_value_ = v;

  const std::vector<ControlPoint*> selected = GetSelectedPoints();
  for (ControlPoint* point : selected) {
    Curve* curve = point->GetCurve();
    const float time =
        std::min(std::max(Snap(point->t_ + dt), 0.0f), static_cast<float>(length_));
    point->Set(time, point->value_ + dv);

    ControlPoint* overlap = curve->GetOverlappingPoint(point);
    auto entry = hidden_by_.find(point);
    if (entry != hidden_by_.end() && overlap != entry->second) {
      ControlPoint* uncovered = entry->second;
      hidden_by_.erase(entry);
      curve->ShowControlPoint(uncovered);
    } else if (overlap != nullptr && !overlap->selected()) {
      curve->HideControlPoint(overlap);
      hidden_by_[point] = overlap;
    }
    curve->GenerateCurve();
  }

  // Selected keys of one curve that now share a frame merge into one; the grabbed key survives.
  std::vector<ControlPoint*> merged;
  for (ControlPoint* q : selected) {
    if (q == hovered_point_) continue;
    for (ControlPoint* r : selected) {
      if (r == q || r->GetCurve() != q->GetCurve()) continue;
      if (std::find(merged.begin(), merged.end(), r) != merged.end()) continue;
      if (std::fabs(r->t_ - q->t_) < tolerance_) {
        merged.push_back(q);
        break;
      }
    }
  }
  std::set<Curve*> touched;
  for (ControlPoint* q : merged) {
    Curve* curve = q->GetCurve();
    curve->RemoveControlPoint(q);
    touched.insert(curve);
  }
  for (Curve* curve : touched) curve->GenerateCurve();

  if (hovered_point_ != nullptr) MoveCursor(hovered_point_->t_, false);
}

void CurvesPlot::Pan(const QPoint& pos) {
  const QRect rect = axisRect()->rect();
  if (rect.width() <= 0 || rect.height() <= 0) return;
  const double dt = (pan_origin_.x() - pos.x()) * pan_time_range_.size() / rect.width();
  const double dv = (pos.y() - pan_origin_.y()) * pan_value_range_.size() / rect.height();
  xAxis->setRange(pan_time_range_.lower + dt, pan_time_range_.upper + dt);
  yAxis->setRange(pan_value_range_.lower + dv, pan_value_range_.upper + dv);
  replot(rpQueuedReplot);
}

void CurvesPlot::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) panning_ = false;
  ControlPoint* grabbed = press_selected_ ? hovered_point_ : nullptr;
  if (dragging_) {
    dragging_ = false;
    DropSelectedPoints();
    emit KeyframesChanged();
  }
  press_selected_ = false;
  QCustomPlot::mouseReleaseEvent(event);
  // A click with Shift toggles the clicked item: the press already added the grabbed point, so
  // the toggle must not take it out again.
  if (grabbed != nullptr && grabbed == hovered_point_ && !grabbed->selected()) {
    grabbed->setSelected(true);
    Replot();
  }
}

void CurvesPlot::DropSelectedPoints() {
  // The dropped key replaces whatever key of its curve it lies on. A point taken out here may
  // itself be further down the selection (two selected keys sharing a frame), so it is skipped
  // rather than touched after its deletion.
  std::set<ControlPoint*> removed;
  std::set<Curve*> touched;
  for (ControlPoint* ctrl_point : GetSelectedPoints()) {
    assert(ctrl_point != nullptr);
    if (removed.count(ctrl_point) != 0) continue;
    Curve* curve = ctrl_point->GetCurve();
    ControlPoint* covered = curve->GetOverlappingPoint(ctrl_point);
    if (covered == nullptr) continue;
    removed.insert(covered);
    curve->RemoveControlPoint(covered);
    touched.insert(curve);
  }
  // Whatever is still recorded as hidden is no longer under its dragger.
  const auto leftover = hidden_by_;
  hidden_by_.clear();
  for (const auto& entry : leftover) entry.second->GetCurve()->ShowControlPoint(entry.second);
  for (Curve* curve : touched) curve->GenerateCurve();
}

void CurvesPlot::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ShiftModifier) {
    axisRect()->setRangeZoom(Qt::Horizontal);
  } else if (event->modifiers() & Qt::ControlModifier) {
    axisRect()->setRangeZoom(Qt::Vertical);
  } else {
    axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
  }
  QCustomPlot::wheelEvent(event);
}
