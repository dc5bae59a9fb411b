/*
 * Runs FilterDialog through exec while a callback queued with RunOnNextModal works inside the
 * modal dialog, typing into the spin boxes and pressing a button. The test reads GetWeight and
 * GetIterations once exec returns. Each test reuses one dialog_, so a second Run sees what the
 * first one left.
 */
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <functional>

#include "widget_test_support.h"
#include "widgets/filter_dialog.h"
#include "widgets/ui_filter_dialog.h"

namespace {

class FilterDialogTest : public ::testing::Test {
 protected:
  int Run(std::function<void(FilterDialog&)> inside) {
    RunOnNextModal([inside](QDialog& dialog) { inside(static_cast<FilterDialog&>(dialog)); });
    return dialog_.exec();
  }

  static void Type(QAbstractSpinBox* box, const QString& text) {
    // Ctrl+A selects the box's text, so the typed text replaces it instead of being added to it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
  }

  static void Press(FilterDialog& dialog, QDialogButtonBox::StandardButton which) {
    dialog.GetForm().button_box->button(which)->click();
  }

  FilterDialog dialog_;
};

TEST_F(FilterDialogTest, FirstRunOffersHalfAndOnePass) {
  EXPECT_EQ(dialog_.windowTitle(), "Mesh Filter");
  EXPECT_EQ(dialog_.GetForm().a_label->text(), "a");
  EXPECT_EQ(dialog_.GetForm().it_label->text(), "Iterations");
  QString a_text;
  QString it_text;
  const int result = Run([&](FilterDialog& dialog) {
    a_text = dialog.GetForm().a_spinbox->text();
    it_text = dialog.GetForm().it_spinbox->text();
    Press(dialog, QDialogButtonBox::Ok);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  // The weight is shown with two decimals.
  EXPECT_EQ(a_text, "0.50");
  EXPECT_EQ(it_text, "1");
  EXPECT_EQ(dialog_.GetWeight(), 0.5);
  EXPECT_EQ(dialog_.GetIterations(), 1);
}

TEST_F(FilterDialogTest, ValuesStayInRangeAndTwoDecimals) {
  struct Case {
    const char* a;
    const char* iterations;
  };
  // Each case types values inside or outside the ranges checked below (-0.5 to 0.5, and 1 to 100).
  // The test only requires that the stored values end up inside those ranges and equal what the
  // boxes hold.
  for (const Case& c : {Case{"0.333", "7"}, Case{"0.9", "250"}, Case{"-0.7", "0"},
                        Case{"5", "1000"}}) {
    SCOPED_TRACE(c.a);
    Run([&c](FilterDialog& dialog) {
      Type(dialog.GetForm().a_spinbox, c.a);
      Type(dialog.GetForm().it_spinbox, c.iterations);
      Press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_GE(dialog_.GetWeight(), -0.5);
    EXPECT_LE(dialog_.GetWeight(), 0.5);
    EXPECT_GE(dialog_.GetIterations(), 1);
    EXPECT_LE(dialog_.GetIterations(), 100);
    EXPECT_EQ(dialog_.GetWeight(), dialog_.GetForm().a_spinbox->value());
    EXPECT_EQ(dialog_.GetIterations(), dialog_.GetForm().it_spinbox->value());
  }
}

TEST_F(FilterDialogTest, TwoDecimals) {
  Run([](FilterDialog& dialog) {
    Type(dialog.GetForm().a_spinbox, "0.333");
    Press(dialog, QDialogButtonBox::Ok);
  });
  // Two decimals round 0.333 to 0.33.
  EXPECT_EQ(dialog_.GetWeight(), 0.33);
}

TEST_F(FilterDialogTest, CancelKeepsTheValuesForTheNextRun) {
  const int result = Run([](FilterDialog& dialog) {
    Type(dialog.GetForm().a_spinbox, "0.2");
    Type(dialog.GetForm().it_spinbox, "3");
    Press(dialog, QDialogButtonBox::Cancel);
  });
  EXPECT_EQ(result, QDialog::Rejected);
  // Cancel does not undo the typed values: 0.2 and 3 remain after the dialog is rejected.
  EXPECT_EQ(dialog_.GetWeight(), 0.2);
  EXPECT_EQ(dialog_.GetIterations(), 3);
  QString shown;
  Run([&shown](FilterDialog& dialog) {
    shown = dialog.GetForm().a_spinbox->text();
    // close() ends exec without either button being pressed; the shown text was read before it.
    dialog.close();
  });
  EXPECT_EQ(shown, "0.20");
}

}  // namespace
