#pragma once

#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "callback_set.h"

#include "resource/asset.h"
#include "widgets/inspectable_item.h"

class AssetPicker;
class QAction;
class QDropEvent;
class QMenu;
class QMouseEvent;
class QObjectWidgetItem;
class Scene;
class SceneObject;

// The scene tree panel: one item per scene object under the scene's name, kept in step with the
// scene through its callback sets, and the Qt signals through which selection, renaming by item
// text, re-parenting by drag and drop, Focus, Duplicate and Delete reach the main window.
//
// The root has no item; its children are the top-level items. Items of internal and hidden
// objects exist but are hidden. The item of a deleted object is destroyed during the scene's
// deletion notice (its uid then maps to null).
//
// Scene lifetime: the scene given to SetScene is followed until ReleaseScene (which the next
// SetScene runs first). The view, its items and their pages follow the scene through scoped
// connections, so the previous scene may still be alive or already destroyed when it is
// released, and the view may be destroyed before or after its scene.
class HierarchyView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit HierarchyView(QWidget* parent = nullptr);
  ~HierarchyView() override;

  // Releases the previous scene, then builds the tree for `scene`.
  void SetScene(Scene& scene);
  // Lets go of the current scene, alive or already destroyed: the tree is emptied and nothing
  // of the scene is touched any more.
  void ReleaseScene();

  // The object of the selected item, or null.
  SceneObject* GetSelectedSceneObject() const;
  void SelectObject(const SceneObject& object);
  // The item of an object, null when it has none (the root, a deleted object).
  QObjectWidgetItem* GetItem(uint64_t object_id) const;

  QMenu* GetContextMenu() const { return context_menu_; }
  QAction* GetFocusAction() const { return focus_action_; }
  QAction* GetDuplicateAction() const { return duplicate_action_; }
  QAction* GetDeleteAction() const { return delete_action_; }

  // Engine callbacks.
  void OnSceneNameChanged(std::string name);
  void OnObjectCreated(SceneObject& object);
  void OnObjectDeleted(SceneObject& object);
  void OnObjectHideToggled(SceneObject& object);
  void OnObjectParentChanged(SceneObject& scene_object, SceneObject& parent_object);
  void OnObjectPropertiesChanged();

 signals:
  void InspectableSelected(InspectableItem* object_widget);
  void InspectableAdded(InspectableItem& object_widget);
  void InspectableRemoved(InspectableItem& object_widget);
  void ObjectSelected(uint64_t object_id);
  void ObjectParentChanged(uint64_t object_id, uint64_t parent_id);
  void ObjectDuplicated(uint64_t object_id);
  void ObjectDeleted(uint64_t object_id);
  void ObjectFocused(uint64_t object_id);
  void RedrawRequested();
  void AssetPickerRequested(AssetType type, AssetPicker& picker);

 public slots:
  void SelectObject(uint64_t object_id);
  void OnChanged();

 protected:
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void BuildSubtree(SceneObject& object, QObjectWidgetItem* parent);
  // The items of the object and its descendants, not yet in the tree.
  QObjectWidgetItem* CreateWidgetItem(SceneObject& object);
  // Hides the item and its descendants as their objects are, suppresses the redraws of internal
  // ones and announces each, in tree order.
  void ShowAsInScene(QObjectWidgetItem& item);
  QObjectWidgetItem* GetSelectedItem() const;
  // Where a drop at `pos` lands, as the view's drop indicator computes it while dragging.
  DropIndicatorPosition DropIndicatorAt(const QPoint& pos) const;
  // Puts the item under the item of its object's actual parent, if it is elsewhere.
  void PlaceAsInScene(QObjectWidgetItem* item);
  // Detaches the item from its parent item or from the top level.
  void TakeOut(QTreeWidgetItem* item);
  void OnItemChanged(QTreeWidgetItem* item, int column);

  QMenu* context_menu_;
  Scene* scene_ = nullptr;  // not owned; the scene followed, null when none
  SceneObject* root_ = nullptr;
  std::unordered_map<uint64_t, QObjectWidgetItem*> items_;
  std::vector<ScopedConnection> scene_connections_;
  QAction* focus_action_;
  QAction* duplicate_action_;
  QAction* delete_action_;
  bool dropping_ = false;  // inside dropEvent: selection changes are announced at its end
};
