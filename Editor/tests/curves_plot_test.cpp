/*
 * Tests a CurvesPlot widget by sending it real Qt mouse and wheel events and checking its curves,
 * control points, cursor, axes and signals. The fixture builds a shown 800 x 400 plot. Its helpers
 * turn a time and value into a pixel and deliver move, press and release events straight to the
 * widget. The tests cover the factory and how it owns curves, cursor snapping and clamping, time
 * axis limits and rescaling, selection, dragging that hides, merges or drops keys, deletion, the
 * rubber band, panning, wheel zoom and held replots. Each test gets a fresh plot from SetUp. Tests
 * that hit-test points usually replot after adding them, so the points are placed on the laid-out
 * axes.
 */
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

#include "animation/control_point.h"
#include "animation/curve.h"
#include "animation/curves_plot.h"
#include "animation/custom_ticker.h"

namespace {

// A shown 800 x 400 plot at 30 frames per second, 20 s long, showing 0..20 s and -10..10.
class CurvesPlotTest : public ::testing::Test {
 protected:
  // The length is set before the axis ranges because the time axis is clamped to the animation;
  // with length 20 already in place, the range 0..20 stands as given.
  void SetUp() override {
    plot_ = std::make_unique<CurvesPlot>();
    plot_->resize(800, 400);
    plot_->show();
    // Asserting here stops the test if the window is never exposed, since every pixel helper needs
    // a laid-out widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot_.get()));
    plot_->SetFPS(30);
    plot_->SetAnimationLength(20);
    plot_->xAxis->setRange(0.0, 20.0);
    plot_->yAxis->setRange(-10.0, 10.0);
    // Replotting lays out the axis rect at the final size, so coordToPixel in Pixel and
    // BelowAxisRect maps against the 800 x 400 geometry.
    plot_->replot();
  }

  // The cast assumes the plot's factory makes Curve objects. SetVisible is needed because Rescale
  // and the other tests treat a curve that is never set visible as not shown.
  Curve* NewVisibleCurve() {
    auto* curve = static_cast<Curve*>(plot_->CreateCurveSampler());
    curve->SetVisible(true);
    return curve;
  }

  // Both coordinates are rounded to the nearest pixel, so a hit or drop position can be off by up
  // to half a pixel in time and in value.
  QPoint Pixel(double t, double v) const {
    return QPoint(qRound(plot_->xAxis->coordToPixel(t)), qRound(plot_->yAxis->coordToPixel(v)));
  }
  // Five pixels under the axis rect lands on the time axis band, where a press scrubs the cursor
  // instead of hitting a point.
  QPoint BelowAxisRect(double t) const {
    return QPoint(qRound(plot_->xAxis->coordToPixel(t)), plot_->axisRect()->bottom() + 5);
  }

  void Send(QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers) {
    // The global position comes from mapToGlobal. sendEvent delivers the event synchronously, so
    // the plot's state can be checked on the next line.
    QMouseEvent event(type, pos, plot_->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(plot_.get(), &event);
  }
  // A move without buttons, delivered at once (QTest::mouseMove goes through the window system).
  void Hover(const QPoint& pos) { Send(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, {}); }
  // Hover first, as a real pointer does, then press.
  void Press(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A buttonless move comes first so that state the plot updates on moves, such as the hovered
    // point, matches the press position.
    Send(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, modifiers);
    Send(QEvent::MouseButtonPress, pos, button, button, modifiers);
  }
  // A move with the button held: QTest::mouseMove carries no buttons.
  void Drag(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // This follows the Qt convention for a move: `button` is NoButton and `buttons` holds the
    // pressed button.
    Send(QEvent::MouseMove, pos, Qt::NoButton, button, modifiers);
  }
  void Release(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // After a release no button is held any more, so `buttons` is empty while `button` names the
    // released one.
    Send(QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
  }
  void Click(const QPoint& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Press(pos, Qt::LeftButton, modifiers);
    Release(pos, Qt::LeftButton, modifiers);
  }
  // Press on a point, drag in small steps to `to`, optionally release there.
  void DragPoint(const QPoint& from, const QPoint& to, bool release = true) {
    Press(from);
    // Each step moves one eighth of the way, and QPoint division rounds to whole pixels. For
    // example, 4 s to 6 s moves about 0.25 s per step, and the last step lands exactly on `to`.
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) Drag(from + (to - from) * i / steps);
    if (release) Release(to);
  }

  // Holding the plot in a unique_ptr lets a test destroy it mid-test with reset.
  std::unique_ptr<CurvesPlot> plot_;
};

TEST_F(CurvesPlotTest, FactoryMakesCurvesThePlotOwns) {
  // The plot is used through its CurveSamplerFactory base, so the test checks the interface other
  // code calls.
  CurveSamplerFactory& factory = *plot_;
  CurveSampler* a = factory.CreateCurveSampler();
  CurveSampler* b = factory.CreateCurveSampler();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  ASSERT_EQ(plot_->GetCurves().size(), 2u);
  EXPECT_EQ(plot_->GetCurves()[0].get(), a);
  EXPECT_EQ(plot_->GetCurves()[1].get(), b);
  // Each made curve adds one entry to the plot's length_changed_, so two curves give a size of 2.
  EXPECT_EQ(plot_->length_changed_.Size(), 2u);
  auto* curve = static_cast<Curve*>(a);
  EXPECT_TRUE(plot_->hasPlottable(curve->GetGraph()));
  // A new curve takes the plot's current length of 20 s from the fixture.
  EXPECT_EQ(curve->GetAnimationLength(), 20u);
  // Curves, their points and a hidden point all go with the plot (checked by the sanitizers).
  curve->AddControlPoint(1.0f, 1.0f);
  // This leaves one point in the curve's hidden set, so destruction also covers hidden points.
  curve->HideControlPoint(curve->AddControlPoint(2.0f, 1.0f));
  // Destroying the plot here, not in teardown, lets the sanitizers check curves, shown points and
  // hidden points together.
  plot_.reset();
}

TEST_F(CurvesPlotTest, DestroyedCurvesLeaveNothingOnThePlot) {
  CurveSamplerFactory& factory = *plot_;
  const int graphs = plot_->graphCount();
  const int items = plot_->itemCount();
  CurveSampler* kept = factory.CreateCurveSampler();
  CurveSampler* given_up = factory.CreateCurveSampler();
  // Three keys give this curve a graph, a tracer and three point items. Hiding the one at 2 s
  // below means a hidden point must also go on destruction.
  given_up->SetKeyframes({1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f});
  auto* curve = static_cast<Curve*>(given_up);
  curve->HideControlPoint(curve->GetControlPoint(2.0f));
  factory.DestroyCurveSampler(given_up);
  ASSERT_EQ(plot_->GetCurves().size(), 1u);
  EXPECT_EQ(plot_->GetCurves()[0].get(), kept);
  // Only the kept curve's graph is left, so each destroyed curve must remove its graph from the
  // plot.
  EXPECT_EQ(plot_->graphCount(), graphs + 1);
  EXPECT_EQ(plot_->itemCount(), items + 1);  // the kept curve's tracer
  // The destroyed curve has left length_changed_, so only the kept curve hears later length
  // changes.
  EXPECT_EQ(plot_->length_changed_.Size(), 1u);
  // A curve the plot did not make is left alone.
  factory.DestroyCurveSampler(given_up);
  EXPECT_EQ(plot_->GetCurves().size(), 1u);
  // A length change and a replot after destruction reach only the remaining curve.
  plot_->SetAnimationLength(10);
  plot_->Replot();
}

TEST_F(CurvesPlotTest, DestroyingAllButSomeCurvesKeepsThoseInMakingOrder) {
  const int graphs = plot_->graphCount();
  const int items = plot_->itemCount();
  std::vector<CurveSampler*> made;
  for (int i = 0; i < 6; ++i) {
    made.push_back(plot_->CreateCurveSampler());
    // Curve i gets keys (1, 0) and (2, i), so curve 4 reads 4 at 2 s.
    made.back()->SetKeyframes({1.0f, 2.0f}, {0.0f, static_cast<float>(i)});
  }
  auto* hiding = static_cast<Curve*>(made[1]);
  hiding->HideControlPoint(hiding->GetControlPoint(2.0f));
  // The legend is never shown: graphs are not listed in it.
  EXPECT_EQ(plot_->legend->itemCount(), 0);
  // The kept list is given out of order, yet the survivors keep their making order: 2 then 4.
  plot_->DestroyCurvesExcept({made[4], made[2]});
  ASSERT_EQ(plot_->GetCurves().size(), 2u);
  EXPECT_EQ(plot_->GetCurves()[0].get(), made[2]);
  EXPECT_EQ(plot_->GetCurves()[1].get(), made[4]);
  EXPECT_EQ(plot_->graphCount(), graphs + 2);
  // Each surviving curve adds one tracer and two point items, giving 2 * 3 items.
  EXPECT_EQ(plot_->itemCount(), items + 2 * 3);  // a tracer and two points each
  EXPECT_EQ(plot_->length_changed_.Size(), 2u);
  EXPECT_FLOAT_EQ(made[4]->SampleAt(2.0f), 4.0f);
  // An empty keep list destroys every curve and brings the graph and item counts back to the
  // baseline.
  plot_->DestroyCurvesExcept({});
  EXPECT_TRUE(plot_->GetCurves().empty());
  EXPECT_EQ(plot_->graphCount(), graphs);
  EXPECT_EQ(plot_->itemCount(), items);
}

// Deleting keys and dropping one on another tell that the curves changed; a drag that only
// ends, or a deletion with nothing selected, does too only when keys went.
TEST_F(CurvesPlotTest, DeletedAndDroppedKeysAreAnnounced) {
  // The spy counts KeyframesChanged from every step below in order.
  QSignalSpy changes(plot_.get(), &CurvesPlot::KeyframesChanged);
  Curve* curve = NewVisibleCurve();
  curve->AddControlPoint(4.0f, 0.0f);
  ControlPoint* other = curve->AddControlPoint(10.0f, 2.0f);
  plot_->replot();
  // With nothing selected, deletion emits nothing.
  plot_->DeleteControlPoints();
  EXPECT_EQ(changes.count(), 0);
  // The drag from 4 s to 6 s lands on no other key, and it emits once.
  DragPoint(Pixel(4.0, 0.0), Pixel(6.0, 0.0));
  EXPECT_EQ(changes.count(), 1);
  // The drag leaves its point selected, so the selection is cleared to delete only `other`.
  plot_->deselectAll();
  other->setSelected(true);
  plot_->DeleteControlPoints();
  // Deleting the selected key at 10 s emits the second signal and leaves only the dragged key.
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(curve->GetKeyframeCount(), 1u);
}

TEST_F(CurvesPlotTest, MoveCursorClampsSnapsAndReportsTheFrame) {
  struct Case {
    float t;
    bool snap;
    float cursor;
    float reported_t;
    unsigned int frame;
  };
  // At 30 FPS a frame is 1/30 s. Case 1: 1.02 s is frame 30.6, which rounds to 31, so the snapped
  // cursor is 31/30 s while the reported time stays 1.02. Case 2: 25 s is clamped to 20 s, frame
  // 600. Case 3: -3 s is clamped to 0. Case 4: without snapping the cursor keeps 1.02 but the
  // frame still rounds to 31. Case 5: 0.016 s is frame 0.48, which rounds to 0.
  const Case cases[] = {
      {1.02f, true, 1.0333334f, 1.02f, 31},
      {25.0f, true, 20.000002f, 20.0f, 600},
      {-3.0f, false, 0.0f, 0.0f, 0},
      {1.02f, false, 1.02f, 1.02f, 31},
      {0.016f, true, 0.0f, 0.016f, 0},
  };
  QSignalSpy spy(plot_.get(), &CurvesPlot::FrameChanged);
  for (const Case& c : cases) {
    spy.clear();
    plot_->MoveCursor(c.t, c.snap);
    // The exact float comparison pins the cursor to the snapped value the plot computes, not to a
    // nearby one.
    EXPECT_EQ(plot_->GetCursor(), c.cursor) << c.t;
    // Both ends of the cursor line sit at the cursor time, so the line stays vertical at the
    // cursor.
    EXPECT_FLOAT_EQ(static_cast<float>(plot_->GetCursorLine()->point1->key()), c.cursor);
    EXPECT_FLOAT_EQ(static_cast<float>(plot_->GetCursorLine()->point2->key()), c.cursor);
    // Every MoveCursor emits FrameChanged exactly once, even when the time is clamped.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toFloat(), c.reported_t) << c.t;
    EXPECT_EQ(spy[0][1].toUInt(), c.frame) << c.t;
  }
}

TEST_F(CurvesPlotTest, ChangingTheFpsKeepsTheCursorButChangesTheSnap) {
  plot_->MoveCursor(1.02f, true);
  QSignalSpy spy(plot_.get(), &CurvesPlot::FrameChanged);
  // Changing the FPS changes the step to 1/10 s and the tolerance to half a step, 0.05 s. It
  // neither re-snaps the cursor nor emits FrameChanged.
  plot_->SetFPS(10);
  EXPECT_EQ(plot_->GetCursor(), 1.0333334f);
  EXPECT_EQ(spy.count(), 0);
  EXPECT_FLOAT_EQ(plot_->GetStep(), 0.1f);
  EXPECT_FLOAT_EQ(plot_->GetTolerance(), 0.05f);
  // At 10 FPS, 1.02 s is frame 10.2, which rounds to frame 10, so the cursor snaps to 1.0 s.
  plot_->MoveCursor(1.02f, true);
  EXPECT_FLOAT_EQ(plot_->GetCursor(), 1.0f);
  EXPECT_EQ(spy[0][1].toUInt(), 10u);

  // An FPS of 0 is stored as 1, so the step is 1 s. Then 2.6 s rounds to frame 3 and a cursor of
  // 3.0 s.
  plot_->SetFPS(0);  // taken as 1
  EXPECT_EQ(plot_->GetFPS(), 1u);
  plot_->MoveCursor(2.6f, true);
  EXPECT_EQ(plot_->GetCursor(), 3.0f);
}

TEST_F(CurvesPlotTest, ShorteningTheLengthPullsTheCursorBack) {
  Curve* curve = NewVisibleCurve();
  curve->AddControlPoint(6.0f, 1.0f);
  plot_->MoveCursor(8.0f, true);
  QSignalSpy spy(plot_.get(), &CurvesPlot::FrameChanged);
  // Shortening to 5 s pulls the cursor from 8 s back to 5 s, reported as frame 150 at 30 FPS. It
  // also drops the key at 6 s, which is past the end, and keeps the time axis within 5 s.
  plot_->SetAnimationLength(5);
  EXPECT_FLOAT_EQ(plot_->GetCursor(), 5.0f);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][1].toUInt(), 150u);
  EXPECT_EQ(curve->GetKeyframeCount(), 0u);
  EXPECT_LE(plot_->xAxis->range().upper, 5.0);
}

// With nothing to fit, a new length or a rescale shows the whole animation on the time axis, as
// a shown curve (which spans it) would; a fresh plot does so at once.
TEST_F(CurvesPlotTest, WithNoCurveShownTheTimeAxisShowsTheWholeAnimation) {
  // A plot that was never shown still sets its time axis to 0..20 as soon as it gets a length.
  CurvesPlot fresh;
  fresh.SetFPS(10);
  fresh.SetAnimationLength(20);
  EXPECT_DOUBLE_EQ(fresh.xAxis->range().lower, 0.0);
  EXPECT_DOUBLE_EQ(fresh.xAxis->range().upper, 20.0);

  struct Case {
    bool hidden_curve;
    double lower, upper;
    unsigned int length;  // 0: Rescale at length 20
  };
  const Case cases[] = {
      {false, 0.0, 20.0, 8},  {true, 0.0, 20.0, 8},  {false, 5.0, 15.0, 12},
      {false, 2.0, 6.0, 12},  {false, 2.0, 6.0, 40}, {true, 1.0, 3.0, 0},
      {false, 0.0, 5.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper << " to " << c.length);
    // Each case starts from length 20 so the range set next is not clamped by the previous case's
    // length.
    plot_->SetAnimationLength(20);
    // These unshown curves pile up across cases, and Rescale must still ignore all of them.
    if (c.hidden_curve) static_cast<Curve*>(plot_->CreateCurveSampler())->AddControlPoint(3, 4);
    plot_->xAxis->setRange(c.lower, c.upper);
    const unsigned int length = c.length == 0 ? 20 : c.length;
    if (c.length == 0) {
      plot_->Rescale();
    } else {
      plot_->SetAnimationLength(c.length);
    }
    EXPECT_DOUBLE_EQ(plot_->xAxis->range().lower, 0.0);
    EXPECT_DOUBLE_EQ(plot_->xAxis->range().upper, static_cast<double>(length));
  }
}

TEST_F(CurvesPlotTest, TimeAxisIsLabelledInFrames) {
  // The ticker is held by reference, so it reflects the later FPS change without being fetched
  // again.
  CustomTicker& ticker = plot_->GetTicker();
  const QLocale locale(QLocale::English, QLocale::UnitedStates);
  // Labels are frame numbers: 1.5 s at 30 FPS is frame 45, 2 s is frame 60, and 2 s at 24 FPS is
  // frame 48.
  EXPECT_EQ(ticker.getTickLabel(1.5, locale, 'g', 6), "45");
  EXPECT_EQ(ticker.getTickLabel(2.0, locale, 'g', 6), "60");
  plot_->SetFPS(24);
  EXPECT_EQ(ticker.getTickLabel(2.0, locale, 'g', 6), "48");

  // Replotting regenerates the tick labels, so they show frames (48) rather than seconds (2).
  plot_->replot();
  const QVector<QString> labels = plot_->xAxis->tickVectorLabels();
  EXPECT_TRUE(labels.contains("48"));
  EXPECT_FALSE(labels.contains("2"));
}

TEST_F(CurvesPlotTest, TimeWindowStaysInsideTheAnimation) {
  struct Case {
    double lower, upper;
    double expected_lower, expected_upper;
  };
  const Case cases[] = {
      {-5.0, 5.0, 0.0, 10.0},    // panned left of 0: width kept
      {15.0, 25.0, 10.0, 20.0},  // panned past the end: width kept
      {-5.0, 30.0, 0.0, 20.0},   // wider than the animation: cut to it
      {5.0, 30.0, 0.0, 20.0},
      {3.0, 7.0, 3.0, 7.0},  // inside: unchanged
  };
  for (const Case& c : cases) {
    // setRange alone triggers the clamping, with no separate call, so the limit applies to any
    // range change on the time axis.
    plot_->xAxis->setRange(c.lower, c.upper);
    EXPECT_DOUBLE_EQ(plot_->xAxis->range().lower, c.expected_lower) << c.lower << " " << c.upper;
    EXPECT_DOUBLE_EQ(plot_->xAxis->range().upper, c.expected_upper) << c.lower << " " << c.upper;
  }
}

TEST_F(CurvesPlotTest, RescaleFitsVisibleCurvesOnly) {
  Curve* shown = NewVisibleCurve();
  shown->AddControlPoint(2.0f, 2.0f);
  shown->AddControlPoint(4.0f, 6.0f);
  Curve* hidden = static_cast<Curve*>(plot_->CreateCurveSampler());
  hidden->AddControlPoint(3.0f, 100.0f);
  // The value axis fits the shown keys 2..6 and ignores the hidden curve's 100, while the time
  // axis spans the whole 20 s animation.
  plot_->Rescale();
  EXPECT_DOUBLE_EQ(plot_->yAxis->range().lower, 2.0);
  EXPECT_DOUBLE_EQ(plot_->yAxis->range().upper, 6.0);
  EXPECT_DOUBLE_EQ(plot_->xAxis->range().lower, 0.0);
  EXPECT_DOUBLE_EQ(plot_->xAxis->range().upper, 20.0);
}

TEST_F(CurvesPlotTest, PressAndScrubOnTheTimeAxisMoveTheCursor) {
  Curve* curve = NewVisibleCurve();
  ControlPoint* point = curve->AddControlPoint(5.0f, 0.0f);
  point->setSelected(true);
  QSignalSpy spy(plot_.get(), &CurvesPlot::FrameChanged);

  // A press on the time axis band sets the cursor at once: 7 s at 30 FPS is frame 210.
  Press(BelowAxisRect(7.0));
  EXPECT_FLOAT_EQ(plot_->GetCursor(), 7.0f);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][1].toUInt(), 210u);
  // Dragging with the button held keeps scrubbing the cursor along the axis.
  Drag(BelowAxisRect(9.0));
  EXPECT_FLOAT_EQ(plot_->GetCursor(), 9.0f);
  Release(BelowAxisRect(9.0));
  EXPECT_TRUE(point->selected());  // the library never saw the press

  // Without a button held a move below the axis only hovers.
  Hover(BelowAxisRect(12.0));
  EXPECT_FLOAT_EQ(plot_->GetCursor(), 9.0f);
}

TEST_F(CurvesPlotTest, ClicksSelectPointsAndShiftAddsToTheSelection) {
  Curve* curve = NewVisibleCurve();
  ControlPoint* a = curve->AddControlPoint(4.0f, 0.0f);
  ControlPoint* b = curve->AddControlPoint(8.0f, 2.0f);
  plot_->replot();

  // Hovering runs a hit test on the points, and an empty spot clears the hovered point.
  Hover(Pixel(4.0, 0.0));
  EXPECT_EQ(plot_->GetHoveredPoint(), a);
  Hover(Pixel(6.0, 5.0));
  EXPECT_EQ(plot_->GetHoveredPoint(), nullptr);

  Click(Pixel(4.0, 0.0));
  EXPECT_EQ(plot_->GetSelectedPoints(), (std::vector<ControlPoint*>{a}));
  Click(Pixel(8.0, 2.0), Qt::ShiftModifier);
  EXPECT_EQ(plot_->GetSelectedPoints(), (std::vector<ControlPoint*>{a, b}));
  // A plain click on a point that is already selected replaces the selection with that point
  // alone.
  Click(Pixel(8.0, 2.0));
  EXPECT_EQ(plot_->GetSelectedPoints(), (std::vector<ControlPoint*>{b}));
  // A click on empty area clears the selection without starting a drag.
  Click(Pixel(12.0, -5.0));  // empty area
  EXPECT_TRUE(plot_->GetSelectedPoints().empty());
  EXPECT_FALSE(plot_->IsDragging());
}

TEST_F(CurvesPlotTest, DraggingMovesSelectedPointsSnappedAndTheCursorFollows) {
  Curve* curve = NewVisibleCurve();
  ControlPoint* grabbed = curve->AddControlPoint(4.0f, 0.0f);
  ControlPoint* other = curve->AddControlPoint(10.0f, 2.0f);
  Curve* second = NewVisibleCurve();
  ControlPoint* elsewhere = second->AddControlPoint(6.0f, -4.0f);
  ControlPoint* unselected = curve->AddControlPoint(14.0f, 1.0f);
  plot_->replot();
  // The click selects `other` alone, and the Shift click adds `elsewhere` from the second curve.
  Click(Pixel(10.0, 2.0));
  Click(Pixel(6.0, -4.0), Qt::ShiftModifier);

  // Pressing an unselected point grabs it along with the Shift selection ...
  Press(Pixel(4.0, 0.0), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_TRUE(plot_->IsDragging());
  EXPECT_EQ(plot_->GetSelectedPoints().size(), 3u);
  // Each step moves 0.5 s and 1 value unit, ending 2 s and 4 units from the grab point.
  for (int i = 1; i <= 4; ++i) Drag(Pixel(4.0 + 0.5 * i, 1.0 * i), Qt::LeftButton, Qt::ShiftModifier);
  Release(Pixel(6.0, 4.0), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_FALSE(plot_->IsDragging());

  // ... and every selected point moves by the same whole number of frames.
  struct Expect {
    ControlPoint* point;
    float t, value;
  };
  // Two seconds is exactly 60 frames, so every selected key moves by 2 s and 4 units. The
  // unselected key stays where it was.
  for (const Expect& e : {Expect{grabbed, 6.0f, 4.0f}, Expect{other, 12.0f, 6.0f},
                          Expect{elsewhere, 8.0f, 0.0f}, Expect{unselected, 14.0f, 1.0f}}) {
    EXPECT_NEAR(e.point->t_, e.t, 1e-4);
    // The value is not snapped and carries pixel rounding, so it gets a looser tolerance than
    // time.
    EXPECT_NEAR(e.point->value_, e.value, 0.15);
    const float frames = e.point->t_ * 30.0f;
    EXPECT_NEAR(frames, std::round(frames), 1e-3);
    // The point's center item must follow its time, so the drawn key matches the data.
    EXPECT_NEAR(e.point->GetCenter()->key(), e.point->t_, 1e-6);
  }
  EXPECT_EQ(plot_->GetSelectedPoints().size(), 3u);
  // The cursor follows the grabbed key's time, not the times of the other selected keys.
  EXPECT_FLOAT_EQ(plot_->GetCursor(), grabbed->t_);
  // The curves followed their keys.
  EXPECT_NEAR(curve->SampleAt(6.0f), grabbed->value_, 1e-4);
  EXPECT_NEAR(second->SampleAt(8.0f), elsewhere->value_, 1e-4);
}

TEST_F(CurvesPlotTest, DraggedPointsStayInsideTheAnimation) {
  Curve* curve = NewVisibleCurve();
  ControlPoint* point = curve->AddControlPoint(1.0f, 0.0f);
  plot_->replot();
  // A drop before 0 s clamps the key's time to exactly 0.
  DragPoint(Pixel(1.0, 0.0), Pixel(-3.0, 0.0) + QPoint(0, 0));
  EXPECT_EQ(point->t_, 0.0f);
}

TEST_F(CurvesPlotTest, DraggingOverAKeyHidesItAndDroppingOnItReplacesIt) {
  Curve* curve = NewVisibleCurve();
  ControlPoint* dragged = curve->AddControlPoint(4.0f, 0.0f);
  ControlPoint* target = curve->AddControlPoint(6.0f, 5.0f);
  plot_->replot();

  // The mouse stays held, so the drop's effects can be checked before a release.
  DragPoint(Pixel(4.0, 0.0), Pixel(6.0, 0.0), /*release=*/false);
  EXPECT_NEAR(dragged->t_, 6.0f, 1e-4);
  EXPECT_EQ(curve->GetHiddenPoints().count(target), 1u);
  EXPECT_FALSE(target->visible());
  EXPECT_EQ(curve->GetKeyframeCount(), 1u);
  // With the covered key hidden, the curve has only the dragged key, at value 0. The tolerance
  // allows for pixel rounding of the dragged value.
  EXPECT_NEAR(curve->SampleAt(6.0f), 0.0f, 0.1);  // the hidden key no longer shapes the curve

  // Moving on uncovers it.
  Drag(Pixel(7.0, 0.0));
  EXPECT_EQ(curve->GetHiddenPoints().size(), 0u);
  EXPECT_TRUE(target->visible());
  EXPECT_EQ(curve->GetKeyframeCount(), 2u);
  EXPECT_FLOAT_EQ(curve->SampleAt(6.0f), 5.0f);

  // Coming back and dropping deletes it.
  Drag(Pixel(6.0, 0.0));
  EXPECT_FALSE(target->visible());
  const int items = plot_->itemCount();
  // Releasing over a hidden key deletes its item, so the item count drops by one.
  Release(Pixel(6.0, 0.0));
  EXPECT_EQ(plot_->itemCount(), items - 1);
  EXPECT_TRUE(curve->GetHiddenPoints().empty());
  EXPECT_EQ(curve->GetVisiblePoints(), (std::vector<ControlPoint*>{dragged}));
}

TEST_F(CurvesPlotTest, KeysOfOtherCurvesAreNeverHidden) {
  Curve* curve = NewVisibleCurve();
  ControlPoint* dragged = curve->AddControlPoint(4.0f, 0.0f);
  Curve* other = NewVisibleCurve();
  ControlPoint* bystander = other->AddControlPoint(6.0f, 5.0f);
  plot_->replot();
  // The drop lands on the other curve's key time, but hiding works only within the dragged curve.
  DragPoint(Pixel(4.0, 0.0), Pixel(6.0, 0.0));
  EXPECT_NEAR(dragged->t_, 6.0f, 1e-4);
  EXPECT_TRUE(bystander->visible());
  EXPECT_EQ(other->GetKeyframeCount(), 1u);
}

TEST_F(CurvesPlotTest, SelectedKeysLandingOnOneFrameMergeIntoTheGrabbedOne) {
  Curve* curve = NewVisibleCurve();
  ControlPoint* near_end = curve->AddControlPoint(19.0f, 0.0f);
  ControlPoint* grabbed = curve->AddControlPoint(18.0f, 3.0f);
  curve->AddControlPoint(2.0f, 0.0f);
  plot_->replot();
  // This click selects the key at 19 s, and the Shift press then adds the key at 18 s as the
  // grabbed one.
  Click(Pixel(19.0, 0.0));
  Press(Pixel(18.0, 3.0), Qt::LeftButton, Qt::ShiftModifier);
  // Three seconds to the right: both keys clamp to 20 s.
  for (int i = 1; i <= 6; ++i) Drag(Pixel(18.0 + 0.5 * i, 3.0), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(curve->GetKeyframeCount(), 2u);
  const std::vector<ControlPoint*>& points = curve->GetVisiblePoints();
  EXPECT_EQ(std::count(points.begin(), points.end(), grabbed), 1);
  EXPECT_NEAR(grabbed->t_, 20.0f, 1e-4);
  (void)near_end;  // deleted by the merge
  // The merge stays on release, and only the grabbed key is left selected.
  Release(Pixel(21.0, 3.0), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(curve->GetKeyframeCount(), 2u);
  EXPECT_EQ(plot_->GetSelectedPoints(), (std::vector<ControlPoint*>{grabbed}));
}

TEST_F(CurvesPlotTest, MergingNeverLosesACoveredKey) {
  Curve* curve = NewVisibleCurve();
  ControlPoint* grabbed = curve->AddControlPoint(18.0f, 0.0f);
  ControlPoint* follower = curve->AddControlPoint(19.0f, 0.0f);
  ControlPoint* covered = curve->AddControlPoint(20.0f, 5.0f);
  plot_->replot();
  // The follower at 19 s is selected first, and the Shift press adds the grabbed key at 18 s.
  Click(Pixel(19.0, 0.0));
  Press(Pixel(18.0, 0.0), Qt::LeftButton, Qt::ShiftModifier);
  // One second: the follower covers the key at the end.
  Drag(Pixel(18.5, 0.0), Qt::LeftButton, Qt::ShiftModifier);
  Drag(Pixel(19.0, 0.0), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_NEAR(follower->t_, 20.0f, 1e-4);
  EXPECT_FALSE(covered->visible());
  // One more: the follower is clamped, the grabbed key lands on it and absorbs it while it
  // still covers the last key.
  Drag(Pixel(19.5, 0.0), Qt::LeftButton, Qt::ShiftModifier);
  Drag(Pixel(20.0, 0.0), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_NEAR(grabbed->t_, 20.0f, 1e-4);
  // The grabbed key is visible, the covered key is still hidden, and the follower is gone, which
  // makes two.
  EXPECT_EQ(curve->GetKeyframeCount() + curve->GetHiddenPoints().size(), 2u);
  // Back again before dropping: the key at the end must be there, not hidden for good.
  Drag(Pixel(19.5, 0.0), Qt::LeftButton, Qt::ShiftModifier);
  Drag(Pixel(19.0, 0.0), Qt::LeftButton, Qt::ShiftModifier);
  Release(Pixel(19.0, 0.0), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_NEAR(grabbed->t_, 19.0f, 1e-4);
  EXPECT_TRUE(curve->GetHiddenPoints().empty());
  EXPECT_EQ(curve->GetVisiblePoints(), (std::vector<ControlPoint*>{grabbed, covered}));
  EXPECT_TRUE(covered->visible());
  EXPECT_FLOAT_EQ(curve->SampleAt(20.0f), 5.0f);
}

TEST_F(CurvesPlotTest, DeletingADraggedKeyUncoversTheKeyItHid) {
  Curve* curve = NewVisibleCurve();
  curve->AddControlPoint(4.0f, 0.0f);
  ControlPoint* covered = curve->AddControlPoint(6.0f, 5.0f);
  plot_->replot();
  // The mouse stays held, so the key at 6 s stays covered by the dragged key.
  DragPoint(Pixel(4.0, 0.0), Pixel(6.0, 0.0), /*release=*/false);
  ASSERT_FALSE(covered->visible());
  // Deletion removes the dragged, selected key and clears the hovered point. The rest of the drag
  // then moves nothing.
  plot_->DeleteControlPoints();  // the Delete key while the mouse is still held
  EXPECT_EQ(plot_->GetHoveredPoint(), nullptr);
  Drag(Pixel(8.0, 0.0));
  Release(Pixel(8.0, 0.0));
  // Only the once covered key is left, shown again and shaping the curve with its value 5 at 6 s.
  EXPECT_EQ(curve->GetVisiblePoints(), (std::vector<ControlPoint*>{covered}));
  EXPECT_TRUE(covered->visible());
  EXPECT_TRUE(curve->GetHiddenPoints().empty());
  EXPECT_FLOAT_EQ(curve->SampleAt(6.0f), 5.0f);
}

TEST_F(CurvesPlotTest, ReleasingOnSelectedKeysSharingAFrameKeepsOne) {
  // Keys half a second apart become one frame at 1 FPS (tolerance 0.5 s).
  Curve* curve = NewVisibleCurve();
  ControlPoint* a = curve->AddControlPoint(5.0f, 0.0f);
  ControlPoint* b = curve->AddControlPoint(5.4f, 0.0f);
  // The FPS is changed after adding the keys, so both keep their unsnapped times until the
  // release.
  plot_->SetFPS(1);
  plot_->replot();
  a->setSelected(true);
  b->setSelected(true);
  // Both keys are already selected. Pressing on one grabs both, and the release with no move snaps
  // 5 s and 5.4 s to frame 5, leaving one key.
  Press(Pixel(5.0, 0.0));
  Release(Pixel(5.0, 0.0));  // no move at all
  EXPECT_EQ(curve->GetKeyframeCount(), 1u);
  EXPECT_TRUE(curve->GetHiddenPoints().empty());
}

TEST_F(CurvesPlotTest, DeleteRemovesSelectedPointsAndRegenerates) {
  Curve* first = NewVisibleCurve();
  ControlPoint* doomed = first->AddControlPoint(2.0f, 8.0f);
  first->AddControlPoint(4.0f, 0.0f);
  Curve* second = NewVisibleCurve();
  ControlPoint* also = second->AddControlPoint(3.0f, 1.0f);
  ControlPoint* kept = second->AddControlPoint(6.0f, 1.0f);
  doomed->setSelected(true);
  also->setSelected(true);
  // Hovering the doomed point makes it the hovered point, so deletion must also clear the hover.
  Hover(Pixel(2.0, 8.0));
  EXPECT_EQ(plot_->GetHoveredPoint(), doomed);
  const int items = plot_->itemCount();

  plot_->DeleteControlPoints();
  // One point item goes from each curve, so the count drops by 2.
  EXPECT_EQ(plot_->itemCount(), items - 2);
  EXPECT_EQ(plot_->GetHoveredPoint(), nullptr);
  EXPECT_EQ(first->GetKeyframeCount(), 1u);
  // With only the key at 4 s left, the first curve reads 0 at 2 s.
  EXPECT_FLOAT_EQ(first->SampleAt(2.0f), 0.0f);
  EXPECT_EQ(second->GetVisiblePoints(), (std::vector<ControlPoint*>{kept}));
  EXPECT_TRUE(plot_->GetSelectedPoints().empty());
  plot_->DeleteControlPoints();  // nothing selected: nothing happens
  EXPECT_EQ(plot_->itemCount(), items - 2);
}

TEST_F(CurvesPlotTest, LeftPressOnEmptyAreaDrawsARubberBand) {
  NewVisibleCurve()->AddControlPoint(5.0f, 0.0f);
  plot_->replot();
  std::vector<QRect> reported;
  // Each accepted selection rect is recorded, so one band gives exactly one entry.
  QObject::connect(plot_->selectionRect(), &QCPSelectionRect::accepted,
                   [&reported](const QRect& rect, QMouseEvent*) { reported.push_back(rect); });
  const QPoint from = Pixel(2.0, 8.0);
  const QPoint to = Pixel(8.0, -8.0);
  Press(from);
  // A left press on empty area switches the plot to srmCustom without starting a point drag.
  EXPECT_EQ(plot_->selectionRectMode(), QCP::srmCustom);
  EXPECT_FALSE(plot_->IsDragging());
  // The band passes through a middle position before reaching `to`.
  Drag(from + QPoint(20, 20));
  Drag(to);
  Release(to);
  ASSERT_EQ(reported.size(), 1u);
  // The rect is normalized so its edges can be compared whatever corner order the band was drawn
  // in. The one-pixel tolerance covers QRect's inclusive bottom.
  const QRect rect = reported[0].normalized();
  EXPECT_NEAR(rect.left(), from.x(), 1);
  EXPECT_NEAR(rect.bottom(), to.y(), 1);

  // A press on a point or with the right button draws none.
  Press(Pixel(5.0, 0.0));
  // A press on a point switches the band off, since that press starts a point drag.
  EXPECT_EQ(plot_->selectionRectMode(), QCP::srmNone);
  Release(Pixel(5.0, 0.0));
  Press(from, Qt::RightButton);
  EXPECT_EQ(plot_->selectionRectMode(), QCP::srmNone);
  Release(from, Qt::RightButton);
}

TEST_F(CurvesPlotTest, RightDragPansAndStopsAtTheEnds) {
  plot_->xAxis->setRange(5.0, 10.0);
  plot_->replot();
  const QPoint from = Pixel(7.0, 0.0);
  Press(from, Qt::RightButton);
  // Moving 100 px left and 40 px down shifts the view to later times and higher values. The time
  // window keeps its 5 s width.
  Drag(from + QPoint(-100, 40), Qt::RightButton);
  Release(from + QPoint(-100, 40), Qt::RightButton);
  EXPECT_GT(plot_->xAxis->range().lower, 5.0);
  EXPECT_NEAR(plot_->xAxis->range().size(), 5.0, 1e-9);
  EXPECT_GT(plot_->yAxis->range().lower, -10.0);  // both directions

  const QPoint start = Pixel(plot_->xAxis->range().center(), 0.0);
  Press(start, Qt::RightButton);
  // A drag 2000 px to the right would pan far before 0, so the window stops at 0..5 with its width
  // kept.
  Drag(start + QPoint(2000, 0), Qt::RightButton);  // far past 0
  Release(start + QPoint(2000, 0), Qt::RightButton);
  EXPECT_DOUBLE_EQ(plot_->xAxis->range().lower, 0.0);
  EXPECT_NEAR(plot_->xAxis->range().upper, 5.0, 1e-9);

  // A left drag on empty area never pans.
  const QCPRange before = plot_->xAxis->range();
  Press(Pixel(2.0, 0.0));
  Drag(Pixel(4.0, 3.0));
  Release(Pixel(4.0, 3.0));
  // A left drag on empty area draws a rubber band instead of panning.
  EXPECT_EQ(plot_->xAxis->range(), before);
}

TEST_F(CurvesPlotTest, WheelZoomsTimeWithShiftAndValuesWithControl) {
  struct Case {
    Qt::KeyboardModifiers modifiers;
    bool time_zoomed;
    bool value_zoomed;
  };
  // Shift zooms only the time axis, Control only the value axis, and no modifier zooms both.
  const Case cases[] = {
      {Qt::ShiftModifier, true, false},
      {Qt::ControlModifier, false, true},
      {Qt::NoModifier, true, true},
  };
  for (const Case& c : cases) {
    plot_->xAxis->setRange(0.0, 20.0);
    plot_->yAxis->setRange(-10.0, 10.0);
    plot_->replot();
    const QPoint at = Pixel(10.0, 0.0);
    // This is one wheel notch (an angle delta of 120) with no pixel delta, sent at the center of
    // the view.
    QWheelEvent wheel(at, plot_->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      c.modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot_.get(), &wheel);
    EXPECT_EQ(plot_->xAxis->range().size() < 20.0 - 1e-9, c.time_zoomed) << int(c.modifiers);
    EXPECT_EQ(plot_->yAxis->range().size() < 20.0 - 1e-9, c.value_zoomed) << int(c.modifiers);
  }
}

// Held replots are made once, by the last release, and only if one was asked for.
TEST_F(CurvesPlotTest, HeldReplotsAreMadeOnceByTheLastRelease) {
  QSignalSpy replots(plot_.get(), &QCustomPlot::afterReplot);
  // Holds nest: two holds need two releases. The changes below would each replot, but they are
  // deferred.
  plot_->HoldReplots();
  plot_->HoldReplots();
  plot_->MoveCursor(2.0f, true);
  plot_->SetAnimationLength(10);
  plot_->SetFPS(24);
  plot_->ReleaseReplots();
  EXPECT_EQ(replots.count(), 0) << "an outer hold is still alive";
  // The last release makes the one due replot, however many changes asked for one.
  plot_->ReleaseReplots();
  EXPECT_EQ(replots.count(), 1);

  plot_->HoldReplots();
  // A hold and release with nothing due makes no replot.
  plot_->ReleaseReplots();
  EXPECT_EQ(replots.count(), 1) << "nothing was due";
  // An extra release leaves no hold behind, so the next Replot runs at once.
  plot_->ReleaseReplots();  // one release too many changes nothing
  plot_->Replot();
  EXPECT_EQ(replots.count(), 2) << "not held any more";
}

}  // namespace
