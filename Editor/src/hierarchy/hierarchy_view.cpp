#include "hierarchy/hierarchy_view.h"

#include <QAction>
#include <QDropEvent>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QMouseEvent>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cassert>
#include <vector>

#include "hierarchy/q_object_widget_item.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "widgets/inspectable_item.h"

HierarchyView::HierarchyView(QWidget* parent)
    : QTreeWidget(parent),
      context_menu_(new QMenu(tr("Context Menu"), this)),
      focus_action_(new QAction(tr("Focus"), this)),
      duplicate_action_(new QAction(tr("Duplicate"), this)),
      delete_action_(new QAction(tr("Delete"), this)) {
  setColumnCount(1);
  setAcceptDrops(true);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  setContextMenuPolicy(Qt::CustomContextMenu);

  focus_action_->setShortcut(QKeySequence(Qt::Key_F));
  focus_action_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(focus_action_, &QAction::triggered, this, [this] {
    if (QObjectWidgetItem* item = GetSelectedItem()) emit ObjectFocused(item->GetUID());
  });
  connect(duplicate_action_, &QAction::triggered, this, [this] {
    if (QObjectWidgetItem* item = GetSelectedItem()) emit ObjectDuplicated(item->GetUID());
  });
  delete_action_->setShortcut(QKeySequence::Delete);
  delete_action_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(delete_action_, &QAction::triggered, this, [this] {
    if (QObjectWidgetItem* item = GetSelectedItem()) emit ObjectDeleted(item->GetUID());
  });
  context_menu_->addAction(focus_action_);
  context_menu_->addAction(duplicate_action_);
  context_menu_->addAction(delete_action_);
  addAction(focus_action_);
  addAction(delete_action_);

  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (!selectedItems().isEmpty()) context_menu_->exec(viewport()->mapToGlobal(pos));
  });
  connect(this, &QTreeWidget::itemSelectionChanged, this, &HierarchyView::OnChanged);
  connect(this, &QTreeWidget::itemChanged, this, &HierarchyView::OnItemChanged);
}

HierarchyView::~HierarchyView() {
  // The deletion of the selection must not reach this half-destroyed view.
  QObject::disconnect(this, nullptr, this, nullptr);
  // The connections of the view, its items and their pages leave whatever sets still exist.
  clear();
}

void HierarchyView::ReleaseScene() {
  scene_connections_.clear();
  for (auto& entry : items_)
    if (entry.second != nullptr) entry.second->ReleaseObject();
  // The old root is let go too: clearing the selection announces no object.
  scene_ = nullptr;
  root_ = nullptr;
  clear();
  items_.clear();
}

void HierarchyView::SetScene(Scene& scene) {
  ReleaseScene();

  scene_ = &scene;
  OnSceneNameChanged(scene.GetName());
  root_ = scene.GetSceneRoot();
  for (SceneObject* child : root_->GetChildren()) BuildSubtree(*child, nullptr);

  scene_connections_.push_back(scene.name_changed_.Connect(this, &HierarchyView::OnSceneNameChanged));
  scene_connections_.push_back(scene.object_created_.Connect(this, &HierarchyView::OnObjectCreated));
  scene_connections_.push_back(scene.object_deleted_.Connect(this, &HierarchyView::OnObjectDeleted));
  scene_connections_.push_back(
      scene.object_hide_toggled_.Connect(this, &HierarchyView::OnObjectHideToggled));
}

SceneObject* HierarchyView::GetSelectedSceneObject() const {
  QObjectWidgetItem* item = GetSelectedItem();
  return item != nullptr ? item->GetSceneObject() : nullptr;
}

void HierarchyView::SelectObject(const SceneObject& object) { SelectObject(object.GetUID()); }

QObjectWidgetItem* HierarchyView::GetItem(uint64_t object_id) const {
  auto it = items_.find(object_id);
  return it != items_.end() ? it->second : nullptr;
}

QObjectWidgetItem* HierarchyView::GetSelectedItem() const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? nullptr : dynamic_cast<QObjectWidgetItem*>(selected.first());
}

void HierarchyView::OnChanged() {
  if (dropping_) return;  // the drop announces its final selection once
  QObjectWidgetItem* item = GetSelectedItem();
  emit InspectableSelected(item);
  if (item != nullptr)
    emit ObjectSelected(item->GetUID());
  else if (root_ != nullptr)
    emit ObjectSelected(root_->GetUID());
  emit RedrawRequested();
}

void HierarchyView::SelectObject(uint64_t object_id) {
  QObjectWidgetItem* previous = GetSelectedItem();
  if (previous != nullptr) previous->setSelected(false);
  setFocus(Qt::OtherFocusReason);

  QObjectWidgetItem* item = GetItem(object_id);
  if (item == nullptr || item->GetSceneObject() == nullptr) return;
  if (!item->GetSceneObject()->IsInternal()) {
    item->setSelected(true);
    if (QTreeWidgetItem* parent = item->parent()) parent->setExpanded(true);
  } else if (previous != nullptr) {
    previous->setSelected(true);
  }
}

void HierarchyView::OnSceneNameChanged(std::string name) {
  setHeaderLabels(QStringList{QString::fromStdString(name)});
}

void HierarchyView::BuildSubtree(SceneObject& object, QObjectWidgetItem* parent) {
  // The subtree's items are put together first and join the tree at once: one insertion in the
  // model for the whole subtree (a view's gizmo is one), rather than one per object.
  QObjectWidgetItem* item = CreateWidgetItem(object);
  if (parent != nullptr)
    parent->addChild(item);
  else
    addTopLevelItem(item);
  // Hidden flags live in the tree: they are set once the items are in it, object by object as
  // they were made, each item announced after its own.
  ShowAsInScene(*item);
}

QObjectWidgetItem* HierarchyView::CreateWidgetItem(SceneObject& object) {
  auto* item = new QObjectWidgetItem(object);
  items_[object.GetUID()] = item;
  item->redraw_.Add(this, &HierarchyView::RedrawRequested);
  item->asset_picker_requested_.Add(this, &HierarchyView::AssetPickerRequested);
  item->parent_changed_.Add(this, &HierarchyView::OnObjectParentChanged);
  item->properties_changed_.Add(this, &HierarchyView::OnObjectPropertiesChanged);
  for (SceneObject* child : object.GetChildren()) item->addChild(CreateWidgetItem(*child));
  return item;
}

void HierarchyView::ShowAsInScene(QObjectWidgetItem& item) {
  SceneObject& object = *item.GetSceneObject();
  item.setHidden(object.IsHidden() || object.IsInternal());
  if (object.IsInternal()) item.SetRedrawSuppressed(true);
  emit InspectableAdded(item);
  for (int i = 0; i < item.childCount(); ++i)
    ShowAsInScene(*static_cast<QObjectWidgetItem*>(item.child(i)));
}

void HierarchyView::OnObjectCreated(SceneObject& object) {
  SceneObject* parent = object.GetParent();
  if (parent == nullptr) return;
  BuildSubtree(object, GetItem(parent->GetUID()));
}

void HierarchyView::TakeOut(QTreeWidgetItem* item) {
  if (QTreeWidgetItem* parent = item->parent())
    parent->removeChild(item);
  else if (item->treeWidget() == this)
    takeTopLevelItem(indexOfTopLevelItem(item));
}

void HierarchyView::OnObjectDeleted(SceneObject& object) {
  auto it = items_.find(object.GetUID());
  if (it == items_.end() || it->second == nullptr) return;
  QObjectWidgetItem* item = it->second;
  it->second = nullptr;

  // Children still here are internal ones the scene keeps; their items survive at the top
  // level until the scene files them under their new parent.
  std::vector<QObjectWidgetItem*> survivors;
  while (item->childCount() > 0) {
    auto* child = static_cast<QObjectWidgetItem*>(item->takeChild(0));
    addTopLevelItem(child);
    survivors.push_back(child);
  }
  for (QObjectWidgetItem* child : survivors)
    if (child->GetSceneObject() != nullptr) OnObjectHideToggled(*child->GetSceneObject());

  // A deleted selection becomes no selection, so nobody keeps showing or using the object.
  if (item->isSelected()) clearSelection();
  // The object and its components still exist: the item and its page leave their sets now.
  delete item;
}

void HierarchyView::OnObjectHideToggled(SceneObject& object) {
  QObjectWidgetItem* item = GetItem(object.GetUID());
  if (item != nullptr) {
    item->setHidden(object.IsHidden() || object.IsInternal());
    if (object.IsInternal()) item->SetRedrawSuppressed(true);
  }
  for (SceneObject* child : object.GetChildren()) OnObjectHideToggled(*child);
}

void HierarchyView::OnObjectParentChanged(SceneObject& scene_object, SceneObject& parent_object) {
  QObjectWidgetItem* item = GetItem(scene_object.GetUID());
  if (item == nullptr) return;
  TakeOut(item);
  if (QObjectWidgetItem* parent = GetItem(parent_object.GetUID()))
    parent->addChild(item);
  else
    addTopLevelItem(item);
  OnObjectHideToggled(scene_object);
}

void HierarchyView::OnObjectPropertiesChanged() {
  if (QObjectWidgetItem* item = GetSelectedItem()) emit ObjectSelected(item->GetUID());
}

void HierarchyView::OnItemChanged(QTreeWidgetItem* tree_item, int column) {
  auto* item = dynamic_cast<QObjectWidgetItem*>(tree_item);
  if (item == nullptr || item->GetSceneObject() == nullptr) return;
  item->GetSceneObject()->SetName(tree_item->text(column).toStdString());
}

QAbstractItemView::DropIndicatorPosition HierarchyView::DropIndicatorAt(const QPoint& pos) const {
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) return OnViewport;
  const QRect rect = visualRect(index);
  DropIndicatorPosition position = OnViewport;
  const int margin = qBound(2, qRound(qreal(rect.height()) / 5.5), 12);
  if (pos.y() - rect.top() < margin)
    position = AboveItem;
  else if (rect.bottom() - pos.y() < margin)
    position = BelowItem;
  else if (rect.contains(pos, true))
    position = OnItem;
  if (position == OnItem && !(model()->flags(index) & Qt::ItemIsDropEnabled))
    position = pos.y() < rect.center().y() ? AboveItem : BelowItem;
  return position;
}

void HierarchyView::PlaceAsInScene(QObjectWidgetItem* item) {
  SceneObject* object = item->GetSceneObject();
  if (object == nullptr || object->GetParent() == nullptr) return;
  QObjectWidgetItem* expected = GetItem(object->GetParent()->GetUID());
  const bool placed = expected != nullptr ? item->parent() == expected
                                          : item->parent() == nullptr && item->treeWidget() == this;
  if (!placed) OnObjectParentChanged(*object, *object->GetParent());
}

void HierarchyView::dropEvent(QDropEvent* event) {
  if (event->dropAction() != Qt::MoveAction) {
    event->ignore();
    return;
  }
  const QList<QTreeWidgetItem*> sources = selectedItems();

  // The position as the drag computed it while moving over the view.
  const QPoint pos = event->posF().toPoint();
  QTreeWidgetItem* hovered = itemAt(pos);
  auto* target = dynamic_cast<QObjectWidgetItem*>(hovered);
  switch (hovered != nullptr ? DropIndicatorAt(pos) : OnViewport) {
    case AboveItem: {
      QTreeWidgetItem* above = itemAbove(hovered);
      target = above != nullptr ? dynamic_cast<QObjectWidgetItem*>(above->parent()) : nullptr;
      break;
    }
    case BelowItem: {
      QTreeWidgetItem* below = itemBelow(hovered);
      target = below != nullptr ? dynamic_cast<QObjectWidgetItem*>(below->parent()) : nullptr;
      break;
    }
    case OnViewport:
      target = nullptr;
      break;
    case OnItem:
      break;
  }

  // Taking the dragged rows out of the tree deselects them, and the selection may pass to the row
  // that takes their place; the dragged objects stay the selection, announced once at the end.
  dropping_ = true;
  QTreeWidget::dropEvent(event);

  const uint64_t parent_id =
      target != nullptr ? target->GetUID() : (root_ != nullptr ? root_->GetUID() : 0);
  std::vector<QObjectWidgetItem*> moved;
  for (QTreeWidgetItem* tree_item : sources) {
    auto* source = dynamic_cast<QObjectWidgetItem*>(tree_item);
    assert(source != nullptr);
    moved.push_back(source);
    emit ObjectParentChanged(source->GetUID(), parent_id);
  }
  // A refused or unchanged parent sends no notice: put such items back where the scene has
  // their objects, whatever the tree's own move did with them.
  for (QObjectWidgetItem* source : moved) {
    if (GetItem(source->GetUID()) == source) PlaceAsInScene(source);
  }
  clearSelection();
  bool current = false;
  for (QObjectWidgetItem* source : moved) {
    if (GetItem(source->GetUID()) != source || source->GetSceneObject() == nullptr) continue;
    if (!current) {
      setCurrentItem(source, 0, QItemSelectionModel::ClearAndSelect);
      current = true;
    }
    source->setSelected(true);
  }
  dropping_ = false;
  OnChanged();
}

void HierarchyView::mousePressEvent(QMouseEvent* event) {
  if (itemAt(event->localPos().toPoint()) == nullptr) clearSelection();
  QTreeWidget::mousePressEvent(event);
}
