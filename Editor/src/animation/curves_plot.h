#pragma once

#include "callback_set.h"
#include "curve_sampler.h"

#include <qcustomplot.h>

#include <QSharedPointer>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class ControlPoint;
class Curve;
class CustomTicker;

// The animation panel's curve editor: a plot of animation time (labelled in frames) against
// property value that shows keyframe curves, lets the user select, drag, merge and delete their
// control points, and carries the time cursor. It is also the program's one curve factory: it
// owns every Curve it makes until it destroys it (DestroyCurveSampler, DestroyCurvesExcept) or
// is destroyed itself.
//
// Times a user picks are snapped to whole frames (step = 1 / FPS); two keyframes of one curve
// whose times differ by less than half a step are the same frame. While a keyframe is dragged
// over another of its curve, the other is hidden (hidden_by_ maps dragger to hidden point) and
// shown again when the dragger moves on; releasing on it deletes it.
class CurvesPlot : public QCustomPlot, public CurveSamplerFactory {
  Q_OBJECT

 public:
  explicit CurvesPlot(QWidget* parent = nullptr);
  ~CurvesPlot() override;

  CurveSampler* CreateCurveSampler() override;
  // Takes the curve's points, graph and tracer off the plot and destroys it; a curve the plot
  // did not make is left alone.
  void DestroyCurveSampler(CurveSampler* sampler) override;
  // Destroys every curve of the plot that is not in `keep`, oldest first (which keeps each
  // removal from the plot's item lists near their fronts), in one pass over the curves.
  void DestroyCurvesExcept(const std::unordered_set<const CurveSampler*>& keep);

  void SetFPS(unsigned int fps);
  void SetAnimationLength(unsigned int length);
  // Clamps t to [0, length], optionally snaps it to a frame, moves the cursor there and emits
  // FrameChanged with the clamped (unsnapped) time and the cursor's frame.
  void MoveCursor(float t, bool snap);
  void DeleteControlPoints();
  std::vector<ControlPoint*> GetSelectedPoints() const;
  // Redraws the plot's buffers (the screen follows with the window's next paint); while replots
  // are held, only notes that one is due.
  void Replot();
  // Fits both axes to the visible curves; with none shown, the time axis shows the whole
  // animation, [0, length].
  void Rescale();
  // Between HoldReplots and the matching ReleaseReplots (they nest), the replots asked for are
  // made once, by the last ReleaseReplots: a command that changes the plot several times (a new
  // scene moves the cursor, then sets the length, then the rate) draws it once.
  void HoldReplots();
  void ReleaseReplots();

  // t rounded to the nearest whole frame.
  float Snap(float t) const;

  // Drops every reference the plot holds to a point its curve has just unlisted, then deletes
  // the point's item. Only Curve::RemoveControlPoint calls this.
  void DestroyControlPoint(ControlPoint* point);

  float GetStep() const { return step_; }
  float GetTolerance() const { return tolerance_; }
  float GetCursor() const { return cursor_; }
  unsigned int GetFPS() const { return fps_; }
  unsigned int GetAnimationLength() const { return length_; }
  bool IsDragging() const { return dragging_; }
  ControlPoint* GetHoveredPoint() const { return hovered_point_; }
  const std::vector<std::unique_ptr<Curve>>& GetCurves() const { return curves_; }
  QCPItemStraightLine* GetCursorLine() const { return cursor_line_; }
  CustomTicker& GetTicker() const { return *ticker_; }

  // Fired with the new length; every curve drops its keyframes beyond it and regenerates.
  CallbackSet<unsigned int> length_changed_;

 signals:
  void FrameChanged(float t, uint frame);
  // Keyframes were deleted, or dropped over others, by the user: what the curves give at the
  // cursor may have changed.
  void KeyframesChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private slots:
  // Keeps the visible time window inside [0, length].
  void OnTimeRangeChanged(const QCPRange& range);

 private:
  bool IsBelowAxisRect(const QPoint& pos) const;
  // Whether a visible graph holds data for rescaleAxes to fit.
  bool HasVisibleGraph() const;
  // The visible, selectable control point nearest to pos within the selection tolerance.
  ControlPoint* ControlPointAt(const QPoint& pos) const;
  void DragSelectedPoints(const QPoint& pos);
  void DropSelectedPoints();
  void Pan(const QPoint& pos);

  QSharedPointer<CustomTicker> ticker_;
  std::vector<std::unique_ptr<Curve>> curves_;
  std::unordered_map<ControlPoint*, ControlPoint*> hidden_by_;
  float step_ = 1.0f;
  float tolerance_ = 0.5f;
  float cursor_ = 0.0f;
  float drag_time_ = 0.0f;
  float drag_value_ = 0.0f;
  bool dragging_ = false;
  ControlPoint* hovered_point_ = nullptr;
  QCPItemStraightLine* cursor_line_ = nullptr;
  unsigned int length_ = 0;
  unsigned int fps_ = 1;
  int replot_holds_ = 0;
  bool replot_due_ = false;

  // Whether the press that started the drag selected the grabbed point itself.
  bool press_selected_ = false;
  // Right-button panning (the library's own range drag follows the left button only): the
  // press position and both ranges at the press.
  bool panning_ = false;
  QPoint pan_origin_;
  QCPRange pan_time_range_;
  QCPRange pan_value_range_;
};
