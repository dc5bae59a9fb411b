// The renderer's uniform plan: per program copy, the order and sources of its uniform uploads and
// the values last sent, so that an unchanged value is not sent again; the material inputs and
// object id, the view, projection, screen size and model matrix, and the light arrays of a walk.
#include "opengl/gl_renderer.h"

#include <QOpenGLFunctions_4_0_Core>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include <glm/gtc/type_ptr.hpp>
#include <glm/vec4.hpp>

#include "gl_check_error.h"
#include "opengl/current_functions.h"
#include "opengl/gl_renderer_shared.h"
#include "opengl/gl_shader_program.h"
#include "opengl/gl_texture_2d.h"
#include "properties/boolean_property.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/group_property.h"
#include "properties/int_property.h"
#include "properties/resource_property.h"
#include "properties/vec3_property.h"
#include "resource/blinn_phong_source.h"
#include "resource/material.h"
#include "resource/texture.h"
#include "scene/components/light.h"
#include "scene/components/point_light.h"
#include "scene/scene_object.h"

using GLRendererShared::Rgb;

namespace {

constexpr int kMaxLights = 4;

// FNV-1a over the text.
uint64_t TextHash(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Whether the vertex stage is one of the built-in ones that set gl_Position to projection x view
// x model x (position, 1) and nothing else: the held Blinn-Phong source and the texts of
// "assets/default.vert", "assets/texture.vert" and "assets/internal/position.vert" as shipped.
// An edited copy of any of them is not recognised and is always drawn.
bool PlacedByMatrices(const std::string& vertex_source) {
  static const uint64_t shipped[] = {0x5af43fea146cf241ull, 0x25a1d554ef8269efull,
                                     0x3f74086de7b8166full};
  if (vertex_source == BlinnPhongSource::kVertex) return true;
  const uint64_t hash = TextHash(vertex_source);
  return std::find(std::begin(shipped), std::end(shipped), hash) != std::end(shipped);
}

}  // namespace

void GLRenderer::SetObjectId(Material& material, uint64_t uid) {
  GroupProperty* inputs = material.GetInputs();
  if (object_id_layout_ != inputs->GetLayout()) {
    object_id_input_ = dynamic_cast<IntProperty*>(inputs->GetProperty("object_id"));
    object_id_layout_ = inputs->GetLayout();
  }
  if (object_id_input_ != nullptr) {
    object_id_input_->Set(static_cast<int>(static_cast<int32_t>(uid & 0xFFFFFFFFu)));
  }
}

GLRenderer::UniformPlan& GLRenderer::PlanFor(const GLShaderProgram& program) {
  // Plans are never erased, so the one found last stays where it is.
  if (last_plan_ == nullptr || last_plan_uid_ != program.GetUID()) {
    last_plan_ = &uniform_plans_[program.GetUID()];
    last_plan_uid_ = program.GetUID();
  }
  UniformPlan& plan = *last_plan_;
  if (plan.program == program.GetProgram() && plan.version == program.GetVersion() &&
      plan.program != 0) {
    return plan;
  }
  static const std::set<std::string> builtins = ShaderProgram::BuiltinUniforms();
  static const std::map<std::string, UniformPlan::Source> renderer_filled = {
      {"model_matrix", UniformPlan::Source::ModelMatrix},
      {"view_matrix", UniformPlan::Source::ViewMatrix},
      {"projection_matrix", UniformPlan::Source::ProjectionMatrix},
      {"screen_width", UniformPlan::Source::ScreenWidth},
      {"screen_height", UniformPlan::Source::ScreenHeight},
      {"object_id", UniformPlan::Source::ObjectId},
  };
  plan = UniformPlan();
  plan.program = program.GetProgram();
  plan.version = program.GetVersion();
  plan.placed_by_matrices = program.GetShaderSource(ShaderType::Geometry).empty() &&
                            PlacedByMatrices(program.GetShaderSource(ShaderType::Vertex));
  for (const auto& uniform : program.GetUniformLocations()) {
    if (uniform.second.location < 0) continue;
    UniformPlan::Source source = UniformPlan::Source::Material;
    if (builtins.count(uniform.first) > 0) {
      auto filled = renderer_filled.find(uniform.first);
      if (filled == renderer_filled.end()) continue;  // light arrays and spot lights
      source = filled->second;
    }
    UniformPlan::Entry entry;
    entry.name = uniform.first;
    entry.location = uniform.second.location;
    entry.type = uniform.second.type;
    entry.source = source;
    switch (source) {
      case UniformPlan::Source::ModelMatrix:
        plan.has_model = true;
        plan.model = entry;
        break;
      case UniformPlan::Source::ViewMatrix:
      case UniformPlan::Source::ProjectionMatrix:
      case UniformPlan::Source::ScreenWidth:
      case UniformPlan::Source::ScreenHeight: plan.view_entries.push_back(entry); break;
      case UniformPlan::Source::ObjectId:
      case UniformPlan::Source::Material: plan.entries.push_back(entry); break;
    }
  }
  static const char* const dir_names[4] = {"dir_light_diffuse", "dir_light_specular",
                                           "dir_light_ambient", "dir_light_direction"};
  static const char* const point_names[7] = {
      "point_light_diffuse",     "point_light_specular",     "point_light_ambient",
      "point_light_position",    "point_light_atten_const",  "point_light_atten_linear",
      "point_light_atten_quad"};
  for (int i = 0; i < 4; ++i) plan.dir_light_locations[i] = program.GetUniformLocation(dir_names[i]);
  for (int i = 0; i < 7; ++i) {
    plan.point_light_locations[i] = program.GetUniformLocation(point_names[i]);
  }
  for (int32_t location : plan.dir_light_locations) plan.uses_lights |= location >= 0;
  for (int32_t location : plan.point_light_locations) plan.uses_lights |= location >= 0;
  return plan;
}

namespace {

// The material input an entry uploads from: the child of that name if its class suits the
// entry's type (an integer for the object id), else null.
Property* MatchingInput(const GroupProperty& inputs, const std::string& name,
                        ShaderInputType type, bool object_id) {
  Property* input = inputs.GetProperty(name);
  if (input == nullptr) return nullptr;
  if (object_id) return dynamic_cast<IntProperty*>(input);
  switch (type) {
    case ShaderInputType::Float:
    case ShaderInputType::Double: return dynamic_cast<DoubleProperty*>(input);
    case ShaderInputType::Vec3: return dynamic_cast<Vec3Property*>(input);
    case ShaderInputType::Bool: return dynamic_cast<BooleanProperty*>(input);
    case ShaderInputType::Texture2D: return dynamic_cast<ResourceProperty<Texture>*>(input);
    case ShaderInputType::ColorRGB:
    case ShaderInputType::ColorRGBA: return dynamic_cast<ColorProperty*>(input);
    default: return nullptr;  // vec4, matrices, double vectors, integers: not uploaded
  }
}

// Whether the value differs from what the entry last sent; records it when it does.
template <typename Entry>
bool Changed(Entry& entry, const void* value, std::size_t bytes) {
  if (entry.uploaded && std::memcmp(entry.last, value, bytes) == 0) return false;
  std::memcpy(entry.last, value, bytes);
  entry.uploaded = true;
  return true;
}

}  // namespace

void GLRenderer::SetUniforms(GLShaderProgram& program, Material& material) {
  SetUniforms(program, PlanFor(program), material);
}

void GLRenderer::SetUniforms(GLShaderProgram& program, UniformPlan& plan, Material& material) {
  // Called from a walk or on its own; outside a walk the context may have changed since.
  if (!walking_) gl_ = CurrentFunctions();
  // Within a walk only this renderer changes the current program, so a repeat is not sent.
  if (!walking_ || current_program_ != program.GetProgram()) {
    gl_->glUseProgram(program.GetProgram());
    current_program_ = program.GetProgram();
  }
  // The view, projection and screen size of a walk are compared with what the program holds on
  // its first upload of the walk only.
  const bool view_held = walking_ && plan.view_walk == walk_serial_;
  plan.view_walk = walking_ ? walk_serial_ : 0;
  if (!view_held) {
    for (UniformPlan::Entry& entry : plan.view_entries) {
      const GLint location = entry.location;
      switch (entry.source) {
        case UniformPlan::Source::ViewMatrix:
          if (Changed(entry, glm::value_ptr(view_matrix_), sizeof(glm::mat4))) {
            gl_->glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(view_matrix_));
          }
          break;
        case UniformPlan::Source::ProjectionMatrix:
          if (Changed(entry, glm::value_ptr(projection_matrix_), sizeof(glm::mat4))) {
            gl_->glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(projection_matrix_));
          }
          break;
        case UniformPlan::Source::ScreenWidth:
          if (Changed(entry, &screen_size_.x, sizeof(float))) {
            gl_->glUniform1f(location, screen_size_.x);
          }
          break;
        case UniformPlan::Source::ScreenHeight:
          if (Changed(entry, &screen_size_.y, sizeof(float))) {
            gl_->glUniform1f(location, screen_size_.y);
          }
          break;
        default: break;
      }
    }
  }
  if (plan.has_model && Changed(plan.model, glm::value_ptr(model_matrix_), sizeof(glm::mat4))) {
    gl_->glUniformMatrix4fv(plan.model.location, 1, GL_FALSE, glm::value_ptr(model_matrix_));
  }
  GroupProperty* inputs = material.GetInputs();
  GLint texture_unit = 0;
  for (UniformPlan::Entry& entry : plan.entries) {
    const GLint location = entry.location;
    // Objects mostly share their materials, so the input found for the group's present list of
    // children is kept, already checked to be of the class the entry's type needs.
    if (entry.input_layout != inputs->GetLayout()) {
      entry.input = MatchingInput(*inputs, entry.name, entry.type,
                                  entry.source == UniformPlan::Source::ObjectId);
      entry.input_layout = inputs->GetLayout();
    }
    Property* input = entry.input;
    if (input == nullptr) continue;
    if (entry.source == UniformPlan::Source::ObjectId) {
      const GLint value = static_cast<IntProperty*>(input)->Get();
      if (Changed(entry, &value, sizeof value)) gl_->glUniform1i(location, value);
      continue;
    }
    switch (entry.type) {
      case ShaderInputType::Float: {
        const float value = static_cast<float>(static_cast<DoubleProperty*>(input)->Get());
        if (Changed(entry, &value, sizeof value)) gl_->glUniform1f(location, value);
        break;
      }
      case ShaderInputType::Double: {
        const double value = static_cast<DoubleProperty*>(input)->Get();
        if (Changed(entry, &value, sizeof value)) gl_->glUniform1d(location, value);
        break;
      }
      case ShaderInputType::Vec3: {
        const glm::vec3 v = static_cast<Vec3Property*>(input)->Get();
        if (Changed(entry, glm::value_ptr(v), sizeof v)) gl_->glUniform3f(location, v.x, v.y, v.z);
        break;
      }
      case ShaderInputType::Bool: {
        const GLint value = static_cast<BooleanProperty*>(input)->Get() ? 1 : 0;
        if (Changed(entry, &value, sizeof value)) gl_->glUniform1i(location, value);
        break;
      }
      case ShaderInputType::Texture2D: {
        if (Changed(entry, &texture_unit, sizeof texture_unit)) {
          gl_->glUniform1i(location, texture_unit);
        }
        // Bindings are context state, not program state: bound for every draw.
        const GLenum unit = GL_TEXTURE0 + static_cast<GLenum>(texture_unit);
        if (Texture* texture = static_cast<ResourceProperty<Texture>*>(input)->Get()) {
          resource_manager_.GetGLTexture2D(*texture).Bind(unit);
        } else if (default_texture_ != nullptr) {
          resource_manager_.GetGLTexture2D(*default_texture_).Bind(unit);
        }
        ++texture_unit;
        break;
      }
      case ShaderInputType::ColorRGB: {
        const glm::vec4 c = static_cast<ColorProperty*>(input)->Get();
        if (Changed(entry, glm::value_ptr(c), 3 * sizeof(float))) {
          gl_->glUniform3fv(location, 1, glm::value_ptr(c));
        }
        break;
      }
      case ShaderInputType::ColorRGBA: {
        const glm::vec4 c = static_cast<ColorProperty*>(input)->Get();
        if (Changed(entry, glm::value_ptr(c), sizeof c)) {
          gl_->glUniform4fv(location, 1, glm::value_ptr(c));
        }
        break;
      }
      default: break;
    }
  }
  UploadLights(plan);
  // A walk looks for errors after its drawing; on its own the upload does here, gl_ being the
  // current context's.
  if (!walking_) GLCheckErrorWith(*gl_);
}

const GLRenderer::LightArrays& GLRenderer::CurrentLights() {
  if (walking_ && lights_valid_) return lights_;
  lights_ = LightArrays();
  int slot = 0;
  for (const LightEntry& entry : directional_lights_) {
    if (slot == kMaxLights) break;
    if (!entry.first->IsEnabled()) continue;
    auto* light = entry.first->GetComponent<Light>(ComponentType::Light);
    if (light == nullptr) continue;
    lights_.directional[0][slot] = Rgb(light->diffuse_);
    lights_.directional[1][slot] = Rgb(light->specular_);
    lights_.directional[2][slot] = Rgb(light->ambient_);
    lights_.directional[3][slot] =
        glm::vec3(view_matrix_ * entry.second * glm::vec4(0.0f, -1.0f, 0.0f, 0.0f));
    ++slot;
  }
  slot = 0;
  for (const LightEntry& entry : point_lights_) {
    if (slot == kMaxLights) break;
    if (!entry.first->IsEnabled()) continue;
    auto* light = entry.first->GetComponent<PointLight>(ComponentType::Light);
    if (light == nullptr) continue;
    lights_.point[0][slot] = Rgb(light->diffuse_);
    lights_.point[1][slot] = Rgb(light->specular_);
    lights_.point[2][slot] = Rgb(light->ambient_);
    lights_.point[3][slot] =
        glm::vec3(view_matrix_ * entry.second * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    lights_.attenuation[0][slot] = static_cast<float>(light->const_atten_.Get());
    lights_.attenuation[1][slot] = static_cast<float>(light->linear_atten_.Get());
    lights_.attenuation[2][slot] = static_cast<float>(light->quad_atten_.Get());
    ++slot;
  }
  lights_valid_ = walking_;
  return lights_;
}

void GLRenderer::UploadLights(UniformPlan& plan) {
  if (!plan.uses_lights) return;
  // Within a walk the arrays stay the same, so a program holds them after its first upload.
  if (walking_ && plan.lights_walk == walk_serial_) return;
  plan.lights_walk = walking_ ? walk_serial_ : 0;
  const LightArrays& lights = CurrentLights();
  if (plan.lights_uploaded && std::memcmp(&plan.last_lights, &lights, sizeof lights) == 0) return;
  plan.last_lights = lights;
  plan.lights_uploaded = true;
  for (int i = 0; i < 4; ++i) {
    if (plan.dir_light_locations[i] >= 0) {
      gl_->glUniform3fv(plan.dir_light_locations[i], kMaxLights,
                        glm::value_ptr(lights.directional[i][0]));
    }
  }
  for (int i = 0; i < 4; ++i) {
    if (plan.point_light_locations[i] >= 0) {
      gl_->glUniform3fv(plan.point_light_locations[i], kMaxLights,
                        glm::value_ptr(lights.point[i][0]));
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (plan.point_light_locations[4 + i] >= 0) {
      gl_->glUniform1fv(plan.point_light_locations[4 + i], kMaxLights, lights.attenuation[i]);
    }
  }
}
