/*
 * Keeps each property's non-owning asset reference in step with that asset's life. Set and
 * CopyFrom leave the old asset's deleted_ and replaced_ sets before joining the new asset's sets.
 * The asset manager's notices then clear the reference or redirect it. Each change advances the
 * shared reference_serial_.
 */
#include "properties/resource_property.h"

#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/shader_program.h"
#include "resource/texture.h"

namespace {

// Declared only: the four specializations below give each supported kind its AssetType, so any
// other T fails to link.
template <typename T>
AssetType AssetTypeOf();
template <>
AssetType AssetTypeOf<Texture>() { return AssetType::Texture; }
template <>
AssetType AssetTypeOf<Mesh>() { return AssetType::Mesh; }
template <>
AssetType AssetTypeOf<Material>() { return AssetType::Material; }
template <>
AssetType AssetTypeOf<ShaderProgram>() { return AssetType::ShaderProgram; }

}  // namespace

uint64_t ResourcePropertyBase::reference_serial_ = 0;

template <typename T>
ResourceProperty<T>::ResourceProperty(const std::string& name)
    : ResourcePropertyBase(name), asset_type_(AssetTypeOf<T>()) {}

template <typename T>
ResourceProperty<T>::~ResourceProperty() {
  Unregister();
}

template <typename T>
void ResourceProperty<T>::Set(T* asset) {
  missing_name_.clear();
  // Unregister runs while asset_ still names the old asset, so the removal reaches the old sets;
  // Register, after the assignment, joins the new ones.
  Unregister();
  asset_ = asset;
  ++reference_serial_;
  Register();
  if (IsNotifying()) value_changed_.Invoke(asset_);
}

template <typename T>
void ResourceProperty<T>::Set(Asset* asset) {
  // An asset of another kind casts to null, so the reference is cleared rather than kept.
  Set(dynamic_cast<T*>(asset));
}

template <typename T>
void ResourceProperty<T>::CopyFrom(Property* other) {
  auto* source = dynamic_cast<ResourceProperty<T>*>(other);
  if (source == nullptr) return;
  CopyFlagsFrom(*source);
  missing_name_ = source->missing_name_;
  // Unregister comes before asset_ is overwritten, for the same reason as in Set; no notice is
  // fired.
  Unregister();
  asset_ = source->asset_;
  asset_type_ = source->asset_type_;
  ++reference_serial_;
  Register();
}

template <typename T>
Asset* ResourceProperty<T>::GetAsset() const {
  return asset_;
}

template <typename T>
void ResourceProperty<T>::AssetDeleted() {
  asset_ = nullptr;
  ++reference_serial_;
  if (IsNotifying()) value_changed_.Invoke(asset_);
}

template <typename T>
void ResourceProperty<T>::AssetReplaced(Asset& replacement) {
  // Leaving the old asset's sets while its replaced_ set runs is safe (CallbackSet).
  Set(&replacement);
}

template <typename T>
void ResourceProperty<T>::Register() {
  if (asset_ == nullptr) return;
  asset_->deleted_.Add(this, &ResourceProperty<T>::AssetDeleted);
  asset_->replaced_.Add(this, &ResourceProperty<T>::AssetReplaced);
}

template <typename T>
void ResourceProperty<T>::Unregister() {
  if (asset_ == nullptr) return;
  asset_->deleted_.Remove(this, &ResourceProperty<T>::AssetDeleted);
  asset_->replaced_.Remove(this, &ResourceProperty<T>::AssetReplaced);
}

template class ResourceProperty<ShaderProgram>;
template class ResourceProperty<Mesh>;
template class ResourceProperty<Texture>;
template class ResourceProperty<Material>;
