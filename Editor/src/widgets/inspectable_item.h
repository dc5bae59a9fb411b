#pragma once

#include <QPointer>

#include <string>

#include "callback_set.h"
#include "resource/asset.h"

class AssetPicker;
class QVBoxLayout;
class QWidget;

// Mix-in of every entry that owns an inspector page (a hierarchy item, an asset item): the page
// with its vertical layout, and the callback sets through which the page's widgets reach the
// owning panel (redraw requests, asset-picker requests).
//
// An item may fill its page the first time the page is asked for (GetWidget) rather than up
// front: it is then built with the FillLater constructor and builds its rows in FillPage. The
// page itself exists from the start either way, so the inspector can hold it; until it is filled
// it is empty and has no layout.
//
// Ownership: the page is created without parent and handed to the inspector, whose stack adopts
// it. The item's destructor deletes the page wherever it is (a stack drops a deleted page by
// itself); its widgets then take their entries out of every engine set they recorded. An item
// whose engine objects are already destroyed without notice (a whole scene gone) must call
// ForgetEngine() before it is destroyed, so that nothing touches their sets.
class InspectableItem {
 public:
  InspectableItem();
  virtual ~InspectableItem();

  InspectableItem(const InspectableItem&) = delete;
  InspectableItem& operator=(const InspectableItem&) = delete;

  // The page the inspector shows for this item, filled (null only once the page was deleted
  // elsewhere).
  virtual QWidget* GetWidget() const;
  // The page as it stands, filled or not: what a stack of pages holds before it shows one.
  QWidget* GetPage() const { return page_.data(); }
  bool IsPageFilled() const { return layout_ != nullptr; }
  // A copy of the item's cached name.
  virtual std::string GetName() const = 0;

  // Fires the redraw set unless redraws are suppressed. Property widgets add it to their own
  // redraw set.
  void OnRedrawRequested();
  // Fires the asset-picker set; asset pickers add it to their picker-request set.
  void OnAssetPickerRequested(AssetType type, AssetPicker& picker);

  bool IsRedrawSuppressed() const { return redraw_suppressed_; }
  // Set for items of internal objects (grid, gizmos); nothing clears it in the editor.
  void SetRedrawSuppressed(bool suppressed) { redraw_suppressed_ = suppressed; }

  // Every engine object the page's widgets follow is gone (or about to go without notice): they
  // drop their subscriptions untouched and their edits reach nothing any more.
  void ForgetEngine();

  // The owning panel adds its RedrawRequested signal here.
  CallbackSet<> redraw_;
  // The owning panel adds its asset-picker handler here.
  CallbackSet<AssetType, AssetPicker&> asset_picker_requested_;

 protected:
  struct FillLater {};
  // The page stays empty until GetWidget is first called; FillPage then fills it.
  explicit InspectableItem(FillLater);
  // Builds the rows of a page filled on first use; the layout is in place already.
  virtual void FillPage() {}

  // The page's layout: rows, group boxes and spacers go here. Null while the page is unfilled.
  QVBoxLayout* GetLayout() const { return layout_; }

 private:
  QPointer<QWidget> page_;
  QVBoxLayout* layout_;  // owned by the page
  bool redraw_suppressed_ = false;
};
