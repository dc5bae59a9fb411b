#pragma once

#include "properties/property.h"
#include "resource/asset.h"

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
};
