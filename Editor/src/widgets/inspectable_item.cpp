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

InspectableItem::InspectableItem(FillLater) : page_(new QWidget()), layout_(nullptr) {}

QWidget* InspectableItem::GetWidget() const {
  if (layout_ == nullptr && page_ != nullptr) {
    // Filling is invisible to the item's users: the page looks as if it had always been built.
    auto* self = const_cast<InspectableItem*>(this);
    self->layout_ = new QVBoxLayout();
    self->page_->setLayout(self->layout_);
    self->FillPage();
  }
  return page_.data();
}

void InspectableItem::OnRedrawRequested() {
  if (redraw_suppressed_) return;
  redraw_.Invoke();
}

void InspectableItem::OnAssetPickerRequested(AssetType type, AssetPicker& picker) {
  asset_picker_requested_.Invoke(type, picker);
}

void InspectableItem::ForgetEngine() { InspectableWidget::ForgetAllInTree(page_.data()); }
