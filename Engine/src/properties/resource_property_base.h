#pragma once

#include "properties/property.h"
#include "resource/asset.h"

#include <cstdint>
#include <string>

// The kind-independent face of a property that refers to an asset, as seen by the asset picker.
class ResourcePropertyBase : public Property {
 public:
  using Property::Property;
  // The other overloads stay reachable (and assert) on a resource property used directly.
  using Property::Set;

  // The referenced asset, null when there is none.
  virtual Asset* GetAsset() const = 0;
  // The kind of asset this property accepts.
  virtual AssetType GetAssetType() const = 0;
  // Refers to the asset if it is of the accepted kind; null or an asset of another kind clears
  // the reference.
  virtual void Set(Asset* asset) = 0;

  // The name a scene file gave this reference when the scene had no asset of that name (its
  // file could not be imported, say): kept so that saving writes the reference back, although
  // the property refers to nothing or to a stand-in. Empty otherwise; every Set forgets it.
  const std::string& GetMissingName() const { return missing_name_; }
  void SetMissingName(const std::string& name) { missing_name_ = name; }

  // Advances whenever any resource property's reference may have changed (set, copied or
  // cleared by its asset's deletion), so that whoever keeps the assets that many properties
  // refer to knows when to read them again.
  static uint64_t reference_serial_;

 protected:
  std::string missing_name_;
};
