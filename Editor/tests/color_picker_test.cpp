/*
 * Checks the colour picker: its conversion between a glm::vec4 in 0..1 and an 8-bit QColor, the
 * widgets it builds, and how edits in its colour dialog reach a bound ColorProperty. The bound
 * fixture ties picker and property both ways and records each property notice. EditWith queues the
 * dialog's actions with RunOnNextModal before clicking the edit button, so they run while the
 * dialog is open and end by closing it. Cancel and unchanged closes must leave the exact float
 * colour, not an 8-bit copy of it.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QPushButton>
#include <QtColorWidgets/ColorDialog>
#include <QtColorWidgets/ColorPreview>

#include <glm/vec4.hpp>

#include <limits>
#include <vector>

#include "properties/color_property.h"
#include "widget_test_support.h"
#include "widgets/color_picker.h"

namespace {

using color_widgets::ColorPreview;

TEST(ColorPickerTest, ConvertsByTruncationAndKeepsChannelsInRange) {
  struct Case {
    glm::vec4 in;
    int r, g, b, a;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each channel is value times 255, truncated: 0.5 gives 127.5 and so 127, 0.2 gives 51; 2 clamps
  // to 255, while -1 and NaN give 0.
  const Case cases[] = {
      {{0.0f, 0.5f, 1.0f, 1.0f}, 0, 127, 255, 255},
      {{0.2f, 0.4f, 0.6f, 0.5f}, 51, 102, 153, 127},
      // Colours beyond 0..1 (bright lights) stay valid colours at the ends.
      {{2.0f, -1.0f, nan, 0.0f}, 255, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const QColor color = ColorPicker::ToQColor(c.in);
    EXPECT_TRUE(color.isValid());
    EXPECT_EQ(color.red(), c.r);
    EXPECT_EQ(color.green(), c.g);
    EXPECT_EQ(color.blue(), c.b);
    EXPECT_EQ(color.alpha(), c.a);
  }
  // Every channel survives the round trip.
  for (int i = 0; i < 256; ++i) {
    // The round trip needs FromQColor's value, times 255 and truncated, to land on i again for all
    // 256 levels.
    const glm::vec4 back = ColorPicker::FromQColor(QColor(i, i, i, i));
    EXPECT_EQ(ColorPicker::ToQColor(back), QColor(i, i, i, i)) << i;
  }
}

TEST(ColorPickerTest, BuildsPreviewDialogAndButton) {
  ColorPicker with_alpha(true, glm::vec4(1, 0, 0, 0.5f));
  ColorPicker without_alpha(false, glm::vec4(0, 1, 0, 0.5f));
  EXPECT_EQ(with_alpha.GetPreview()->displayMode(), ColorPreview::AllAlpha);
  EXPECT_EQ(without_alpha.GetPreview()->displayMode(), ColorPreview::NoAlpha);
  EXPECT_EQ(with_alpha.GetDialog()->previewDisplayMode(), ColorPreview::AllAlpha);
  // Alpha 0.5 becomes 127 by the same truncation.
  EXPECT_EQ(with_alpha.GetDialog()->color(), QColor(255, 0, 0, 127));
  // The dialog is a top-level window with no parent.
  EXPECT_EQ(with_alpha.GetDialog()->parent(), nullptr);
  EXPECT_EQ(with_alpha.GetEditButton()->maximumWidth(), 25);
  EXPECT_TRUE(with_alpha.GetEditButton()->isFlat());
  // The icon comes from the compiled-in resources.
  EXPECT_FALSE(with_alpha.GetEditButton()->icon().isNull());
}

class ColorPickerBoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The property feeds the picker's OnSetValue through its Property base.
    BindWidget(picker_, property_, static_cast<Property*>(&property_), &ColorPicker::OnSetValue);
    property_.value_changed_.Add(&notices_, &ValueRecorder<glm::vec4>::On);
    picker_.show();
  }

  // Opens the dialog with the edit button; `inside` runs while it is open and closes it.
  void EditWith(std::function<void(color_widgets::ColorDialog&)> inside) {
    RunOnNextModal([inside](QDialog& dialog) {
      inside(static_cast<color_widgets::ColorDialog&>(dialog));
    });
    picker_.GetEditButton()->click();
  }

  ColorProperty property_{"Diffuse", true, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f)};
  ColorPicker picker_{true, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f)};
  ValueRecorder<glm::vec4> notices_;
};

TEST_F(ColorPickerBoundTest, LiveUpdatesThenAcceptKeepTheLastColour) {
  EditWith([](color_widgets::ColorDialog& dialog) {
    dialog.setColor(QColor(255, 0, 0));
    dialog.setColor(QColor(0, 0, 255));
    dialog.accept();
  });
  EXPECT_EQ(property_.Get(), glm::vec4(0, 0, 1, 1));
  // At least two notices: each setColor already updates the property while the dialog is open,
  // before accept.
  ASSERT_GE(notices_.Count(), 2u);
  EXPECT_EQ(notices_.values.front(), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(picker_.GetPreview()->color(), QColor(0, 0, 255));
}

TEST_F(ColorPickerBoundTest, CancelRestoresTheColourFromWhenTheDialogOpened) {
  // Changed elsewhere first: the dialog must open on this colour, and Cancel return to it.
  property_.Set(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
  // A value from elsewhere reaches the dialog before it opens.
  EXPECT_EQ(picker_.GetDialog()->color(), QColor(0, 255, 0));
  QColor opened_on;
  EditWith([&opened_on](color_widgets::ColorDialog& dialog) {
    opened_on = dialog.color();
    dialog.setColor(QColor(10, 20, 30));
    dialog.setColor(QColor(40, 50, 60));
    dialog.reject();
  });
  EXPECT_EQ(opened_on, QColor(0, 255, 0));
  // Cancel puts back green, though the live updates had moved the property to other colours.
  EXPECT_EQ(property_.Get(), glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(picker_.GetDialog()->color(), QColor(0, 255, 0));
  EXPECT_EQ(picker_.GetPreview()->color(), QColor(0, 255, 0));
}

// Closing the dialog without a real change leaves the exact colour, not its 8-bit rounding.
TEST_F(ColorPickerBoundTest, ClosingWithoutAChangeKeepsTheExactColour) {
  const glm::vec4 exact(0.3f, 0.7f, 0.1f, 0.9f);
  property_.Set(exact);
  struct Case {
    const char* label;
    std::function<void(color_widgets::ColorDialog&)> inside;
  };
  const Case cases[] = {
      {"cancel", [](color_widgets::ColorDialog& dialog) { dialog.reject(); }},
      {"ok", [](color_widgets::ColorDialog& dialog) { dialog.accept(); }},
      {"change then cancel",
       [](color_widgets::ColorDialog& dialog) {
         dialog.setColor(QColor(10, 20, 30));
         dialog.reject();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EditWith(c.inside);
    // Compared exactly: 8-bit rounding would turn 0.3 into 76/255, about 0.298.
    EXPECT_EQ(property_.Get(), exact);
  }
  // A real change is taken at the dialog's precision.
  QColor held;
  EditWith([&held](color_widgets::ColorDialog& dialog) {
    QColor fine;
    // setRgbF keeps channels finer than 8 bits, so the property takes whatever color() holds,
    // converted by FromQColor.
    fine.setRgbF(0.3, 0.5, 0.25, 1.0);
    dialog.setColor(fine);
    held = dialog.color();
    dialog.accept();
  });
  EXPECT_EQ(property_.Get(), ColorPicker::FromQColor(held));
  EXPECT_NEAR(property_.Get().r, 0.3f, 1.0f / 255.0f);
}

TEST_F(ColorPickerBoundTest, ShowingAColourDoesNotEditAgain) {
  property_.Set(glm::vec4(0.5f, 0.5f, 0.5f, 0.25f));
  // Exactly one notice: the picker showing the new colour does not write it back into the
  // property.
  EXPECT_EQ(notices_.Count(), 1u);
  // 0.5 and 0.25 truncate to 127 and 63.
  EXPECT_EQ(picker_.GetPreview()->color(), QColor(127, 127, 127, 63));
}

TEST(ColorPickerNoAlphaTest, PreviewShowsOpaqueColours) {
  ColorPicker picker(false, glm::vec4(0));
  picker.OnSetValue(glm::vec4(1, 1, 1, 0.0f));
  // Without alpha the preview shows 255 even for a colour whose alpha is 0.
  EXPECT_EQ(picker.GetPreview()->color().alpha(), 255);
}

}  // namespace
