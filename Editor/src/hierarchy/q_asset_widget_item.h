#pragma once

#include <QGroupBox>
#include <QListWidgetItem>
#include <QPointer>

#include <string>

#include "widgets/inspectable_item.h"

class Asset;

// One entry of the asset browser: the asset's name and kind icon in the list, and the inspector
// page that edits the asset's properties.
//
// The page's rows are built the first time the page is asked for (GetWidget), from the asset as
// it is then.
//
// The item follows its asset's renames through the asset's name-changed set. While the asset is
// alive the item holds that one entry and removes it when destroyed; after ForgetAsset (the whole
// scene went without notice) the item touches neither the asset nor any engine object its page
// showed. The page belongs to the item (see InspectableItem) and is deleted with it.
class QAssetWidgetItem : public QListWidgetItem, public InspectableItem {
 public:
  explicit QAssetWidgetItem(Asset& asset);
  ~QAssetWidgetItem() override;

  // The asset shown; null after ForgetAsset.
  Asset* GetAsset() const { return asset_; }
  // The titled box of the property rows (asking fills the page); null once the page was deleted
  // elsewhere.
  QGroupBox* GetGroupBox() const;

  QWidget* GetWidget() const override;
  std::string GetName() const override;

  // Subscribed to the asset's name-changed set: the page title and the list text follow.
  void OnNameChanged(std::string name);

  // The asset and every engine object of the page are gone, or about to go without notice.
  void ForgetAsset();

 protected:
  void FillPage() override;

 private:
  Asset* asset_;                   // not owned
  QPointer<QGroupBox> group_box_;  // owned by the page
};
