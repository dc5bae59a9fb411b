#pragma once

#include <QIcon>
#include <QListWidget>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "callback_set.h"

#include "resource/asset.h"

class AssetManager;
class AssetPicker;
class AssetPickerDialog;
class InspectableItem;
class QAssetWidgetItem;
class QKeyEvent;
class Scene;

// The panel listing the current scene's textures, materials, meshes and shader programs: rename
// in place, unload with the delete key, and the "Select Asset" dialog behind every asset picker.
//
// Subscriptions: the browser holds scoped connections to the current manager's asset-created and
// asset-deleted sets, and its items hold theirs to their assets, so the browser and its items may
// go before or after the scene, and SetScene works whether the previous scene is still alive or
// already destroyed.
class AssetBrowser : public QListWidget {
  Q_OBJECT

 public:
  explicit AssetBrowser(QWidget* parent = nullptr);
  ~AssetBrowser() override;

  // Replaces the list by the listed assets of the scene: textures, materials, meshes, shader
  // programs, each kind in the manager's order; the previous scene is released first.
  void SetScene(Scene& scene);
  // Lets go of the current scene, alive or already destroyed: drops every item and the
  // manager's connections.
  void ReleaseScene();

  static QIcon GetIcon(AssetType type);

  // Lists the asset at the end and announces its page; null (nothing listed) for a hidden asset.
  QAssetWidgetItem* CreateWidgetItem(Asset& asset);

  // The item of an asset uid, null when the asset is not listed.
  QAssetWidgetItem* FindItem(uint64_t asset_id) const;
  AssetPickerDialog& GetPickerDialog() const { return *picker_dialog_; }

 signals:
  void InspectableSelected(InspectableItem* object_widget);
  void InspectableAdded(InspectableItem& object_widget);
  void InspectableRemoved(InspectableItem& object_widget);
  void RedrawRequested();

 public slots:
  void OnChanged();
  void OnItemRenamed(QListWidgetItem* item);
  void OnAssetCreated(Asset& asset);
  void OnAssetDeleted(uint64_t asset_id);
  void OnAssetPicker(AssetType type, AssetPicker& requester);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Takes every item out and deletes it.
  void RemoveAllItems();
  // Whether another asset of the same kind (or the kind's default) already has `name`.
  bool IsNameTaken(const Asset& asset, const std::string& name) const;
  void Unload(const Asset& asset);

  std::unordered_map<uint64_t, QAssetWidgetItem*> items_;  // items owned by the list
  AssetManager* asset_manager_ = nullptr;                  // not owned
  std::vector<ScopedConnection> manager_connections_;
  std::unique_ptr<AssetPickerDialog> picker_dialog_;
};
