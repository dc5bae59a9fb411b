#pragma once

#include <QWidget>

#include <string>

#include "callback_set.h"
#include "resource/asset.h"
#include "widgets/inspectable_widget.h"

class QHBoxLayout;
class QLineEdit;
class QPushButton;

// Editor of a resource property: the name of the referenced asset, read-only, and a "..."
// button that asks the owning panel for an asset picker dialog.
//
// The picker follows the asset it shows: a new name is shown at once, and an unloaded asset
// leaves the field empty. Its entries in the shown asset's sets are recorded with the asset as
// owner, so they are removed when the picker dies or moves to another asset, and dropped
// untouched after Release(asset).
class AssetPicker : public QWidget, public InspectableWidget {
  Q_OBJECT

 public:
  AssetPicker(const std::string& name, AssetType type, QWidget* parent = nullptr);

  AssetType GetAssetType() const { return type_; }
  // The asset shown, null when none (or when it was released or destroyed without notice).
  Asset* GetShownAsset() const;
  QLineEdit* GetNameField() const { return name_field_; }
  QPushButton* GetButton() const { return button_; }

  // OnSetValue for the typed value sets of resource properties (CallbackSet<Mesh*> and so on).
  template <typename T>
  void OnSetResource(T* asset) {
    OnSetValue(asset);
  }

  // Fired with the asset the user picked.
  CallbackSet<Asset*> value_changed_;
  // Fired when the "..." button is clicked; the panel answers with OnAssetPicked.
  CallbackSet<AssetType, AssetPicker&> picker_requested_;

 public slots:
  // The asset chosen in the picker dialog.
  void OnAssetPicked(Asset* asset);
  // Shows a (or nothing for null) and follows it, then fires the redraw set.
  void OnSetValue(Asset* asset);
  void OnAssetNameChanged(std::string name);
  void OnAssetDeleted();

 private:
  // Leaves the shown asset's sets and shows nothing.
  void StopFollowing();

  QHBoxLayout* layout_;
  QLineEdit* name_field_;
  QPushButton* button_;
  AssetType type_;
  Asset* shown_asset_ = nullptr;  // not owned
};
