#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>

#include "widget_test_support.h"
#include "widgets/asset_picker_dialog.h"

namespace {

// A double-click as the window system delivers it: press, release, double-click, release.
void DoubleClick(QListWidget* list, int row) {
  // The list lays its items out lazily; on a loaded machine that may not have
  // happened yet when the dialog first shows.
  list->doItemsLayout();
  const QPointF at = list->visualItemRect(list->item(row)).center();
  QWidget* target = list->viewport();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent event(type, at, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
}

TEST(AssetPickerDialogTest, TitleSizeAndNoHelpButton) {
  AssetPickerDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Select Asset");
  EXPECT_EQ(dialog.minimumWidth(), 512);
  EXPECT_EQ(dialog.minimumHeight(), 512);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(AssetPickerDialogTest, DoubleClickPicksAndAccepts) {
  AssetPickerDialog dialog;
  dialog.GetList()->addItem("Cube");
  dialog.GetList()->addItem("Cone");
  RunOnNextModal([](QDialog& shown) {
    auto& picker = static_cast<AssetPickerDialog&>(shown);
    DoubleClick(picker.GetList(), 1);
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  ASSERT_NE(dialog.GetPickedItem(), nullptr);
  EXPECT_EQ(dialog.GetPickedItem()->text(), "Cone");
}

TEST(AssetPickerDialogTest, ClosingDeliversNothing) {
  AssetPickerDialog dialog;
  dialog.GetList()->addItem("Cube");
  RunOnNextModal([](QDialog& shown) {
    auto& picker = static_cast<AssetPickerDialog&>(shown);
    DoubleClick(picker.GetList(), 0);
  });
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  // A later run that is closed forgets the earlier pick (its entry may be gone by then).
  dialog.GetList()->clear();
  RunOnNextModal([](QDialog& shown) { shown.close(); });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_EQ(dialog.GetPickedItem(), nullptr);
}

}  // namespace
