#include "hierarchy/asset_browser.h"

#include "hierarchy/q_asset_widget_item.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/shader_program.h"
#include "resource/texture.h"
#include "scene/scene.h"
#include "widgets/asset_picker.h"
#include "widgets/asset_picker_dialog.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QSignalBlocker>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

namespace {

// Whether an asset among `assets`, other than `self`, is named `name` (byte-wise).
template <typename T>
bool AnyOtherNamed(const std::vector<T*>& assets, const Asset& self, const std::string& name) {
  for (const T* asset : assets)
    if (asset != &self && asset->GetName() == name) return true;
  return false;
}

}  // namespace

AssetBrowser::AssetBrowser(QWidget* parent)
    : QListWidget(parent), picker_dialog_(std::make_unique<AssetPickerDialog>()) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(this, &QListWidget::itemSelectionChanged, this, &AssetBrowser::OnChanged);
  connect(this, &QListWidget::itemChanged, this, &AssetBrowser::OnItemRenamed);
}

AssetBrowser::~AssetBrowser() {
  // The connections, the browser's and its items', leave whatever sets still exist.
  items_.clear();
  QSignalBlocker blocker(this);
  clear();
}

void AssetBrowser::RemoveAllItems() {
  const bool had_selection = !selectedItems().isEmpty();
  for (auto& entry : items_) entry.second->ReleaseAsset();
  items_.clear();
  {
    QSignalBlocker blocker(this);
    clear();
  }
  if (had_selection) emit InspectableSelected(nullptr);
}

void AssetBrowser::SetScene(Scene& scene) {
  ReleaseScene();
  AssetManager& manager = scene.GetAssetManager();
  for (Texture* texture : manager.GetTextures()) CreateWidgetItem(*texture);
  for (Material* material : manager.GetMaterials()) CreateWidgetItem(*material);
  for (Mesh* mesh : manager.GetMeshes()) CreateWidgetItem(*mesh);
  for (ShaderProgram* program : manager.GetShaderPrograms()) CreateWidgetItem(*program);
  asset_manager_ = &manager;
  manager_connections_.push_back(manager.asset_created_.Connect(this, &AssetBrowser::OnAssetCreated));
  manager_connections_.push_back(manager.asset_deleted_.Connect(this, &AssetBrowser::OnAssetDeleted));
}

void AssetBrowser::ReleaseScene() {
  manager_connections_.clear();
  asset_manager_ = nullptr;
  RemoveAllItems();
}

QIcon AssetBrowser::GetIcon(AssetType type) {
  // The icons live in the static editor library; naming the registration keeps them linked.
  static const bool registered = [] {
    Q_INIT_RESOURCE(asset_icons);
    return true;
  }();
  (void)registered;
  // Made once: an icon made from a file reads that file's header, and every listed asset has one.
  static const QIcon texture(QStringLiteral(":/images/icons/texture.png"));
  static const QIcon mesh(QStringLiteral(":/images/icons/mesh.png"));
  static const QIcon material(QStringLiteral(":/images/icons/material.png"));
  static const QIcon shader(QStringLiteral(":/images/icons/shader.png"));
  static const QIcon unknown(QStringLiteral(":/images/icons/unknown.png"));
  switch (type) {
    case AssetType::Texture: return texture;
    case AssetType::Mesh: return mesh;
    case AssetType::Material: return material;
    case AssetType::ShaderProgram: return shader;
  }
  return unknown;
}

QAssetWidgetItem* AssetBrowser::CreateWidgetItem(Asset& asset) {
  if (asset.IsHidden()) return nullptr;
  // One item per asset: a second request for a listed asset answers the item it has.
  if (QAssetWidgetItem* listed = FindItem(asset.GetUID())) return listed;
  auto* item = new QAssetWidgetItem(asset);
  item->redraw_.Add(this, &AssetBrowser::RedrawRequested);
  item->asset_picker_requested_.Add(this, &AssetBrowser::OnAssetPicker);
  items_[asset.GetUID()] = item;
  addItem(item);
  emit InspectableAdded(*item);
  return item;
}

QAssetWidgetItem* AssetBrowser::FindItem(uint64_t asset_id) const {
  auto it = items_.find(asset_id);
  return it == items_.end() ? nullptr : it->second;
}

void AssetBrowser::OnChanged() {
  const QList<QListWidgetItem*> selection = selectedItems();
  InspectableItem* inspectable = nullptr;
  if (!selection.isEmpty()) inspectable = dynamic_cast<QAssetWidgetItem*>(selection.first());
  emit InspectableSelected(inspectable);
}

bool AssetBrowser::IsNameTaken(const Asset& asset, const std::string& name) const {
  if (asset_manager_ == nullptr) return false;
  const AssetManager& manager = *asset_manager_;
  // A default keeps its name to itself: look-ups by that name always answer the default, so an
  // asset filed under it could never be found again (and would not load back from a file).
  switch (asset.GetType()) {
    case AssetType::Texture:
      return name == manager.GetDefaultTexture()->GetName() ||
             AnyOtherNamed(manager.GetTextures(), asset, name);
    case AssetType::Mesh:
      return AnyOtherNamed(manager.GetMeshes(), asset, name);
    case AssetType::Material:
      return name == manager.GetDefaultMaterial()->GetName() ||
             AnyOtherNamed(manager.GetMaterials(), asset, name);
    case AssetType::ShaderProgram:
      return name == manager.GetDefaultShaderProgram()->GetName() ||
             AnyOtherNamed(manager.GetShaderPrograms(), asset, name);
  }
  return false;
}

void AssetBrowser::OnItemRenamed(QListWidgetItem* item) {
  auto* asset_item = dynamic_cast<QAssetWidgetItem*>(item);
  if (asset_item == nullptr || asset_item->GetAsset() == nullptr) return;
  Asset& asset = *asset_item->GetAsset();
  const std::string name = item->text().toStdString();
  // Any data change of the item lands here; only a new text is a rename.
  if (name == asset.GetName()) return;
  if (IsNameTaken(asset, name)) {
    // Emits itemChanged once more, which then finds the asset's own name.
    item->setText(QString::fromStdString(asset.GetName()));
    return;
  }
  asset.SetName(name);
  asset.name_changed_.Invoke(name);
}

void AssetBrowser::OnAssetCreated(Asset& asset) { CreateWidgetItem(asset); }

void AssetBrowser::OnAssetDeleted(uint64_t asset_id) {
  auto it = items_.find(asset_id);
  if (it == items_.end()) return;
  QAssetWidgetItem* item = it->second;
  items_.erase(it);
  const bool was_selected = item->isSelected();
  {
    QSignalBlocker blocker(this);
    delete takeItem(row(item));
  }
  // The inspector must not go on showing the page that went with the item.
  if (was_selected) OnChanged();
}

void AssetBrowser::Unload(const Asset& asset) {
  if (asset_manager_ == nullptr) return;
  // A copy: the name lives in the asset, which the unload destroys.
  const std::string name = asset.GetName();
  switch (asset.GetType()) {
    case AssetType::Texture: asset_manager_->UnloadTexture(name); break;
    case AssetType::Mesh: asset_manager_->UnloadMesh(name); break;
    case AssetType::Material: asset_manager_->UnloadMaterial(name); break;
    case AssetType::ShaderProgram: asset_manager_->UnloadShaderProgram(name); break;
  }
}

void AssetBrowser::keyPressEvent(QKeyEvent* event) {
  // The list's own key handling (moving, type-ahead, the rename key) is never run.
  event->accept();
  if (event->key() != Qt::Key_Delete) return;
  // Uids, not items: an unload may take more than its own item away.
  std::vector<uint64_t> selected;
  for (QListWidgetItem* item : selectedItems()) {
    auto* asset_item = dynamic_cast<QAssetWidgetItem*>(item);
    if (asset_item == nullptr || asset_item->GetAsset() == nullptr) break;
    selected.push_back(asset_item->GetAsset()->GetUID());
  }
  for (uint64_t uid : selected)
    if (QAssetWidgetItem* item = FindItem(uid)) Unload(*item->GetAsset());
}

void AssetBrowser::OnAssetPicker(AssetType type, AssetPicker& requester) {
  QPointer<AssetPicker> guard(&requester);
  QListWidget* list = picker_dialog_->GetList();
  list->clear();
  // Offered in the browser's own order; hidden assets are never listed, so never offered.
  for (int i = 0; i < count(); ++i) {
    auto* asset_item = dynamic_cast<QAssetWidgetItem*>(item(i));
    if (asset_item == nullptr || asset_item->GetAsset() == nullptr) continue;
    const Asset& asset = *asset_item->GetAsset();
    if (asset.GetType() != type) continue;
    auto* entry = new QListWidgetItem(GetIcon(type), QString::fromStdString(asset.GetName()));
    entry->setData(Qt::UserRole, QVariant::fromValue<quint64>(asset.GetUID()));
    list->addItem(entry);
  }
  if (picker_dialog_->exec() != QDialog::Accepted) return;
  QListWidgetItem* picked = picker_dialog_->GetPickedItem();
  if (picked == nullptr || guard.isNull()) return;
  QAssetWidgetItem* chosen = FindItem(picked->data(Qt::UserRole).toULongLong());
  if (chosen != nullptr && chosen->GetAsset() != nullptr) guard->OnAssetPicked(chosen->GetAsset());
}
