#pragma once

#include <cstdint>

// Change counter shared by an asset and its GPU-side copies, so that a copy can tell that the
// asset it was made from has changed since it was last built.
//
// An asset itself has no source and advances its version on every content change. A copy points
// at the Cacheable part of its asset, never advances its own version through the asset's
// operations, and stores the asset's version whenever it rebuilds itself; it is out of date while
// the two versions differ.
class Cacheable {
 public:
  explicit Cacheable(Cacheable* source = nullptr, uint64_t version = 0)
      : source_(source), version_(version) {}

  Cacheable* GetSource() const { return source_; }
  void SetSource(Cacheable* source) { source_ = source; }
  uint64_t GetVersion() const { return version_; }
  void SetVersion(uint64_t version) { version_ = version; }

  // Records one content change of an asset; a copy (source set) keeps its version.
  void IncrementVersion() {
    if (source_ == nullptr) ++version_;
  }

 private:
  Cacheable* source_;
  uint64_t version_;
};
