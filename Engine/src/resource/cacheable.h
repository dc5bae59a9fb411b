#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Change counter shared by an asset and its GPU-side copies, so that a copy can tell that the
// asset it was made from has changed since it was last built.
//
// An asset itself has no source and advances its version on every content change. A copy points
// at the Cacheable part of its asset, never advances its own version through the asset's
// operations, and stores the asset's version whenever it rebuilds itself; it is out of date while
// the two versions differ.
//
// Whoever keeps copies of an asset may watch it: a watcher is told, with the key it registered
// under, when the asset is destroyed, so that the copies can be freed and the pointer to the
// asset is never followed again. Watchers belong to the object they watch: copying or assigning
// a Cacheable carries none of them over.
class Cacheable {
 public:
  class Watcher {
   public:
    // Called from the destructor of the watched object: the object must not be touched.
    virtual void OnSourceDestroyed(uint64_t key) = 0;

   protected:
    ~Watcher() = default;
  };

  explicit Cacheable(Cacheable* source = nullptr, uint64_t version = 0)
      : source_(source), version_(version) {}
  Cacheable(const Cacheable& other) : source_(other.source_), version_(other.version_) {}
  Cacheable& operator=(const Cacheable& other) {
    source_ = other.source_;
    version_ = other.version_;
    return *this;
  }
  ~Cacheable() {
    std::vector<Watch> watchers = std::move(watchers_);
    for (const Watch& watch : watchers) watch.watcher->OnSourceDestroyed(watch.key);
  }

  Cacheable* GetSource() const { return source_; }
  void SetSource(Cacheable* source) { source_ = source; }
  uint64_t GetVersion() const { return version_; }
  void SetVersion(uint64_t version) { version_ = version; }

  // Records one content change of an asset; a copy (source set) keeps its version.
  void IncrementVersion() {
    if (source_ == nullptr) ++version_;
  }

  // The watcher hears of this object's destruction with `key`, once per registration.
  void AddWatcher(Watcher* watcher, uint64_t key) { watchers_.push_back({watcher, key}); }
  // Drops every registration of the watcher.
  void RemoveWatcher(const Watcher* watcher) {
    for (std::size_t i = watchers_.size(); i-- > 0;) {
      if (watchers_[i].watcher == watcher) watchers_.erase(watchers_.begin() + static_cast<long>(i));
    }
  }
  std::size_t GetWatcherCount() const { return watchers_.size(); }

 private:
  struct Watch {
    Watcher* watcher;
    uint64_t key;
  };

  Cacheable* source_;
  uint64_t version_;
  std::vector<Watch> watchers_;
};
