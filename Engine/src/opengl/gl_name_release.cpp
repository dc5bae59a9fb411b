#include "opengl/gl_name_release.h"

#include <QObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "opengl/current_functions.h"

namespace {

struct Waiting {
  uint64_t owner;  // a group, or a context for containers
  GLNameKind kind;
  uint32_t name;
};

// Ids of live groups or contexts, with the one looked up last, so that making many objects in a
// row costs one comparison each.
template <typename Key>
struct Ids {
  std::unordered_map<const Key*, uint64_t> ids;
  const Key* last = nullptr;
  uint64_t last_id = 0;
};

struct Registry {
  Ids<QOpenGLContextGroup> groups;
  Ids<QOpenGLContext> contexts;
  uint64_t next_id = 1;  // shared: no context has the id of a group
  std::vector<Waiting> waiting;
};

// Never destroyed: share groups may go after static destruction has begun.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

template <typename Key>
bool Holds(const Ids<Key>& ids, uint64_t id) {
  for (const auto& entry : ids.ids) {
    if (entry.second == id) return true;
  }
  return false;
}

bool IsAlive(const Registry& registry, uint64_t owner) {
  return Holds(registry.groups, owner) || Holds(registry.contexts, owner);
}

// Containers belong to one context; every other kind to the share group.
bool IsContainer(GLNameKind kind) { return kind == GLNameKind::VertexArray; }

// The id of `key`, made on its first look-up. When `key` goes, its entry goes first, before a
// later one made at the same address could find it, and its waiting names with it: they went
// with it.
template <typename Key>
uint64_t IdOf(Key* key, Ids<Key> Registry::*member) {
  Registry& registry = TheRegistry();
  Ids<Key>& ids = registry.*member;
  if (key == ids.last) return ids.last_id;
  auto found = ids.ids.find(key);
  if (found == ids.ids.end()) {
    const uint64_t id = registry.next_id++;
    found = ids.ids.emplace(key, id).first;
    QObject::connect(key, &QObject::destroyed, [key, id, member] {
      Registry& r = TheRegistry();
      Ids<Key>& entries = r.*member;
      entries.ids.erase(key);
      if (entries.last == key) {
        entries.last = nullptr;
        entries.last_id = 0;
      }
      r.waiting.erase(std::remove_if(r.waiting.begin(), r.waiting.end(),
                                     [id](const Waiting& w) { return w.owner == id; }),
                      r.waiting.end());
    });
  }
  ids.last = key;
  ids.last_id = found->second;
  return found->second;
}

void Delete(QOpenGLFunctions_4_0_Core& gl, GLNameKind kind, uint32_t name) {
  switch (kind) {
    case GLNameKind::Buffer: gl.glDeleteBuffers(1, &name); break;
    case GLNameKind::VertexArray: gl.glDeleteVertexArrays(1, &name); break;
    case GLNameKind::Texture: gl.glDeleteTextures(1, &name); break;
    case GLNameKind::Shader: gl.glDeleteShader(name); break;
    case GLNameKind::Program: gl.glDeleteProgram(name); break;
  }
}

}  // namespace

uint64_t CurrentShareGroup() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (context == nullptr) return 0;
  return IdOf(context->shareGroup(), &Registry::groups);
}

uint64_t CurrentContextId() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (context == nullptr) return 0;
  return IdOf(context, &Registry::contexts);
}

void ReleaseGLNames(uint64_t owner, GLNameKind kind, const uint32_t* names, std::size_t count) {
  if (owner == 0) return;  // made without a context: there are no names
  Registry& registry = TheRegistry();
  if ((IsContainer(kind) ? CurrentContextId() : CurrentShareGroup()) == owner) {
    QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
    for (std::size_t i = 0; i < count; ++i) {
      if (names[i] != 0) Delete(*gl, kind, names[i]);
    }
    return;
  }
  if (!IsAlive(registry, owner)) return;
  for (std::size_t i = 0; i < count; ++i) {
    if (names[i] != 0) registry.waiting.push_back({owner, kind, names[i]});
  }
}

void DeleteReleasedGLNames() {
  Registry& registry = TheRegistry();
  if (registry.waiting.empty()) return;
  const uint64_t group = CurrentShareGroup();
  if (group == 0) return;
  const uint64_t context = CurrentContextId();
  QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
  std::vector<Waiting> kept;
  for (const Waiting& waiting : registry.waiting) {
    if (waiting.owner == (IsContainer(waiting.kind) ? context : group)) {
      Delete(*gl, waiting.kind, waiting.name);
    } else {
      kept.push_back(waiting);
    }
  }
  registry.waiting.swap(kept);
}

std::size_t ReleasedGLNameCount() { return TheRegistry().waiting.size(); }
