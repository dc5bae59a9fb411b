#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "callback_set.h"

class Property;

// Kinds of asset; the values are stable.
enum class AssetType : int32_t {
  Texture = 0,
  Mesh = 1,
  Material = 2,
  ShaderProgram = 3,
};

// A named, shareable resource of a scene (texture, mesh, material or shader program), owned by
// the scene's asset manager.
//
// Assets are identified by a uid drawn from a process-wide counter shared by every kind; uids are
// never reused. The property list points at members of the concrete asset and owns nothing.
class Asset {
 public:
  explicit Asset(const std::string& name);
  virtual ~Asset() = default;

  Asset(const Asset&) = delete;
  Asset& operator=(const Asset&) = delete;

  virtual AssetType GetType() const = 0;

  uint64_t GetUID() const { return uid_; }

  // Assigning a name notifies nobody: whoever renames the asset fires name_changed_ afterwards.
  const std::string& GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  // Source file of an imported texture or mesh; empty for every other asset.
  const std::string& GetPath() const { return path_; }
  void SetPath(const std::string& path) { path_ = path; }

  const std::vector<Property*>& GetProperties() const { return properties_; }

  // Assets the scene file writer skips.
  bool IsNotSaved() const { return not_saved_; }
  void SetNotSaved(bool not_saved) { not_saved_ = not_saved; }

  // Assets the asset browser does not list.
  bool IsHidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }

  // Fired with the new name by whoever renames the asset; the asset never fires it itself.
  CallbackSet<std::string> name_changed_;
  // Fired by the asset manager just before it destroys the asset.
  CallbackSet<> deleted_;
  // Fired by the asset manager with the asset of the same kind and name that takes this one's
  // place (a file imported under its name), before deleted_: whoever refers to this asset refers
  // to the replacement from then on.
  CallbackSet<Asset&> replaced_;

  // Next uid to hand out; starts at 0 and only grows.
  static uint64_t uid_counter_;

 private:
  uint64_t uid_;
  std::string name_;
  std::string path_;

 protected:
  // Concrete assets append their property members here in display order.
  std::vector<Property*> properties_;

 private:
  bool not_saved_ = false;
  bool hidden_ = false;
};
