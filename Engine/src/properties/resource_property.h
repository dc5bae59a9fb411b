#pragma once

#include <cstddef>
#include <string>

#include "callback_set.h"
#include "properties/resource_property_base.h"
#include "resource/asset.h"

class Material;
class Mesh;
class ShaderProgram;
class Texture;

// A property that refers to one asset of kind T, which it does not own.
//
// While the reference is non-null the property has exactly one entry (this, AssetDeleted) in that
// asset's deleted_ set and one (this, AssetReplaced) in its replaced_ set, and none in any other
// asset's, so the asset manager's deletion notice clears the reference before the asset dies and
// its replacement notice moves the reference to the asset that takes its place. Defined for T = ShaderProgram, Mesh, Texture and
// Material only (explicitly instantiated in the source file).
template <typename T>
class ResourceProperty : public ResourcePropertyBase {
 public:
  explicit ResourceProperty(const std::string& name);
  ~ResourceProperty() override;

  T* Get() const { return asset_; }

  using ResourcePropertyBase::Set;
  // Moves the registration to the new asset and notifies (if notify is on) with it; no change
  // test, so setting the same asset notifies again.
  void Set(T* asset) override;
  void Set(Asset* asset) override;
  // Set(static_cast<T*>(nullptr)); a bare nullptr would be ambiguous between the pointer kinds.
  void Set(std::nullptr_t) { Set(static_cast<T*>(nullptr)); }

  // Copies flags and the reference from a property over the same T, moving the registration,
  // silently.
  void CopyFrom(Property* other) override;

  Asset* GetAsset() const override;
  AssetType GetAssetType() const override { return asset_type_; }

  // Registered in the referenced asset's deleted_ set: forgets the asset (which is about to be
  // destroyed, so its set is left alone) and notifies null.
  void AssetDeleted();
  // Registered in the referenced asset's replaced_ set: refers to the replacement, as Set does,
  // and notifies with it.
  void AssetReplaced(Asset& replacement);

  // Fired with the new reference, possibly null.
  CallbackSet<T*> value_changed_;

 private:
  void Register();
  void Unregister();

  T* asset_ = nullptr;
  AssetType asset_type_;
};

extern template class ResourceProperty<ShaderProgram>;
extern template class ResourceProperty<Mesh>;
extern template class ResourceProperty<Texture>;
extern template class ResourceProperty<Material>;
