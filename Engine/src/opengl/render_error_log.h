#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class SceneObject;

// The drawing errors the renderers have logged, per object, so that an object that cannot be
// drawn is reported once and not on every redraw of every view. Its error is logged again when
// the error's text changes, when the object's state changes (its components, the mesh, the
// materials and their shader programs they draw with, its internal flag), or when the object was
// drawn without error in a pass of the same kind in between (it was fixed, then broken again).
//
// A pass's kind is what can make the same object fail in one pass and draw in another: the
// override material and the gizmo switches. All renderers share one log (Shared()), so the views
// of one scene report an object once between them. Single-threaded, like all drawing.
class RenderErrorLog {
 public:
  // What an object's drawing depends on.
  using State = std::array<const void*, 12>;
  struct Pass {
    const void* override_material = nullptr;
    unsigned switches = 0;
    bool operator==(const Pass& other) const {
      return override_material == other.override_material && switches == other.switches;
    }
  };
  // Objects are remembered up to this many; past it the log starts afresh.
  static constexpr std::size_t kMaxObjects = 100000;

  static RenderErrorLog& Shared();
  static State StateOf(const SceneObject& object);

  // Writes `text` on Debug::Log at Error unless it was logged for the object before in the same
  // state and has not been cleared since.
  void Report(const SceneObject& object, const Pass& pass, const std::string& text);
  // The object was drawn without error in a pass of this kind.
  void Drawn(uint64_t uid, const Pass& pass) {
    if (!objects_.empty() && uid >= lowest_ && uid <= highest_) Forget(uid, pass);
  }
  bool Empty() const { return objects_.empty(); }

 private:
  struct Entry {
    Pass pass;
    State state;
    std::string text;
  };

  void Forget(uint64_t uid, const Pass& pass);

  // Per object, the error each kind of pass last met, in the state it met it.
  std::unordered_map<uint64_t, std::vector<Entry>> objects_;
  // The range of the uids held: most objects drawn are outside it and need no look-up.
  uint64_t lowest_ = UINT64_MAX;
  uint64_t highest_ = 0;
};
