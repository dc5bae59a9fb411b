/*
 * Builds one asset-browser entry and its inspector page, and keeps both in step with the asset.
 * The constructor sets the entry's text, kind icon and editable flag and subscribes to the asset's
 * renames. The page is filled on first request with a titled box of the asset's property rows,
 * followed by a stretching spacer. OnNameChanged updates the list text and, once the page exists,
 * its title. ForgetAsset clears the asset pointer, so later fills and the destructor leave the
 * asset alone.
 */
#include "hierarchy/q_asset_widget_item.h"

#include "hierarchy/asset_browser.h"
#include "resource/asset.h"
#include "widgets/inspector.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QString>
#include <QVBoxLayout>

QAssetWidgetItem::QAssetWidgetItem(Asset& asset)
    : QListWidgetItem(), InspectableItem(FillLater{}), asset_(&asset) {
  const QString name = QString::fromStdString(asset.GetName());
  setText(name);
  setIcon(AssetBrowser::GetIcon(asset.GetType()));
  setFlags(flags() | Qt::ItemIsEditable);
  asset.name_changed_.Add(this, &QAssetWidgetItem::OnNameChanged);
}

void QAssetWidgetItem::FillPage() {
  group_box_ = new QGroupBox();
  group_box_->setTitle(text());
  auto* form = new QFormLayout();
  group_box_->setLayout(form);
  GetLayout()->addWidget(group_box_);
  // A forgotten asset is gone: its page keeps the title only.
  if (asset_ != nullptr)
    for (Property* property : asset_->GetProperties()) Inspector::AddProperty(*form, property, *this);

  // Keeps the rows at the top of the page.
  auto* spacer = new QGroupBox();
  spacer->setFlat(true);
  auto* spacer_layout = new QVBoxLayout();
  spacer_layout->addStretch();
  spacer->setLayout(spacer_layout);
  GetLayout()->addWidget(spacer);
}

QGroupBox* QAssetWidgetItem::GetGroupBox() const {
  // GetWidget is called only to fill the page if needed, so group_box_ is set before it is read.
  GetWidget();
  return group_box_;
}

QAssetWidgetItem::~QAssetWidgetItem() {
  // After ForgetAsset the pointer is null and the name-changed set is left untouched.
  if (asset_ != nullptr) asset_->name_changed_.Remove(this, &QAssetWidgetItem::OnNameChanged);
}

QWidget* QAssetWidgetItem::GetWidget() const { return InspectableItem::GetWidget(); }

std::string QAssetWidgetItem::GetName() const { return text().toStdString(); }

void QAssetWidgetItem::OnNameChanged(std::string name) {
  const QString text = QString::fromStdString(name);
  // group_box_ is null until the page is filled; FillPage then takes the title from the current
  // text.
  if (group_box_ != nullptr) group_box_->setTitle(text);
  setText(text);
}

void QAssetWidgetItem::ForgetAsset() {
  asset_ = nullptr;
  ForgetEngine();
}
