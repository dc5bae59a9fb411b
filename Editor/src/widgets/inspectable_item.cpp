#include "widgets/inspectable_item.h"

#include <QVBoxLayout>
#include <QWidget>

#include "widgets/inspectable_widget.h"

InspectableItem::InspectableItem() : page_(new QWidget()), layout_(new QVBoxLayout()) {
  page_->setLayout(layout_);
}

InspectableItem::~InspectableItem() {
  // The widgets' destructors run now, while this item (the receiver of their redraw and picker
  // requests) still exists.
  delete page_.data();
}

QWidget* InspectableItem::GetWidget() const { return page_.data(); }

void InspectableItem::OnRedrawRequested() {
  if (redraw_suppressed_) return;
  redraw_.Invoke();
}

void InspectableItem::OnAssetPickerRequested(AssetType type, AssetPicker& picker) {
  asset_picker_requested_.Invoke(type, picker);
}

void InspectableItem::ReleaseEngine() { InspectableWidget::ReleaseAllInTree(page_.data()); }
