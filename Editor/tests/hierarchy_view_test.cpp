#include "hierarchy/hierarchy_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLayout>
#include <QMimeData>
#include <QModelIndexList>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <QTreeWidgetItem>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gl_scene_fixture.h"
#include "hierarchy/q_object_widget_item.h"
#include "properties/double_property.h"
#include "properties/vec3_property.h"
#include "resource/material.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/plane.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "widget_test_support.h"
#include "widgets/asset_picker.h"
#include "widgets/check_box.h"
#include "widgets/double_edit.h"
#include "widgets/inspector.h"
#include "widgets/line_edit.h"
#include "widgets/properties_dialog.h"
#include "widgets/q_component.h"
#include "widgets/vec3_edit.h"

namespace {

// Lets the tests hand a drop to the view as its viewport would.
class DropTargetView : public HierarchyView {
 public:
  void Drop(QDropEvent* event) { dropEvent(event); }
};

// A shown hierarchy over a small scene, wired to an inspector and to the scene as the main
// window wires them:
//   A (sphere), B { B1 }, C, and an internal "Grid" under the root.
class HierarchyViewTest : public GLSceneTest {
 protected:
  void SetUp() override {
    GLSceneTest::SetUp();
    if (HasFatalFailure()) return;
    QObject::connect(&view_, &HierarchyView::InspectableAdded, &inspector_,
                     &Inspector::OnAddInspectable);
    QObject::connect(&view_, &HierarchyView::InspectableSelected, &inspector_,
                     &Inspector::OnSelectInspectable);
    QObject::connect(&view_, &HierarchyView::InspectableSelected,
                     [this](InspectableItem* item) { selected_pages_.push_back(item); });
    QObject::connect(&view_, &HierarchyView::ObjectSelected,
                     [this](uint64_t uid) { selected_.push_back(uid); });
    QObject::connect(&view_, &HierarchyView::RedrawRequested, [this] { ++redraws_; });
    QObject::connect(&view_, &HierarchyView::ObjectParentChanged,
                     [this](uint64_t object, uint64_t parent) {
                       reparents_.push_back(object);
                       scene().ReparentSceneObject(object, parent);
                     });
    QObject::connect(&view_, &HierarchyView::ObjectDeleted,
                     [this](uint64_t uid) { scene().DeleteSceneObject(uid); });
    QObject::connect(&view_, &HierarchyView::ObjectFocused,
                     [this](uint64_t uid) { focused_.push_back(uid); });
    BuildScene();
    view_.resize(320, 480);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
  }

  void BuildScene() {
    Scene& s = MakeScene();
    a_ = s.CreateSphere("A");
    b_ = s.CreateSceneObject("B");
    b1_ = s.CreateSceneObject("B1");
    s.ReparentSceneObject(b1_->GetUID(), b_->GetUID());
    c_ = s.CreateSceneObject("C");
    grid_ = s.CreateSceneObject("Grid");
    grid_->SetInternal(true);
    view_.SetScene(s);
    view_.expandAll();
    ClearRecords();
  }

  // The fixture destroys its scene before the view without telling it: the connections of the
  // view, its items and their pages are left empty by the dying sets.

  void ClearRecords() {
    selected_.clear();
    selected_pages_.clear();
    reparents_.clear();
    redraws_ = 0;
  }

  QObjectWidgetItem* Item(const SceneObject* object) const { return view_.GetItem(object->GetUID()); }
  uint64_t RootUID() { return scene().GetSceneRoot()->GetUID(); }
  QRect RectOf(const SceneObject* object) const { return view_.visualItemRect(Item(object)); }

  // Drops the selected items at `pos` (viewport coordinates) as a drag of this view would.
  void DropSelectionAt(const QPoint& pos, Qt::DropAction action = Qt::MoveAction) {
    std::unique_ptr<QMimeData> mime(
        view_.model()->mimeData(view_.selectionModel()->selectedIndexes()));
    QDropEvent drop(QPointF(pos), action, mime.get(), Qt::LeftButton, Qt::NoModifier);
    view_.Drop(&drop);
  }

  void Select(const SceneObject* object) {
    view_.clearSelection();
    Item(object)->setSelected(true);
  }

  Inspector inspector_;
  DropTargetView view_;
  SceneObject* a_ = nullptr;
  SceneObject* b_ = nullptr;
  SceneObject* b1_ = nullptr;
  SceneObject* c_ = nullptr;
  SceneObject* grid_ = nullptr;
  std::vector<uint64_t> selected_;
  std::vector<InspectableItem*> selected_pages_;
  std::vector<uint64_t> reparents_;
  std::vector<uint64_t> focused_;
  int redraws_ = 0;
};

std::vector<std::string> TopLevelNames(const QTreeWidget& tree) {
  std::vector<std::string> names;
  for (int i = 0; i < tree.topLevelItemCount(); ++i)
    names.push_back(tree.topLevelItem(i)->text(0).toStdString());
  return names;
}

}  // namespace

TEST_F(HierarchyViewTest, ListsTheRootsChildrenUnderTheSceneNameAndHidesInternalObjects) {
  EXPECT_EQ(view_.headerItem()->text(0), "Test Scene");
  EXPECT_EQ(TopLevelNames(view_), (std::vector<std::string>{"A", "B", "C", "Grid"}));
  EXPECT_EQ(Item(b1_)->parent(), Item(b_));
  EXPECT_TRUE(Item(grid_)->isHidden());
  EXPECT_TRUE(Item(grid_)->IsRedrawSuppressed());
  EXPECT_FALSE(Item(a_)->isHidden());
  EXPECT_EQ(view_.GetItem(RootUID()), nullptr);
  // Every page went to the inspector, next to its empty page.
  EXPECT_EQ(inspector_.count(), 1 + 5);

  scene().SetName("Renamed Scene");
  EXPECT_EQ(view_.headerItem()->text(0), "Renamed Scene");
}

// The page: enabled box and name, the "Edit Properties" button, one group box per component in
// component order, the bottom spacer last; one editor per visible property.
TEST_F(HierarchyViewTest, PageHoldsOneGroupBoxPerComponentAndOneEditorPerProperty) {
  QObjectWidgetItem* item = Item(a_);
  QLayout* page = item->GetWidget()->layout();
  ASSERT_EQ(page->count(), 3 + 3);
  const ComponentType order[] = {ComponentType::Transform, ComponentType::Sphere,
                                 ComponentType::MeshRenderer};

  for (int i = 0; i < 3; ++i) {
    QComponent* box = item->GetComponentBox(order[i]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(page->itemAt(2 + i)->widget(), box);
    EXPECT_EQ(box->title().toStdString(), Component::TypeToString(order[i]));
  }
  EXPECT_EQ(item->GetComponentBox(ComponentType::Transform)->findChildren<Vec3Edit*>().size(), 3);

  QComponent* sphere = item->GetComponentBox(ComponentType::Sphere);
  EXPECT_EQ(sphere->GetFormLayout()->rowCount(), 3);
  auto pickers = sphere->findChildren<AssetPicker*>();
  ASSERT_EQ(pickers.size(), 1);
  EXPECT_TRUE(pickers[0]->isHidden()) << "the generated mesh is a hidden property";
  auto materials = item->GetComponentBox(ComponentType::MeshRenderer)->findChildren<AssetPicker*>();
  ASSERT_EQ(materials.size(), 1);
  EXPECT_EQ(materials[0]->GetNameField()->text(), "Blinn-Phong Material");

  // Nine vector children, the sphere's three and the material.
  EXPECT_EQ(item->GetPropertyList().size(), 9u + 3u + 1u);
  EXPECT_EQ(item->GetNameEdit()->text(), "A");
  EXPECT_TRUE(item->GetEnabledBox()->isChecked());

  // The enabled box edits the object and follows it.
  item->GetEnabledBox()->click();
  EXPECT_FALSE(a_->IsEnabled());
  a_->SetEnabled(true);
  EXPECT_TRUE(item->GetEnabledBox()->isChecked());
}

// A scene of many objects costs a tree item and an empty page per object: the inspector holds
// every page, but a page gets its rows, and an item its properties dialog, only once needed.
TEST_F(HierarchyViewTest, PagesAndDialogsAreBuiltWhenFirstNeeded) {
  for (const SceneObject* object : {a_, b_, b1_, c_, grid_}) {
    QObjectWidgetItem* item = Item(object);
    EXPECT_FALSE(item->IsPageFilled()) << object->GetName();
    EXPECT_TRUE(item->GetPage()->findChildren<QWidget*>().isEmpty()) << object->GetName();
    EXPECT_GT(inspector_.indexOf(item->GetPage()), 0) << object->GetName();
  }
  EXPECT_EQ(Item(a_)->GetPropertyList().size(), 9u + 3u + 1u) << "the list needs no page";
  EXPECT_TRUE(Item(a_)->GetPage()->findChildren<PropertiesDialog*>().isEmpty());

  view_.SelectObject(*a_);
  EXPECT_TRUE(Item(a_)->IsPageFilled());
  EXPECT_EQ(inspector_.currentWidget(), Item(a_)->GetPage());
  EXPECT_EQ(inspector_.count(), 1 + 5) << "filling adds no page";
  EXPECT_FALSE(Item(b_)->IsPageFilled());
  EXPECT_FALSE(Item(grid_)->IsPageFilled());
}

// Whatever happened to an object before its page was first shown, the page shows the object as
// it is then: name, enabled flag, components in the order they were added, hidden rows; and it
// follows the object from there on.
TEST_F(HierarchyViewTest, APageFilledLateShowsTheObjectAsItIsThen) {
  c_->SetName("C renamed");
  c_->SetEnabled(false);
  c_->AddComponent<MeshRenderer>();
  c_->AddComponent<Plane>();
  c_->RemoveComponent(ComponentType::MeshRenderer);
  c_->AddComponent<MeshRenderer>();
  c_->GetTransform()->scale_.SetHidden(true);
  QObjectWidgetItem* item = Item(c_);
  ASSERT_FALSE(item->IsPageFilled());

  view_.SelectObject(*c_);
  ASSERT_TRUE(item->IsPageFilled());
  EXPECT_EQ(item->GetNameEdit()->text(), "C renamed");
  EXPECT_FALSE(item->GetEnabledBox()->isChecked());
  QLayout* page = item->GetWidget()->layout();
  ASSERT_EQ(page->count(), 3 + 3);
  const ComponentType order[] = {ComponentType::Transform, ComponentType::Plane,
                                 ComponentType::MeshRenderer};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(item->GetComponentBox(order[i]), nullptr) << i;
    EXPECT_EQ(page->itemAt(2 + i)->widget(), item->GetComponentBox(order[i])) << i;
  }
  const auto vectors = item->GetComponentBox(ComponentType::Transform)->findChildren<Vec3Edit*>();
  ASSERT_EQ(vectors.size(), 3);
  EXPECT_FALSE(vectors[0]->isHidden());
  EXPECT_TRUE(vectors[2]->isHidden()) << "the scale was hidden before the page existed";
  EXPECT_EQ(item->GetPropertyList().size(),
            9u + c_->GetComponent<Plane>(ComponentType::Geometry)->GetProperties().size() + 1u);

  c_->SetName("C again");
  EXPECT_EQ(item->GetNameEdit()->text(), "C again");
  item->GetEnabledBox()->click();
  EXPECT_TRUE(c_->IsEnabled());
  c_->GetTransform()->scale_.SetHidden(false);
  EXPECT_FALSE(vectors[2]->isHidden());
}

TEST_F(HierarchyViewTest, TreeFollowsCreationReparentingAndDeletion) {
  std::vector<InspectableItem*> added;
  QObject::connect(&view_, &HierarchyView::InspectableAdded,
                   [&added](InspectableItem& item) { added.push_back(&item); });
  SceneObject* d = scene().CreateSphere("D");
  ASSERT_NE(Item(d), nullptr);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0], Item(d));
  EXPECT_EQ(view_.indexOfTopLevelItem(Item(d)), 4) << "appended after Grid";
  EXPECT_NE(Item(d)->GetComponentBox(ComponentType::Sphere), nullptr)
      << "components added after the creation notice get their boxes";

  scene().ReparentSceneObject(d->GetUID(), b_->GetUID());
  EXPECT_EQ(Item(d)->parent(), Item(b_));
  EXPECT_EQ(Item(b_)->indexOfChild(Item(d)), 1);
  scene().ReparentSceneObject(b1_->GetUID(), c_->GetUID());
  EXPECT_EQ(Item(b1_)->parent(), Item(c_));

  const int pages = inspector_.count();
  const uint64_t b_uid = b_->GetUID();
  const uint64_t d_uid = d->GetUID();
  scene().DeleteSceneObject(b_uid);
  EXPECT_EQ(view_.GetItem(b_uid), nullptr);
  EXPECT_EQ(view_.GetItem(d_uid), nullptr);
  EXPECT_EQ(TopLevelNames(view_), (std::vector<std::string>{"A", "C", "Grid"}));
  EXPECT_EQ(inspector_.count(), pages - 2) << "the deleted objects' pages are gone";
  EXPECT_EQ(Item(b1_)->parent(), Item(c_));
}

// The scene keeps an internal child of a deleted object and moves it to the root; its item
// survives, hidden, at the top level.
TEST_F(HierarchyViewTest, InternalChildOfADeletedObjectKeepsItsHiddenItem) {
  SceneObject* gizmo = scene().CreateSceneObject("_gizmo");
  scene().ReparentSceneObject(gizmo->GetUID(), c_->GetUID());
  gizmo->SetInternal(true);
  scene().DeleteSceneObject(c_->GetUID());
  ASSERT_NE(Item(gizmo), nullptr);
  EXPECT_EQ(Item(gizmo)->parent(), nullptr);
  EXPECT_GE(view_.indexOfTopLevelItem(Item(gizmo)), 0);
  EXPECT_TRUE(Item(gizmo)->isHidden());
  gizmo->SetName("_gizmo renamed");  // reaches a live item
  EXPECT_EQ(Item(gizmo)->text(0), "_gizmo renamed");
}

// Deleting the object whose page the inspector shows clears the selection and drops the page;
// nothing reaches the freed object or its properties afterwards (ASan).
TEST_F(HierarchyViewTest, DeletingTheShownObjectDropsItsPage) {
  view_.SelectObject(*a_);
  ASSERT_EQ(inspector_.currentWidget(), Item(a_)->GetWidget());
  Material* material = scene().GetAssetManager().GetMaterial("Blinn-Phong Material");
  ClearRecords();

  scene().DeleteSceneObject(a_->GetUID());
  EXPECT_EQ(inspector_.currentWidget(), inspector_.GetEmptyPage());
  ASSERT_FALSE(selected_pages_.empty());
  EXPECT_EQ(selected_pages_.back(), nullptr);
  ASSERT_FALSE(selected_.empty());
  EXPECT_EQ(selected_.back(), RootUID());

  // The deleted page's material picker left the material's sets.
  material->SetName("Still Here");
  material->name_changed_.Invoke("Still Here");
  scene().GetAssetManager().UnloadMaterial("Still Here");
  QApplication::processEvents();
}

TEST_F(HierarchyViewTest, ItemTextRenamesAndIdenticalTextChangesNothing) {
  ValueRecorder<std::string> names;
  a_->name_changed_.Add(&names, &ValueRecorder<std::string>::On);
  Item(a_)->setText(0, "Apple");
  EXPECT_EQ(a_->GetName(), "Apple");
  EXPECT_EQ(Item(a_)->GetNameEdit()->text(), "Apple");
  EXPECT_EQ(Item(a_)->GetName(), "Apple");
  EXPECT_EQ(names.Count(), 1u);

  Item(a_)->setText(0, "Apple");
  emit view_.itemChanged(Item(a_), 0);  // an edit that ends on the same text
  EXPECT_EQ(names.Count(), 1u);

  // Typing in the page's name field renames too, and the tree follows.
  Item(a_)->GetNameEdit()->end(false);
  QTest::keyClicks(Item(a_)->GetNameEdit(), "s");
  EXPECT_EQ(a_->GetName(), "Apples");
  EXPECT_EQ(Item(a_)->text(0), "Apples");
  a_->name_changed_.Remove(&names, &ValueRecorder<std::string>::On);
}

TEST_F(HierarchyViewTest, DroppingOnAnItemMakesItTheParent) {
  Select(a_);
  ClearRecords();
  DropSelectionAt(RectOf(b_).center());
  EXPECT_EQ(a_->GetParent(), b_);
  EXPECT_EQ(Item(a_)->parent(), Item(b_));
  EXPECT_EQ(Item(b_)->indexOfChild(Item(a_)), Item(b_)->childCount() - 1);
  EXPECT_EQ(reparents_, std::vector<uint64_t>{a_->GetUID()});
  EXPECT_GE(redraws_, 1);
}

TEST_F(HierarchyViewTest, DroppingOnEmptySpaceMakesATopLevelItemAtTheEnd) {
  Select(b1_);
  DropSelectionAt(QPoint(10, view_.viewport()->height() - 5));
  EXPECT_EQ(b1_->GetParent(), scene().GetSceneRoot());
  EXPECT_EQ(Item(b1_)->parent(), nullptr);
  EXPECT_EQ(view_.indexOfTopLevelItem(Item(b1_)), view_.topLevelItemCount() - 1);
}

// Below B1 the row below is C (top-level): the request names the root. Above C, the row above
// is B's expanded child B1: the parent comes from that row, so A goes under B.
TEST_F(HierarchyViewTest, DropsBetweenRowsTakeTheParentOfTheNeighbouringRow) {
  std::vector<uint64_t> parents;
  QObject::connect(&view_, &HierarchyView::ObjectParentChanged,
                   [&parents](uint64_t, uint64_t parent) { parents.push_back(parent); });
  Select(a_);
  DropSelectionAt(QPoint(RectOf(b1_).center().x(), RectOf(b1_).bottom() - 1));
  EXPECT_EQ(parents, std::vector<uint64_t>{RootUID()});
  EXPECT_EQ(a_->GetParent(), scene().GetSceneRoot());

  Select(a_);
  DropSelectionAt(QPoint(RectOf(c_).center().x(), RectOf(c_).top() + 1));
  EXPECT_EQ(a_->GetParent(), b_);
  EXPECT_EQ(Item(a_)->parent(), Item(b_));
}

// The dragged object stays the selection wherever it lands, refused drops included: the row that
// takes its old place must not become the target of the next Delete or typed value.
TEST_F(HierarchyViewTest, DraggedObjectStaysSelectedAndShown) {
  struct Case {
    const char* name;
    SceneObject* dragged;
    SceneObject* onto;  // null: empty space
  };
  const Case cases[] = {
      {"onto an item", a_, c_},
      {"onto empty space", b1_, nullptr},
      {"onto its own child", b_, b1_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* dragged = c.dragged;
    view_.SelectObject(*dragged);
    ASSERT_EQ(inspector_.currentWidget(), Item(dragged)->GetWidget());
    ClearRecords();
    DropSelectionAt(c.onto != nullptr ? RectOf(c.onto).center()
                                      : QPoint(10, view_.viewport()->height() - 5));
    QApplication::processEvents();
    EXPECT_EQ(view_.GetSelectedSceneObject(), dragged);
    EXPECT_EQ(view_.selectedItems().size(), 1);
    EXPECT_EQ(inspector_.currentWidget(), Item(dragged)->GetWidget());
    if (!selected_.empty()) {
      EXPECT_EQ(selected_.back(), dragged->GetUID());
    }
    view_.expandAll();
  }
  // Delete acts on the dragged object.
  view_.SelectObject(*a_);
  DropSelectionAt(RectOf(b_).center());
  const uint64_t a_id = a_->GetUID();
  view_.GetDeleteAction()->trigger();
  EXPECT_EQ(scene().FindSceneObject(a_id), nullptr);
  EXPECT_NE(Item(c_), nullptr);
  EXPECT_NE(scene().FindSceneObject(c_->GetUID()), nullptr);
}

TEST_F(HierarchyViewTest, CopyDropsAndCyclicDropsLeaveTheTreeAsTheSceneHasIt) {
  Select(a_);
  ClearRecords();
  DropSelectionAt(RectOf(b_).center(), Qt::CopyAction);
  EXPECT_TRUE(reparents_.empty());
  EXPECT_EQ(a_->GetParent(), scene().GetSceneRoot());
  EXPECT_EQ(redraws_, 0);

  // B onto its own child: the scene refuses, B stays where it was.
  Select(b_);
  DropSelectionAt(RectOf(b1_).center());
  EXPECT_EQ(b_->GetParent(), scene().GetSceneRoot());
  EXPECT_EQ(Item(b_)->parent(), nullptr);
  EXPECT_EQ(Item(b1_)->parent(), Item(b_));
}

TEST_F(HierarchyViewTest, ClickingSelectsAndClickingEmptySpaceClears) {
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, Qt::NoModifier, RectOf(a_).center());
  ASSERT_EQ(view_.GetSelectedSceneObject(), a_);
  EXPECT_EQ(selected_, std::vector<uint64_t>{a_->GetUID()});
  EXPECT_EQ(selected_pages_, std::vector<InspectableItem*>{Item(a_)});
  EXPECT_EQ(inspector_.currentWidget(), Item(a_)->GetWidget());
  EXPECT_EQ(redraws_, 1);

  ClearRecords();
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(10, view_.viewport()->height() - 5));
  EXPECT_EQ(view_.GetSelectedSceneObject(), nullptr);
  EXPECT_EQ(selected_, std::vector<uint64_t>{RootUID()});
  EXPECT_EQ(selected_pages_, std::vector<InspectableItem*>{nullptr});
  EXPECT_EQ(inspector_.currentWidget(), inspector_.GetEmptyPage());
}

// Picking an internal object (a gizmo) ends with the previous selection restored; an unknown
// uid clears the selection.
TEST_F(HierarchyViewTest, SelectingAnInternalObjectRestoresTheSelection) {
  view_.SelectObject(*a_);
  ClearRecords();
  view_.SelectObject(grid_->GetUID());
  EXPECT_EQ(view_.GetSelectedSceneObject(), a_);
  EXPECT_EQ(selected_, (std::vector<uint64_t>{RootUID(), a_->GetUID()}));

  view_.SelectObject(uint64_t{0xFFFFFFFFull});
  EXPECT_EQ(view_.GetSelectedSceneObject(), nullptr);
}

TEST_F(HierarchyViewTest, SelectingANestedObjectExpandsOnlyItsParent) {
  SceneObject* deep = scene().CreateSceneObject("Deep");
  scene().ReparentSceneObject(deep->GetUID(), b1_->GetUID());
  view_.collapseAll();
  view_.SelectObject(*deep);
  EXPECT_EQ(view_.GetSelectedSceneObject(), deep);
  EXPECT_TRUE(Item(b1_)->isExpanded());
  EXPECT_FALSE(Item(b_)->isExpanded());
}

TEST_F(HierarchyViewTest, FocusAndDeleteKeysActOnTheSelection) {
  // Without a window manager the X focus may sit in another test's window;
  // shortcuts follow Qt's own active window, so that is set directly.
  QApplication::setActiveWindow(&view_);
  ASSERT_EQ(QApplication::activeWindow(), &view_);
  view_.SelectObject(*c_);
  QTest::keyClick(&view_, Qt::Key_F);
  EXPECT_EQ(focused_, std::vector<uint64_t>{c_->GetUID()});
  const uint64_t c_uid = c_->GetUID();
  QTest::keyClick(&view_, Qt::Key_Delete);
  EXPECT_EQ(scene().FindSceneObject(c_uid), nullptr);
  EXPECT_EQ(view_.GetItem(c_uid), nullptr);

  // Nothing selected: the actions do nothing.
  focused_.clear();
  view_.GetFocusAction()->trigger();
  EXPECT_TRUE(focused_.empty());
}

TEST_F(HierarchyViewTest, HiddenFlagHidesTheItemButInternalItemsStayHidden) {
  a_->SetHidden(true);
  EXPECT_TRUE(Item(a_)->isHidden());
  a_->SetHidden(false);
  EXPECT_FALSE(Item(a_)->isHidden());
  grid_->SetHidden(true);
  grid_->SetHidden(false);
  EXPECT_TRUE(Item(grid_)->isHidden()) << "editor-only objects are never listed";
}

// Removing or replacing a component drops its box and its share of the property list; its
// widgets, bound to properties that are already destroyed, and its material picker, bound to a
// live material, leave cleanly (ASan).
TEST_F(HierarchyViewTest, RemovedComponentsTakeTheirBoxAndPropertiesAlong) {
  QObjectWidgetItem* item = Item(a_);
  a_->RemoveComponent(ComponentType::MeshRenderer);
  EXPECT_EQ(item->GetComponentBox(ComponentType::MeshRenderer), nullptr);
  EXPECT_EQ(item->GetPropertyList().size(), 9u + 3u);

  a_->AddComponent<Plane>();  // replaces the sphere under the Geometry category
  EXPECT_EQ(item->GetComponentBox(ComponentType::Sphere), nullptr);
  ASSERT_NE(item->GetComponentBox(ComponentType::Plane), nullptr);
  QLayout* page = item->GetWidget()->layout();
  EXPECT_EQ(page->itemAt(page->count() - 2)->widget(),
            item->GetComponentBox(ComponentType::Plane));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the removed boxes

  Material* material = scene().GetAssetManager().GetMaterial("Blinn-Phong Material");
  material->name_changed_.Invoke("Blinn-Phong Material");
  scene().GetAssetManager().UnloadMaterial("Blinn-Phong Material");
  for (Property* property : item->GetPropertyList()) property->SetHidden(true);
}

TEST_F(HierarchyViewTest, DuplicateShowsOnlyTheCopiedComponents) {
  SceneObject* copy = scene().DuplicateSceneObject(a_->GetUID());
  QObjectWidgetItem* item = Item(copy);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(0), "Copy of A");
  // Duplication swaps the new object's default transform for the copy; the swapped-out box is
  // deleted once control returns to the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(item->GetWidget()->findChildren<QComponent*>().size(), 3);
  EXPECT_EQ(item->GetWidget()->layout()->count(), 3 + 3);
  EXPECT_EQ(item->GetPropertyList().size(), 9u + 3u + 1u);
}

// The properties dialog's moves hide single rows at once; closing it re-announces the
// selection so listeners refresh.
TEST_F(HierarchyViewTest, PropertiesDialogHidesRowsAndReannouncesTheSelection) {
  view_.SelectObject(*a_);
  QObjectWidgetItem* item = Item(a_);
  Property* translation_x = item->GetPropertyList()[0];
  auto* edit = item->GetComponentBox(ComponentType::Transform)->findChildren<Vec3Edit*>()[0];
  emit item->GetPropertiesDialog()->PropertyChanged(*translation_x, true);
  EXPECT_TRUE(translation_x->IsHidden());
  EXPECT_TRUE(edit->GetX()->isHidden());
  EXPECT_FALSE(edit->GetY()->isHidden());

  ClearRecords();
  RunOnNextModal([](QDialog& dialog) { dialog.accept(); });
  QTest::mouseClick(item->GetEditButton(), Qt::LeftButton);
  EXPECT_EQ(selected_, std::vector<uint64_t>{a_->GetUID()});
}

// A new scene replaces the old one, which is destroyed before the new one exists, without
// notices: every item lets go untouched and the tree is rebuilt (ASan).
TEST_F(HierarchyViewTest, NextSceneRebuildsTheTreeAfterTheOldSceneIsGone) {
  view_.SelectObject(*a_);
  Scene& next = MakeScene("Second");
  SceneObject* only = next.CreateSphere("Only");
  view_.SetScene(next);
  EXPECT_EQ(view_.headerItem()->text(0), "Second");
  EXPECT_EQ(TopLevelNames(view_), std::vector<std::string>{"Only"});
  EXPECT_EQ(inspector_.count(), 2);
  EXPECT_EQ(inspector_.currentWidget(), inspector_.GetEmptyPage());
  view_.SelectObject(*only);
  EXPECT_EQ(view_.GetSelectedSceneObject(), only);
  next.CreateSceneObject("After");
  EXPECT_EQ(view_.topLevelItemCount(), 2);
}

// The scene may also still be alive when the view lets go of it, released or handed the same
// scene again: nothing of the view is left behind in its sets, and edits on the released pages
// reach nothing (ASan).
TEST_F(HierarchyViewTest, ReleasingALiveSceneLeavesNothingBehind) {
  view_.SelectObject(*a_);
  view_.SetScene(scene());
  EXPECT_EQ(TopLevelNames(view_), (std::vector<std::string>{"A", "B", "C", "Grid"}));
  EXPECT_EQ(a_->name_changed_.Size(), 1u);  // the one new item's

  view_.ReleaseScene();
  EXPECT_EQ(view_.topLevelItemCount(), 0);
  EXPECT_EQ(inspector_.currentWidget(), inspector_.GetEmptyPage());
  for (SceneObject* object : {a_, b_, b1_, c_, grid_}) {
    EXPECT_TRUE(object->name_changed_.Empty()) << object->GetName();
    EXPECT_TRUE(object->parent_changed_.Empty()) << object->GetName();
  }
  EXPECT_TRUE(scene().object_created_.Empty());
  scene().SetName("After");
  scene().CreateSphere("New");
  scene().DeleteSceneObject(b_->GetUID());
  EXPECT_EQ(view_.topLevelItemCount(), 0);
}

// The main window destroys its panels before its scene: a view destroyed while the scene lives
// leaves every set it or its pages joined, so later notices reach nothing destroyed (ASan).
TEST_F(HierarchyViewTest, ViewDestroyedBeforeItsSceneLeavesEverySet) {
  auto early = std::make_unique<HierarchyView>();
  early->SetScene(scene());
  early->SelectObject(*a_);
  early.reset();

  scene().SetName("After");
  a_->SetName("A after");
  a_->SetEnabled(false);
  a_->SetHidden(true);
  auto* translation = static_cast<Vec3Property*>(a_->GetTransform()->GetProperties()[0]);
  translation->Set(glm::vec3(1.0f, 2.0f, 3.0f));
  translation->GetPropertyX()->SetHidden(true);
  Material* material = scene().GetAssetManager().GetMaterial("Blinn-Phong Material");
  material->name_changed_.Invoke("Blinn-Phong Material");
  scene().ReparentSceneObject(c_->GetUID(), b_->GetUID());
  scene().CreateSphere("New");
  scene().DeleteSceneObject(b_->GetUID());
  scene().GetAssetManager().UnloadMaterial("Blinn-Phong Material");
  EXPECT_EQ(view_.GetItem(a_->GetUID())->text(0), "A after") << "the fixture's view still follows";
}
