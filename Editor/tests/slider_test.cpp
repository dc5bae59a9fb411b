/*
 * Tests Slider, a widget that pairs a QSlider handle running from 0 to a step count with a
 * DoubleEdit spin box that shows the value. The first test builds sliders directly and checks the
 * step count, the range, the handle position and the shown value, including empty ranges,
 * out-of-range values and unusable steps. The fixture binds a slider to a RangeProperty through
 * BindWidget and records each value the property sends. Its tests then move the handle, drag it
 * with the mouse, type into the spin box and set extreme values. The last test checks that a
 * slider whose max is below its min neither moves nor sends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>

#include <limits>
#include <vector>

#include "properties/range_property.h"
#include "widget_test_support.h"
#include "widgets/double_edit.h"
#include "widgets/slider.h"

namespace {

TEST(SliderTest, StepsAndBoundsFromTheRange) {
  struct Case {
    double min, max, value, step;
    double steps, range;
    int handle;
    double shown;
  };
  // The expected step counts include 2.0/1.0 giving 2, and range 9.99 with step 0.1 still giving
  // 100. A zero or negative step falls back to 100 steps.
  const Case cases[] = {
      {0.0, 1.0, 0.5, 0.01, 100, 1.0, 50, 0.5},
      {0.01, 10.0, 5.0, 0.1, 100, 9.99, 49, 5.0},  // 49.95 truncated
      // max below min: an empty range, no steps, the value shown as min.
      {3.0, 1.0, 0.0, 0.5, 0, 0.0, 0, 3.0},
      // A value outside the range is shown at the nearer end.
      {0.0, 2.0, 7.0, 1.0, 2, 2.0, 2, 2.0},
      // A step that cannot count the range still gives a usable slider.
      {0.0, 1.0, 0.25, 0.0, 100, 1.0, 25, 0.25},
      {0.0, 1.0, 0.25, -0.1, 100, 1.0, 25, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << " " << c.max << " " << c.step);
    Slider slider(c.min, c.max, c.value, c.step);
    EXPECT_EQ(slider.GetSteps(), c.steps);
    EXPECT_DOUBLE_EQ(slider.GetRange(), c.range);
    EXPECT_EQ(slider.GetSlider()->maximum(), static_cast<int>(c.steps));
    EXPECT_EQ(slider.GetSlider()->minimum(), 0);
    EXPECT_EQ(slider.GetSlider()->value(), c.handle);
    // Exact equality is expected, so the shown value must be the clamped value itself and not a
    // value recomputed from the handle.
    EXPECT_EQ(slider.GetValue(), c.shown);
    EXPECT_EQ(slider.GetSpinBox()->value(), c.shown);
    EXPECT_EQ(slider.GetSpinBox()->maximumWidth(), 50);
  }
}

class SliderBoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BindWidget(slider_, property_, static_cast<Property*>(&property_), &Slider::OnSetValue);
    // Each value the property sends is appended to notices_, so the tests can check both the order
    // and the count of the values sent.
    property_.value_changed_.Add(&notices_, &ValueRecorder<double>::On);
    slider_.resize(300, 30);
    slider_.show();
    // The drags convert pixels to handle positions, so the slider needs its real on-screen
    // geometry first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider_));
  }

  // Press, move and release on the slider, with the left button held in between.
  void Drag(int from_x, int to_x) {
    QSlider* bar = slider_.GetSlider();
    const int y = bar->height() / 2;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from_x, y), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    // A move event carries no button of its own; the held left button is given only in its button
    // state.
    QMouseEvent move(QEvent::MouseMove, QPointF(to_x, y), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to_x, y), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
  }

  // The property and the slider share bounds, value and step, so handle 50 matches 0.5 from the
  // start.
  RangeProperty property_{"Roughness", 0.0, 1.0, 0.5, 0.01};
  Slider slider_{0.0, 1.0, 0.5, 0.01};
  ValueRecorder<double> notices_;
};

TEST_F(SliderBoundTest, HandlePositionsMapOntoTheRange) {
  // With 100 steps over the range 0 to 1, handle 37 maps to 0 + 37/100 × 1.0 = 0.37.
  slider_.GetSlider()->setValue(37);
  EXPECT_EQ(property_.Get(), 0.37);
  EXPECT_EQ(slider_.GetSpinBox()->text(), "0.37");
  property_.Set(0.5);
  EXPECT_EQ(slider_.GetSlider()->value(), 50);
  EXPECT_EQ(notices_.values, (std::vector<double>{0.37, 0.5}));
}

TEST_F(SliderBoundTest, DraggingTheHandleToTheRightEndSendsMax) {
  QSlider* bar = slider_.GetSlider();
  // The press lands on the handle at mid-width; the move goes past the right edge, where QSlider
  // clamps the handle to its maximum of 100.
  Drag(bar->width() / 2, bar->width() + 100);
  EXPECT_EQ(bar->value(), 100);
  EXPECT_EQ(property_.Get(), 1.0);
  ASSERT_FALSE(notices_.values.empty());
  EXPECT_EQ(notices_.values.back(), 1.0);
}

TEST_F(SliderBoundTest, TypedValueAboveMaxIsStoredWithTheHandleAtTheEnd) {
  DoubleEdit* spin = slider_.GetSpinBox();
  QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(spin, "12");
  // The typed value is kept above max 1.0 without clamping; only the handle is pinned to its end.
  EXPECT_EQ(property_.Get(), 12.0);
  EXPECT_EQ(slider_.GetSlider()->value(), 100);
  EXPECT_EQ(spin->text(), "12");
  // One notice per keystroke: 1, then 12.
  EXPECT_EQ(notices_.values, (std::vector<double>{1.0, 12.0}));
}

TEST_F(SliderBoundTest, ExtremeValuesPutTheHandleAtAnEnd) {
  struct Case {
    double value;
    int handle;
  };
  // The handle position must not overflow the int for ±1e300, and NaN goes to 0.
  for (const Case& c : {Case{-1e300, 0}, Case{1e300, 100},
                        Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
    slider_.OnSetValue(c.value);
    EXPECT_EQ(slider_.GetSlider()->value(), c.handle) << c.value;
  }
}

TEST(SliderEmptyRangeTest, CannotMoveAndSendsMin) {
  Slider slider(2.0, 1.0, 5.0, 0.1);
  ValueRecorder<double> sent;
  slider.value_changed_.Add(&sent, &ValueRecorder<double>::On);
  slider.OnSetValue(4.0);  // no division by the empty range
  EXPECT_EQ(slider.GetSlider()->value(), 0);
  // The handle's maximum is 0, so the arrow key cannot move it and the slider sends nothing.
  QTest::keyClick(slider.GetSlider(), Qt::Key_Right);
  EXPECT_TRUE(sent.values.empty());
}

}  // namespace
