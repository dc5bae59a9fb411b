/*
 * Shows the name of the asset behind a resource property in a read-only field, and follows that
 * asset. OnSetValue subscribes to the asset's name and delete sets, and StopFollowing leaves them.
 * Every change of the shown name fires the redraw set. The "..." button hands the type and the
 * picker to picker_requested_, and whoever answers calls OnAssetPicked, which forwards the choice
 * through value_changed_ without showing it here.
 */
#include "widgets/asset_picker.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

AssetPicker::AssetPicker(const std::string& name, AssetType type, QWidget* parent)
    : QWidget(parent),
      layout_(new QHBoxLayout(this)),
      name_field_(new QLineEdit(QString::fromStdString(name))),
      button_(new QPushButton("...")),
      type_(type) {
  layout_->setContentsMargins(0, 0, 0, 0);
  name_field_->setDisabled(true);
  button_->setMaximumWidth(25);
  layout_->addWidget(name_field_);
  layout_->addWidget(button_);
  connect(button_, &QPushButton::clicked, this, [this] { picker_requested_.Invoke(type_, *this); });
}

Asset* AssetPicker::GetShownAsset() const {
  // A released asset, or one destroyed without notice, may be gone: only one still connected
  // is trusted.
  return shown_asset_ != nullptr && IsBoundTo(shown_asset_) ? shown_asset_ : nullptr;
}

void AssetPicker::OnAssetPicked(Asset* asset) { value_changed_.Invoke(asset); }

void AssetPicker::StopFollowing() {
  // The asset is unsubscribed only if the binding still holds; a released asset is only forgotten.
  if (Asset* asset = GetShownAsset()) {
    Unsubscribe(asset->name_changed_, this, &AssetPicker::OnAssetNameChanged);
    Unsubscribe(asset->deleted_, this, &AssetPicker::OnAssetDeleted);
  }
  shown_asset_ = nullptr;
}

void AssetPicker::OnSetValue(Asset* asset) {
  // The old asset is left before the new one is stored, so setting the same asset again
  // re-subscribes it once and never twice.
  StopFollowing();
  shown_asset_ = asset;
  if (asset != nullptr) {
    Subscribe(asset, asset->name_changed_, this, &AssetPicker::OnAssetNameChanged);
    Subscribe(asset, asset->deleted_, this, &AssetPicker::OnAssetDeleted);
    name_field_->setText(QString::fromStdString(asset->GetName()));
  } else {
    name_field_->setText(QString());
  }
  redraw_.Invoke();
}

void AssetPicker::OnAssetNameChanged(std::string name) {
  name_field_->setText(QString::fromStdString(name));
  redraw_.Invoke();
}

void AssetPicker::OnAssetDeleted() {
  StopFollowing();
  name_field_->setText(QString());
  redraw_.Invoke();
}
