/*
 * Tests of how an edit widget records the notice sets it joins on a property's behalf and leaves
 * them again. Subscribe adds a handler to a property's set and records the pair under that
 * property; Unsubscribe, Release, ReleaseInTree, ReleaseAllInTree and the destructor act on that
 * record, so a handler put into a set directly is not theirs to take out. AddTarget binds the
 * other way, from the widget's own set to a property. A property that is freed first must be
 * released from every widget bound to it.
 */
#include <gtest/gtest.h>

#include <QFormLayout>
#include <QLabel>
#include <QWidget>

#include <memory>

#include "properties/double_property.h"
#include "properties/int_property.h"
#include "widget_test_support.h"
#include "widgets/double_edit.h"
#include "widgets/int_edit.h"

namespace {

// Subscribing the same set, receiver and method twice leaves one handler, so a single Unsubscribe
// empties the set and the widget no longer counts as bound to the property.
TEST(InspectableWidgetTest, SubscribingTwiceKeepsOneEntry) {
  DoubleProperty property("Radius", 1.0);
  DoubleEdit edit(1.0, 5);
  edit.Subscribe(&property, property.value_changed_, &edit, &DoubleEdit::OnSetValue);
  edit.Subscribe(&property, property.value_changed_, &edit, &DoubleEdit::OnSetValue);
  EXPECT_EQ(property.value_changed_.Size(), 1u);
  edit.Unsubscribe(property.value_changed_, &edit, &DoubleEdit::OnSetValue);
  EXPECT_TRUE(property.value_changed_.Empty());
  EXPECT_FALSE(edit.IsBoundTo(&property));
}

// The handler here goes in through Add, not Subscribe, so the edit has no record of it and
// Unsubscribe leaves the size at 1; the test removes it by hand before the edit is destroyed.
TEST(InspectableWidgetTest, UnrecordedPairsAreLeftAlone) {
  DoubleProperty property("Radius", 1.0);
  DoubleEdit edit(1.0, 5);
  property.value_changed_.Add(&edit, &DoubleEdit::OnSetValue);
  edit.Unsubscribe(property.value_changed_, &edit, &DoubleEdit::OnSetValue);
  EXPECT_EQ(property.value_changed_.Size(), 1u);
  property.value_changed_.Remove(&edit, &DoubleEdit::OnSetValue);
}

TEST(InspectableWidgetTest, DestructorRemovesTheLabelsEntryToo) {
  DoubleProperty property("Radius", 1.0);
  QWidget page;
  auto* layout = new QFormLayout(&page);
  auto* edit = new DoubleEdit(1.0, 5);
  layout->addRow("Radius", edit);
  auto* label = qobject_cast<QLabel*>(layout->labelForField(edit));
  ASSERT_NE(label, nullptr);
  // The edit records the label's subscription as well as its own, so the label's entry is listed
  // under the edit too.
  edit->Subscribe(&property, property.hidden_changed_, static_cast<QWidget*>(edit),
                  &QWidget::setHidden);
  edit->Subscribe(&property, property.hidden_changed_, static_cast<QWidget*>(label),
                  &QWidget::setHidden);
  EXPECT_TRUE(edit->IsSubscribed(&property.hidden_changed_, label));
  property.SetHidden(true);
  EXPECT_TRUE(label->isHidden());
  EXPECT_TRUE(edit->isHidden());
  delete label;  // a page's rows go together; the label may go first
  delete edit;
  // With both widgets gone the set must be empty, so the SetHidden(false) below calls neither
  // deleted widget.
  EXPECT_TRUE(property.hidden_changed_.Empty());
  property.SetHidden(false);
}

TEST(InspectableWidgetTest, ForgettingOneOwnerKeepsTheOthers) {
  auto first = std::make_unique<IntProperty>("A", false, 1);
  IntProperty second("B", false, 2);
  IntEdit edit(1, false);
  edit.AddTarget(first.get(), edit.value_changed_, static_cast<Property*>(first.get()),
                 &Property::Set);
  edit.Subscribe(first.get(), first->value_changed_, &edit, &IntEdit::OnSetValue);
  edit.AddTarget(&second, edit.value_changed_, static_cast<Property*>(&second), &Property::Set);
  edit.Subscribe(&second, second.value_changed_, &edit, &IntEdit::OnSetValue);

  // Release drops both directions for the first property, its subscription and its target, before
  // the property is freed; the second property's pair stays, leaving one target in value_changed_.
  edit.Release(first.get());
  first.reset();
  EXPECT_TRUE(edit.IsBoundTo(&second));
  EXPECT_EQ(edit.value_changed_.Size(), 1u);
  edit.setText("5");  // reaches only the live property
  EXPECT_EQ(second.Get(), 5);
}

TEST(InspectableWidgetTest, ReleaseInTreeReachesNestedWidgets) {
  auto property = std::make_unique<DoubleProperty>("Radius", 1.0);
  auto other = std::make_unique<DoubleProperty>("Height", 1.0);
  auto page = std::make_unique<QWidget>();
  auto* box = new QWidget(page.get());
  auto* nested = new DoubleEdit(1.0, 5, box);
  auto* direct = new DoubleEdit(1.0, 5, page.get());
  nested->Subscribe(property.get(), property->value_changed_, nested, &DoubleEdit::OnSetValue);
  direct->Subscribe(property.get(), property->value_changed_, direct, &DoubleEdit::OnSetValue);
  direct->Subscribe(other.get(), other->value_changed_, direct, &DoubleEdit::OnSetValue);

  // ReleaseInTree reaches the edit nested under box as well as the direct child, and drops only
  // pairs for the given property, so direct stays bound to other.
  InspectableWidget::ReleaseInTree(page.get(), property.get());
  EXPECT_FALSE(nested->IsBoundTo(property.get()));
  EXPECT_FALSE(direct->IsBoundTo(property.get()));
  EXPECT_TRUE(direct->IsBoundTo(other.get()));
  property.reset();
  // ReleaseAllInTree clears whatever is left for every property, here other's pair, before other
  // and then the page are freed.
  InspectableWidget::ReleaseAllInTree(page.get());
  other.reset();
  page.reset();  // touches neither dead property
}

}  // namespace
