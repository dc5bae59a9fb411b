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
  uint64_t group;
  GLNameKind kind;
  uint32_t name;
};

struct Registry {
  std::unordered_map<const QOpenGLContextGroup*, uint64_t> ids;
  uint64_t next_id = 1;
  // The group looked up last, so that making many objects in a row costs one comparison each.
  const QOpenGLContextGroup* last_group = nullptr;
  uint64_t last_id = 0;
  std::vector<Waiting> waiting;
};

// Never destroyed: share groups may go after static destruction has begun.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

bool IsAlive(const Registry& registry, uint64_t group) {
  for (const auto& entry : registry.ids) {
    if (entry.second == group) return true;
  }
  return false;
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
  QOpenGLContextGroup* group = context->shareGroup();
  Registry& registry = TheRegistry();
  if (group == registry.last_group) return registry.last_id;
  auto found = registry.ids.find(group);
  if (found == registry.ids.end()) {
    const uint64_t id = registry.next_id++;
    found = registry.ids.emplace(group, id).first;
    // A group goes with its last context, and its names with it; a later group may be made at
    // the same address, so the entry goes first.
    QObject::connect(group, &QObject::destroyed, [group, id] {
      Registry& r = TheRegistry();
      r.ids.erase(group);
      if (r.last_group == group) {
        r.last_group = nullptr;
        r.last_id = 0;
      }
      r.waiting.erase(std::remove_if(r.waiting.begin(), r.waiting.end(),
                                     [id](const Waiting& w) { return w.group == id; }),
                      r.waiting.end());
    });
  }
  registry.last_group = group;
  registry.last_id = found->second;
  return found->second;
}

void ReleaseGLNames(uint64_t group, GLNameKind kind, const uint32_t* names, std::size_t count) {
  if (group == 0) return;  // made without a context: there are no names
  Registry& registry = TheRegistry();
  if (CurrentShareGroup() == group) {
    QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
    for (std::size_t i = 0; i < count; ++i) {
      if (names[i] != 0) Delete(*gl, kind, names[i]);
    }
    return;
  }
  if (!IsAlive(registry, group)) return;
  for (std::size_t i = 0; i < count; ++i) {
    if (names[i] != 0) registry.waiting.push_back({group, kind, names[i]});
  }
}

void DeleteReleasedGLNames() {
  Registry& registry = TheRegistry();
  if (registry.waiting.empty()) return;
  const uint64_t group = CurrentShareGroup();
  if (group == 0) return;
  QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
  std::vector<Waiting> kept;
  for (const Waiting& waiting : registry.waiting) {
    if (waiting.group == group) {
      Delete(*gl, waiting.kind, waiting.name);
    } else {
      kept.push_back(waiting);
    }
  }
  registry.waiting.swap(kept);
}

std::size_t ReleasedGLNameCount() { return TheRegistry().waiting.size(); }
