/*
 * Keeps one entry per object uid and pass kind, holding the error text and the object's state when
 * it was reported. A report is logged only when no entry of any pass kind already holds both that
 * text and that state. Drawn removes a pass kind's entry, so a later failure is logged again.
 */
#include "opengl/render_error_log.h"

#include <algorithm>

#include "logger.h"
#include "resource/material.h"
#include "scene/components/component.h"
#include "scene/components/geometry.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/particle_system.h"
#include "scene/scene_object.h"

namespace {

// A missing material counts as a null shader, so the state still has twelve slots.
const void* ShaderOf(const Material* material) {
  return material == nullptr ? nullptr : material->GetShaderProgram();
}

}  // namespace

RenderErrorLog& RenderErrorLog::Shared() {
  // Built on first use; every renderer shares this one instance.
  static RenderErrorLog log;
  return log;
}

RenderErrorLog::State RenderErrorLog::StateOf(const SceneObject& object) {
  auto* geometry = object.GetComponent<Geometry>(ComponentType::Geometry);
  auto* mesh_renderer = object.GetComponent<MeshRenderer>(ComponentType::MeshRenderer);
  auto* particles = object.GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
  const Material* material = mesh_renderer == nullptr ? nullptr : mesh_renderer->GetMaterial();
  const Material* particle_material = particles == nullptr ? nullptr : particles->material_.Get();
  // The flag's address stands for true: the entries only ever compare as a whole.
  static const char internal_flag = 0;
  // The order of slots is fixed, so two states are equal only when every slot matches.
  return {geometry,
          geometry == nullptr ? nullptr : geometry->GetMesh(),
          mesh_renderer,
          material,
          ShaderOf(material),
          particles,
          particle_material,
          ShaderOf(particle_material),
          object.GetComponent<Component>(ComponentType::Camera),
          object.GetComponent<Component>(ComponentType::Light),
          object.GetComponent<Component>(ComponentType::Collider),
          object.IsInternal() ? &internal_flag : nullptr};
}

void RenderErrorLog::Report(const SceneObject& object, const Pass& pass, const std::string& text) {
  const uint64_t uid = object.GetUID();
  const State state = StateOf(object);
  // A new uid at the cap drops every entry, so errors already logged will be logged again.
  if (objects_.size() >= kMaxObjects && objects_.count(uid) == 0) {
    objects_.clear();
    lowest_ = UINT64_MAX;
    highest_ = 0;
  }
  // operator[] creates an empty list for an unseen uid.
  std::vector<Entry>& entries = objects_[uid];
  lowest_ = std::min(lowest_, uid);
  highest_ = std::max(highest_, uid);
  // Logged already when any kind of pass met this error in this state.
  const bool known = std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) {
    return entry.state == state && entry.text == text;
  });
  // Each pass kind keeps one entry, overwritten by its latest error and state.
  const auto same_pass = std::find_if(entries.begin(), entries.end(),
                                      [&](const Entry& entry) { return entry.pass == pass; });
  if (same_pass == entries.end()) {
    entries.push_back({pass, state, text});
  } else {
    same_pass->state = state;
    same_pass->text = text;
  }
  if (!known) Debug::Log.WriteLine(text, Priority::Error);
}

void RenderErrorLog::Forget(uint64_t uid, const Pass& pass) {
  const auto found = objects_.find(uid);
  if (found == objects_.end()) return;
  std::vector<Entry>& entries = found->second;
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&](const Entry& entry) { return entry.pass == pass; }),
                entries.end());
  // Erasing emptied lists keeps Empty() accurate; lowest_ and highest_ are not narrowed here and
  // only filter Drawn's look-ups.
  if (entries.empty()) objects_.erase(found);
}
