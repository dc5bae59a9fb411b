// The renderer's frame set-up: the start-up log line, and Clear and Setup, which free the GPU
// copies of destroyed assets and read the frame's render mode and lights. The walk and its draw
// list are in gl_renderer_draw_list.cpp, the uniform uploads in gl_renderer_uniforms.cpp, the
// particle and gizmo drawing in gl_renderer_gizmos.cpp.
#include "opengl/gl_renderer.h"

#include <QOpenGLFunctions_4_0_Core>

#include <string>

#include "logger.h"
#include "opengl/current_functions.h"
#include "scene/components/directional_light.h"
#include "scene/components/light.h"
#include "scene/components/point_light.h"
#include "scene/scene.h"
#include "scene/scene_object.h"


GLRenderer::GLRenderer() = default;

GLRenderer::~GLRenderer() = default;

void GLRenderer::GlobalInitialize() {
  QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
  const auto text = [gl](GLenum name) {
    const GLubyte* value = gl->glGetString(name);
    return value == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(value));
  };
  Debug::Log.WriteLine("OpenGL initialized: version " + text(GL_VERSION) + " GLSL " +
                           text(GL_SHADING_LANGUAGE_VERSION) + "\n",
                       Priority::Info);
  gl->glGetError();
}

void GLRenderer::Initialize() {}

void GLRenderer::ReleaseUnused() {
  freed_programs_.clear();
  resource_manager_.ReleaseUnused(&freed_programs_);
  for (uint64_t uid : freed_programs_) uniform_plans_.erase(uid);
}

void GLRenderer::Clear() {
  gl_ = CurrentFunctions();
  ReleaseUnused();
  gl_->glEnable(GL_MULTISAMPLE);
  gl_->glEnable(GL_DEPTH_TEST);
  gl_->glEnable(GL_BLEND);
  gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl_->glEnable(GL_CULL_FACE);
  gl_->glCullFace(GL_BACK);
  gl_->glClearColor(0.0f, 0.0f, 0.2f, 0.0f);
  gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLRenderer::Setup(Scene& scene) {
  gl_ = CurrentFunctions();
  ReleaseUnused();
  lights_valid_ = false;
  asset_manager_ = &scene.GetAssetManager();
  switch (render_mode_) {
    case 2:
      gl_->glPointSize(3.0f);
      gl_->glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
      break;
    case 1: gl_->glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    case 0: gl_->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
    default: break;
  }
  scene.RenderPrepass();
  point_lights_.clear();
  directional_lights_.clear();
  for (const LightEntry& entry : scene.GetLights()) {
    Light* light = entry.first->GetComponent<Light>(ComponentType::Light);
    if (dynamic_cast<PointLight*>(light) != nullptr) {
      point_lights_.push_back(entry);
    } else if (dynamic_cast<DirectionalLight*>(light) != nullptr) {
      directional_lights_.push_back(entry);
    }
  }
}
