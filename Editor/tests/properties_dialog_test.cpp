/*
 * Tests the dialog that sorts a list of properties into a visible list and a hidden list and moves
 * them between the two. The fixture flattens three Vec3Property's X, Y and Z children and one
 * colour into the list passed to exec on every run. It records each PropertyChanged emission and
 * applies the hidden flag, so a test can check both the signal and its effect. Run schedules its
 * callback through RunOnNextModal before calling exec, so the callback acts inside the modal loop;
 * it must end the dialog or exec does not return.
 */
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/vec3_property.h"
#include "widget_test_support.h"
#include "widgets/properties_dialog.h"

namespace {

// Item texts in row order, so a test compares the whole order of a list at once.
QStringList Texts(const QListWidget* view) {
  QStringList texts;
  for (int i = 0; i < view->count(); ++i) texts << view->item(i)->text();
  return texts;
}

// A transform's vectors, offered child by child as the hierarchy offers them, plus a colour.
class PropertiesDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the X, Y and Z children are offered, not the vectors, so the visible rows read X, Y, Z
    // three times and then Color: rows 0, 3 and 6 are the three X's and row 9 is the colour.
    for (Vec3Property* vector : {&translation_, &rotation_, &scale_}) {
      properties_.push_back(vector->GetPropertyX());
      properties_.push_back(vector->GetPropertyY());
      properties_.push_back(vector->GetPropertyZ());
    }
    properties_.push_back(&color_);
    // What the hierarchy item does with each move.
    QObject::connect(&dialog_, &PropertiesDialog::PropertyChanged,
                     [this](Property& prop, bool hidden) {
                       // Each emission is kept in order with its direction, true for a move to
                       // hidden and false for a move back.
                       moves_.push_back({&prop, hidden});
                       // Applying the flag here is what makes IsHidden change after a move, and
                       // what the next exec reads to rebuild its lists.
                       prop.SetHidden(hidden);
                     });
  }

  // Runs the dialog; `inside` acts while it is open and then closes it.
  int Run(std::function<void(PropertiesDialog&)> inside) {
    // The cast assumes the dialog that goes modal is dialog_, the only dialog exec is called on
    // here.
    RunOnNextModal([inside](QDialog& dialog) { inside(static_cast<PropertiesDialog&>(dialog)); });
    return dialog_.exec(properties_);
  }

  // setCurrentRow selects the row and makes it current, which gives the hide and show buttons an
  // item to move.
  static void Select(QListWidget* view, int row) { view->setCurrentRow(row); }

  Vec3Property translation_{"Translation", glm::vec3(0)};
  Vec3Property rotation_{"Rotation", glm::vec3(0)};
  Vec3Property scale_{"Scale", glm::vec3(1)};
  ColorProperty color_{"Color", true, glm::vec4(1)};
  std::vector<Property*> properties_;
  PropertiesDialog dialog_;
  std::vector<std::pair<Property*, bool>> moves_;
};

TEST_F(PropertiesDialogTest, FormTitleAndTexts) {
  EXPECT_EQ(dialog_.windowTitle(), "Properties");
  EXPECT_EQ(dialog_.objectName(), "PropertiesDialog");
  EXPECT_EQ(dialog_.findChild<QLabel*>("visible_lbl")->text(), "Visible");
  EXPECT_EQ(dialog_.findChild<QLabel*>("hidden_lbl")->text(), "Hidden");
  EXPECT_EQ(dialog_.findChild<QPushButton*>("hide_btn")->text(), "->");
  EXPECT_EQ(dialog_.findChild<QPushButton*>("show_btn")->text(), "<-");
  EXPECT_EQ(dialog_.GetVisibleView()->selectionMode(), QAbstractItemView::SingleSelection);
  auto* buttons = dialog_.findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok);
}

TEST_F(PropertiesDialogTest, MovingTheFirstXHidesOnlyTheTranslationX) {
  QStringList visible;
  const int result = Run([&visible](PropertiesDialog& dialog) {
    visible = Texts(dialog.GetVisibleView());
    Select(dialog.GetVisibleView(), 0);
    dialog.findChild<QPushButton*>("hide_btn")->click();
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  // Nine items carry only an axis letter, so which property moved is checked by pointer, never by
  // text.
  EXPECT_EQ(visible, (QStringList{"X", "Y", "Z", "X", "Y", "Z", "X", "Y", "Z", "Color"}));
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].first, translation_.GetPropertyX());
  EXPECT_TRUE(moves_[0].second);
  EXPECT_TRUE(translation_.GetPropertyX()->IsHidden());
  EXPECT_FALSE(rotation_.GetPropertyX()->IsHidden());
  EXPECT_FALSE(scale_.GetPropertyX()->IsHidden());
  // Hiding a child leaves the flag of its parent vector untouched.
  EXPECT_FALSE(translation_.IsHidden());
}

TEST_F(PropertiesDialogTest, HiddenPropertyStartsHiddenAndMovesBackToTheEnd) {
  // Set before Run, so exec puts this Y in the hidden list when it builds both lists.
  rotation_.GetPropertyY()->SetHidden(true);
  QStringList hidden;
  QStringList visible_after;
  Run([&](PropertiesDialog& dialog) {
    hidden = Texts(dialog.GetHiddenView());
    Select(dialog.GetHiddenView(), 0);
    dialog.findChild<QPushButton*>("show_btn")->click();
    visible_after = Texts(dialog.GetVisibleView());
    // A shown item goes to the end: the nine other visible items take rows 0 to 8, so the returned
    // Y lands on row 9, and GetProperty maps that item back to its property.
    EXPECT_EQ(dialog.GetProperty(dialog.GetVisibleView()->item(9)), rotation_.GetPropertyY());
    dialog.close();  // the window's close button
  });
  EXPECT_EQ(hidden, QStringList{"Y"});
  EXPECT_EQ(visible_after.size(), 10);
  EXPECT_EQ(visible_after.back(), "Y");
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].first, rotation_.GetPropertyY());
  EXPECT_FALSE(moves_[0].second);
  // Closing undoes nothing.
  EXPECT_FALSE(rotation_.GetPropertyY()->IsHidden());
}

TEST_F(PropertiesDialogTest, ButtonsWithoutSelectionDoNothing) {
  Run([](PropertiesDialog& dialog) {
    // With no row selected, neither button has anything to move and neither may emit.
    dialog.GetVisibleView()->clearSelection();
    dialog.findChild<QPushButton*>("hide_btn")->click();
    dialog.findChild<QPushButton*>("show_btn")->click();
    dialog.reject();
  });
  EXPECT_TRUE(moves_.empty());
}

TEST_F(PropertiesDialogTest, EachRunRebuildsTheListsFromTheFlags) {
  Run([](PropertiesDialog& dialog) {
    Select(dialog.GetVisibleView(), 9);  // "Color"
    dialog.findChild<QPushButton*>("hide_btn")->click();
    dialog.accept();
  });
  EXPECT_TRUE(color_.IsHidden());
  QStringList hidden;
  int visible_count = 0;
  Run([&](PropertiesDialog& dialog) {
    hidden = Texts(dialog.GetHiddenView());
    // Ten properties less the hidden colour leaves 9 visible rows.
    visible_count = dialog.GetVisibleView()->count();
    dialog.accept();
  });
  EXPECT_EQ(hidden, QStringList{"Color"});
  EXPECT_EQ(visible_count, 9);
}

}  // namespace
