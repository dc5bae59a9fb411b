// One GLRenderer pass over scenes of N boxes and over one mesh of a million triangles, each
// against a minimal hand-written OpenGL program in the same context, at the same size, drawing
// the same things: the icons of the two lights with the unlit program, then the meshes with the
// same Blinn-Phong program and lights. The baseline keeps one vertex array per mesh, binds it
// when it changes, sends the per-frame uniforms (view, projection, lights, material) once per
// frame and only the model matrix per object, with one indexed draw per object; like the
// renderer, it keeps the world matrices and light values of the unchanging scene from one frame
// to the next. Every iteration ends with glFinish, so the GPU work is inside the measured time. The "per_object"
// counter is the time per drawn object; BM_RatioToBaseline gives the renderer's time over the
// baseline's from passes made in turn ("cpu_ratio": the same in the process's CPU time).
#include <benchmark/benchmark.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "opengl/gizmo_lines.h"
#include "opengl/gl_renderer.h"
#include "opengl/gl_resource_manager.h"
#include "opengl/gl_shader_program.h"
#include "opengl/glsl_shader_factory.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/group_property.h"
#include "properties/resource_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/shader_program.h"
#include "scene/components/directional_light.h"
#include "scene/components/geometry.h"
#include "scene/components/light.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/point_light.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "support/gl_bench_main.h"
#include "support/paired_times.h"

namespace {

constexpr int kSize = 256;
const char kMillionMesh[] = "Million Triangles";

QOpenGLFunctions_4_0_Core* GL() {
  return QOpenGLContext::currentContext()->versionFunctions<QOpenGLFunctions_4_0_Core>();
}

// An RGBA8 colour target with depth of kSize x kSize, bound for the whole run.
class Target {
 public:
  Target() {
    QOpenGLFunctions_4_0_Core* gl = GL();
    gl->initializeOpenGLFunctions();
    gl->glGenRenderbuffers(2, buffers_);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
    gl->glGenFramebuffers(1, &framebuffer_);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  buffers_[0]);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  buffers_[1]);
    gl->glViewport(0, 0, kSize, kSize);
  }

 private:
  GLuint framebuffer_ = 0;
  GLuint buffers_[2] = {0, 0};
};

// A grid mesh of about a million triangles: 1000 x 500 cells in the XY plane, two each.
void FillMillionMesh(Mesh& mesh) {
  const int columns = 1000;
  const int rows = 500;
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<uint32_t> triangles;
  positions.reserve(static_cast<size_t>(columns + 1) * (rows + 1) * 3);
  normals.reserve(positions.capacity());
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      const float x = static_cast<float>(c) / columns - 0.5f;
      const float y = static_cast<float>(r) / rows - 0.5f;
      // A gentle wave so that the lighting varies over the surface.
      const float z = 0.05f * std::sin(20.0f * x) * std::cos(20.0f * y);
      for (float v : {x, y, z}) positions.push_back(v);
      for (float v : {0.0f, 0.0f, 1.0f}) normals.push_back(v);
    }
  }
  triangles.reserve(static_cast<size_t>(columns) * rows * 6);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const uint32_t v = static_cast<uint32_t>(r * (columns + 1) + c);
      const uint32_t up = v + columns + 1;
      for (uint32_t i : {v, v + 1, up + 1, v, up + 1, up}) triangles.push_back(i);
    }
  }
  mesh.SetPositions(positions);
  mesh.SetNormals(normals);
  mesh.SetTriangles(triangles);
}

// A scene of `count` boxes on a square grid filling the view (or, for count 0, one object with
// the million-triangle mesh), one directional and one point light, and the camera looking at it.
struct BenchScene {
  explicit BenchScene(int count) : scene("Bench", factory) {
    AssetManager& assets = scene.GetAssetManager();
    SceneObject* sun = scene.CreateDirectionalLight("Sun");
    sun->GetTransform()->rotation_.Set(glm::vec3(60, 20, 0));
    SceneObject* bulb = scene.CreatePointLight("Bulb");
    bulb->GetTransform()->translation_.Set(glm::vec3(0.5f, 0.5f, 1.5f));
    if (count == 0) {
      Mesh* mesh = assets.CreateMesh(kMillionMesh, MeshType::Triangles, true, true);
      FillMillionMesh(*mesh);
      SceneObject* object = scene.CreateMesh("Million", kMillionMesh);
      object->GetTransform()->scale_.Set(glm::vec3(2.0f));
      objects.push_back(object);
    } else {
      const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
      const float cell = 2.0f / side;
      for (int i = 0; i < count; ++i) {
        SceneObject* box = scene.CreateMesh("Box " + std::to_string(i), "Cube");
        Transform* t = box->GetTransform();
        t->translation_.Set(glm::vec3(-1.0f + cell * (i % side + 0.5f),
                                      -1.0f + cell * (i / side + 0.5f), 0.0f));
        t->rotation_.Set(glm::vec3(30, 40, 0));
        t->scale_.Set(glm::vec3(cell * 0.6f));
        objects.push_back(box);
      }
    }
    view = glm::lookAt(glm::vec3(0, 0, 3), glm::vec3(0), glm::vec3(0, 1, 0));
    projection = glm::perspective(glm::radians(45.0f), 1.0f, 0.1f, 100.0f);
  }

  GLSLShaderFactory factory;
  Scene scene;
  std::vector<SceneObject*> objects;
  glm::mat4 view;
  glm::mat4 projection;
};

BenchScene& SceneOf(int count) {
  static Target target;
  static std::map<int, std::unique_ptr<BenchScene>> scenes;
  std::unique_ptr<BenchScene>& scene = scenes[count];
  if (!scene) scene = std::make_unique<BenchScene>(count);
  return *scene;
}

// The CPU time of all the process's threads so far.
std::chrono::steady_clock::duration ProcessCpuTime() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

void ReportPerObject(benchmark::State& state, int objects) {
  state.counters["per_object"] = benchmark::Counter(
      objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RendererPass(benchmark::State& state, int count) {
  BenchScene& bench = SceneOf(count);
  GLRenderer renderer;
  QOpenGLFunctions_4_0_Core* gl = GL();
  const glm::vec2 screen(kSize, kSize);
  for (auto _ : state) {
    renderer.Clear();
    renderer.Setup(bench.scene);
    renderer.RenderNode(*bench.scene.GetSceneRoot(), bench.view, bench.projection, screen);
    gl->glFinish();
  }
  ReportPerObject(state, static_cast<int>(bench.objects.size()));
}

GLuint Compile(QOpenGLFunctions_4_0_Core* gl, GLenum stage, const std::string& source) {
  const GLuint shader = gl->glCreateShader(stage);
  const char* text = source.c_str();
  gl->glShaderSource(shader, 1, &text, nullptr);
  gl->glCompileShader(shader);
  return shader;
}

// The hand-written counterpart of one renderer pass.
class Baseline {
 public:
  explicit Baseline(BenchScene& bench) : bench_(bench), gl_(GL()) {
    AssetManager& assets = bench.scene.GetAssetManager();
    Material* material = assets.GetMaterial("Blinn-Phong Material");
    ShaderProgram* shader = material->GetShaderProgram();
    program_ = Link(*shader);
    unlit_program_ = Link(*assets.GetShaderProgram("Unlit Shader"));
    unlit_model_ = gl_->glGetUniformLocation(unlit_program_, "model_matrix");
    unlit_view_ = gl_->glGetUniformLocation(unlit_program_, "view_matrix");
    unlit_projection_ = gl_->glGetUniformLocation(unlit_program_, "projection_matrix");
    unlit_color_ = gl_->glGetUniformLocation(unlit_program_, "Color");
    for (const char* name : {"model_matrix", "view_matrix", "projection_matrix", "EmissiveColor",
                             "AmbientColor", "DiffuseColor", "SpecularColor", "Shininess"}) {
      locations_[name] = gl_->glGetUniformLocation(program_, name);
    }
    // Material values, read once as a hand-written program would hold them.
    GroupProperty* inputs = material->GetInputs();
    // (An input the driver optimised away has no property and no location.)
    for (const char* name : {"EmissiveColor", "AmbientColor", "DiffuseColor", "SpecularColor"}) {
      auto* color = dynamic_cast<ColorProperty*>(inputs->GetProperty(name));
      colors_[name] = color != nullptr ? glm::vec3(color->Get()) : glm::vec3(0.0f);
    }
    auto* shininess = dynamic_cast<DoubleProperty*>(inputs->GetProperty("Shininess"));
    shininess_ = shininess != nullptr ? static_cast<float>(shininess->Get()) : 0.0f;
    // One vertex array per mesh; the objects of a box scene share one.
    for (SceneObject* object : bench.objects) {
      Mesh* mesh = object->GetComponent<Geometry>(ComponentType::Geometry)->GetMesh();
      if (vertex_arrays_.count(mesh) == 0) vertex_arrays_[mesh] = Upload(*mesh);
      draws_.push_back({object->GetParentWorldMatrix() * object->GetTransform()->GetMatrix(),
                        vertex_arrays_[mesh], static_cast<GLsizei>(mesh->GetTriangles().size())});
    }
    // The lights, in view space, as the renderer computes them, and their icons: the point
    // light's at its world position and rotation, the directional light's arrow of four copies
    // of one line mesh placed in its world frame.
    bench.scene.RenderPrepass();
    const Lines point_icon = UploadLines(GizmoLines::PointLight());
    const Lines arrow = UploadLines(GizmoLines::DirectionalLightArrow());
    for (const auto& entry : bench.scene.GetLights()) {
      Light* light = entry.first->GetComponent<Light>(ComponentType::Light);
      const bool point = dynamic_cast<PointLight*>(light) != nullptr;
      const glm::vec3 color(light->diffuse_.Get());
      if (point) {
        icons_.push_back({RigidPart(entry.second), point_icon.vertex_array, point_icon.count, color});
      } else {
        const glm::mat4 identity(1.0f);
        const glm::vec3 up(0.0f, 1.0f, 0.0f);
        const glm::mat4 placements[4] = {
            glm::rotate(identity, glm::radians(90.0f), up),
            glm::translate(identity, glm::vec3(0.0f, 0.0f, -0.2f)),
            glm::rotate(glm::translate(identity, glm::vec3(0.17320508f, 0.0f, 0.1f)),
                        glm::radians(60.0f), up),
            glm::rotate(glm::translate(identity, glm::vec3(-0.17320508f, 0.0f, 0.1f)),
                        glm::radians(-60.0f), up),
        };
        for (const glm::mat4& placement : placements) {
          icons_.push_back({entry.second * placement, arrow.vertex_array, arrow.count, color});
        }
      }
      Lights& lights = point ? point_ : directional_;
      const int slot = lights.count++;
      lights.diffuse[slot] = glm::vec3(light->diffuse_.Get());
      lights.specular[slot] = glm::vec3(light->specular_.Get());
      lights.ambient[slot] = glm::vec3(light->ambient_.Get());
      lights.vector[slot] = glm::vec3(bench.view * entry.second *
                                      (point ? glm::vec4(0, 0, 0, 1) : glm::vec4(0, -1, 0, 0)));
      if (auto* bulb = dynamic_cast<PointLight*>(light)) {
        lights.atten[0][slot] = static_cast<float>(bulb->const_atten_.Get());
        lights.atten[1][slot] = static_cast<float>(bulb->linear_atten_.Get());
        lights.atten[2][slot] = static_cast<float>(bulb->quad_atten_.Get());
      }
    }
  }

  ~Baseline() {
    for (GLuint buffer : buffers_) gl_->glDeleteBuffers(1, &buffer);
    for (GLuint vertex_array : all_vertex_arrays_) gl_->glDeleteVertexArrays(1, &vertex_array);
    gl_->glDeleteProgram(program_);
    gl_->glDeleteProgram(unlit_program_);
  }

  // The same frame state as the renderer's Clear, so both produce the same image.
  void Draw() {
    gl_->glEnable(GL_MULTISAMPLE);
    gl_->glEnable(GL_DEPTH_TEST);
    gl_->glEnable(GL_BLEND);
    gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_->glEnable(GL_CULL_FACE);
    gl_->glCullFace(GL_BACK);
    gl_->glClearColor(0.0f, 0.0f, 0.2f, 0.0f);
    gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The light icons come first, as the lights come first in the scene's tree.
    gl_->glUseProgram(unlit_program_);
    gl_->glUniformMatrix4fv(unlit_view_, 1, GL_FALSE, glm::value_ptr(bench_.view));
    gl_->glUniformMatrix4fv(unlit_projection_, 1, GL_FALSE, glm::value_ptr(bench_.projection));
    GLuint bound = 0;
    for (const Icon& icon : icons_) {
      gl_->glUniformMatrix4fv(unlit_model_, 1, GL_FALSE, glm::value_ptr(icon.model));
      gl_->glUniform3fv(unlit_color_, 1, glm::value_ptr(icon.color));
      if (icon.vertex_array != bound) gl_->glBindVertexArray(bound = icon.vertex_array);
      gl_->glDrawArrays(GL_LINES, 0, icon.vertex_count);
    }
    gl_->glUseProgram(program_);
    gl_->glUniformMatrix4fv(locations_["view_matrix"], 1, GL_FALSE, glm::value_ptr(bench_.view));
    gl_->glUniformMatrix4fv(locations_["projection_matrix"], 1, GL_FALSE,
                            glm::value_ptr(bench_.projection));
    UploadLights("dir_light", directional_, false);
    UploadLights("point_light", point_, true);
    // Every object has the same material: its values are sent once per frame.
    for (const char* name : {"EmissiveColor", "AmbientColor", "DiffuseColor", "SpecularColor"}) {
      gl_->glUniform3fv(locations_[name], 1, glm::value_ptr(colors_[name]));
    }
    gl_->glUniform1f(locations_["Shininess"], shininess_);
    const GLint model = locations_["model_matrix"];
    for (const DrawItem& draw : draws_) {
      gl_->glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(draw.model));
      if (draw.vertex_array != bound) gl_->glBindVertexArray(bound = draw.vertex_array);
      gl_->glDrawElements(GL_TRIANGLES, draw.index_count, GL_UNSIGNED_INT, nullptr);
    }
    gl_->glBindVertexArray(0);
  }

 private:
  struct DrawItem {
    glm::mat4 model;
    GLuint vertex_array;
    GLsizei index_count;
  };
  struct Icon {
    glm::mat4 model;
    GLuint vertex_array;
    GLsizei vertex_count;
    glm::vec3 color;
  };
  struct Lines {
    GLuint vertex_array;
    GLsizei count;
  };
  struct Lights {
    int count = 0;
    glm::vec3 diffuse[4] = {};
    glm::vec3 specular[4] = {};
    glm::vec3 ambient[4] = {};
    glm::vec3 vector[4] = {};  // direction or position
    float atten[3][4] = {};    // constant, linear, quadratic
  };

  GLuint Link(const ShaderProgram& shader) {
    const GLuint program = gl_->glCreateProgram();
    const GLuint vertex =
        Compile(gl_, GL_VERTEX_SHADER, shader.GetShaderSource(ShaderType::Vertex));
    const GLuint fragment =
        Compile(gl_, GL_FRAGMENT_SHADER, shader.GetShaderSource(ShaderType::Fragment));
    gl_->glAttachShader(program, vertex);
    gl_->glAttachShader(program, fragment);
    gl_->glBindAttribLocation(program, 0, "position");
    gl_->glBindAttribLocation(program, 1, "normal");
    gl_->glBindAttribLocation(program, 3, "texcoord");
    gl_->glLinkProgram(program);
    gl_->glDeleteShader(vertex);
    gl_->glDeleteShader(fragment);
    return program;
  }

  // The rotation and translation of a world matrix, scale dropped.
  static glm::mat4 RigidPart(const glm::mat4& m) {
    glm::mat4 rigid(1.0f);
    for (int i = 0; i < 3; ++i) rigid[i] = glm::vec4(glm::normalize(glm::vec3(m[i])), 0.0f);
    rigid[3] = m[3];
    return rigid;
  }

  // A vertex array of line segments, consecutive position pairs.
  Lines UploadLines(const std::vector<float>& positions) {
    GLuint vertex_array = 0;
    gl_->glGenVertexArrays(1, &vertex_array);
    all_vertex_arrays_.push_back(vertex_array);
    gl_->glBindVertexArray(vertex_array);
    GLuint buffer = 0;
    gl_->glGenBuffers(1, &buffer);
    buffers_.push_back(buffer);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)),
                      positions.data(), GL_STATIC_DRAW);
    gl_->glEnableVertexAttribArray(0);
    gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl_->glBindVertexArray(0);
    return {vertex_array, static_cast<GLsizei>(positions.size() / 3)};
  }

  GLuint Upload(const Mesh& mesh) {
    GLuint vertex_array = 0;
    gl_->glGenVertexArrays(1, &vertex_array);
    all_vertex_arrays_.push_back(vertex_array);
    gl_->glBindVertexArray(vertex_array);
    const auto attribute = [this](GLuint location, const std::vector<float>& data, GLint size) {
      if (data.empty()) return;
      GLuint buffer = 0;
      gl_->glGenBuffers(1, &buffer);
      buffers_.push_back(buffer);
      gl_->glBindBuffer(GL_ARRAY_BUFFER, buffer);
      gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)),
                        data.data(), GL_STATIC_DRAW);
      gl_->glEnableVertexAttribArray(location);
      gl_->glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, 0, nullptr);
    };
    attribute(0, mesh.GetPositions(), 3);
    attribute(1, mesh.GetNormals(), 3);
    attribute(3, mesh.GetUVs(), 2);
    GLuint indices = 0;
    gl_->glGenBuffers(1, &indices);
    buffers_.push_back(indices);
    gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                      static_cast<GLsizeiptr>(mesh.GetTriangles().size() * sizeof(uint32_t)),
                      mesh.GetTriangles().data(), GL_STATIC_DRAW);
    gl_->glBindVertexArray(0);
    return vertex_array;
  }

  void UploadLights(const std::string& prefix, const Lights& lights, bool point) {
    const auto vec3s = [this](const std::string& name, const glm::vec3* values) {
      gl_->glUniform3fv(gl_->glGetUniformLocation(program_, name.c_str()), 4,
                        glm::value_ptr(values[0]));
    };
    vec3s(prefix + "_diffuse", lights.diffuse);
    vec3s(prefix + "_specular", lights.specular);
    vec3s(prefix + "_ambient", lights.ambient);
    vec3s(prefix + (point ? "_position" : "_direction"), lights.vector);
    if (point) {
      gl_->glUniform1fv(gl_->glGetUniformLocation(program_, "point_light_atten_const"), 4,
                        lights.atten[0]);
      gl_->glUniform1fv(gl_->glGetUniformLocation(program_, "point_light_atten_linear"), 4,
                        lights.atten[1]);
      gl_->glUniform1fv(gl_->glGetUniformLocation(program_, "point_light_atten_quad"), 4,
                        lights.atten[2]);
    }
  }

  BenchScene& bench_;
  QOpenGLFunctions_4_0_Core* gl_;
  GLuint program_ = 0;
  GLuint unlit_program_ = 0;
  GLint unlit_model_ = -1;
  GLint unlit_view_ = -1;
  GLint unlit_projection_ = -1;
  GLint unlit_color_ = -1;
  std::vector<Icon> icons_;
  std::vector<GLuint> all_vertex_arrays_;
  std::map<std::string, GLint> locations_;
  std::map<std::string, glm::vec3> colors_;
  float shininess_ = 0.0f;
  std::map<const Mesh*, GLuint> vertex_arrays_;
  std::vector<GLuint> buffers_;
  std::vector<DrawItem> draws_;
  Lights directional_;
  Lights point_;
};

void BaselinePass(benchmark::State& state, int count) {
  BenchScene& bench = SceneOf(count);
  Baseline baseline(bench);
  QOpenGLFunctions_4_0_Core* gl = GL();
  for (auto _ : state) {
    baseline.Draw();
    gl->glFinish();
  }
  ReportPerObject(state, static_cast<int>(bench.objects.size()));
}

std::vector<uint8_t> ReadImage(QOpenGLFunctions_4_0_Core* gl) {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(kSize) * kSize * 4);
  gl->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// Both passes in turn within every iteration, each timed on its own, so that drift of the
// machine's speed during the run falls on both alike: "ratio" is the renderer's total time over
// the baseline's, the figure the renderer is held to. Argument 0 is the million-triangle mesh.
// "differing_pixels" counts the pixels where the two images differ; 0 shows that both drew the
// same.
void BM_RatioToBaseline(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  BenchScene& bench = SceneOf(count);
  Baseline baseline(bench);
  GLRenderer renderer;
  QOpenGLFunctions_4_0_Core* gl = GL();
  const glm::vec2 screen(kSize, kSize);
  baseline.Draw();
  const std::vector<uint8_t> expected = ReadImage(gl);
  renderer.Clear();
  renderer.Setup(bench.scene);
  renderer.RenderNode(*bench.scene.GetSceneRoot(), bench.view, bench.projection, screen);
  const std::vector<uint8_t> drawn = ReadImage(gl);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < drawn.size(); i += 4) {
    differing += std::memcmp(&drawn[i], &expected[i], 4) != 0;
  }
  state.counters["differing_pixels"] = static_cast<double>(differing);
  using Clock = std::chrono::steady_clock;
  Clock::duration baseline_time{};
  Clock::duration renderer_time{};
  Clock::duration baseline_cpu{};
  Clock::duration renderer_cpu{};
  for (auto _ : state) {
    const Clock::duration cpu_start = ProcessCpuTime();
    const Clock::time_point start = Clock::now();
    baseline.Draw();
    gl->glFinish();
    const Clock::time_point middle = Clock::now();
    const Clock::duration cpu_middle = ProcessCpuTime();
    renderer.Clear();
    renderer.Setup(bench.scene);
    renderer.RenderNode(*bench.scene.GetSceneRoot(), bench.view, bench.projection, screen);
    gl->glFinish();
    const Clock::time_point end = Clock::now();
    const Clock::duration cpu_end = ProcessCpuTime();
    baseline_time += middle - start;
    renderer_time += end - middle;
    baseline_cpu += cpu_middle - cpu_start;
    renderer_cpu += cpu_end - cpu_middle;
  }
  ReportPairedTimes<std::micro>(state, "baseline_us", baseline_time, "renderer_us", renderer_time);
  // The same in the CPU time of the whole process (the rasterizer's threads included), which a
  // machine busy with other programs inflates less than the time on the clock.
  ReportPairedTimes<std::micro>(state, "baseline_cpu_us", baseline_cpu, "renderer_cpu_us",
                                renderer_cpu, "cpu_ratio");
}

// The parts of a pass, per object, over the box scenes. The walk alone: a name filter that no
// object matches leaves the model matrix stack, the filter test and the children, and draws
// nothing.
void BM_WalkWithoutDrawing(benchmark::State& state) {
  BenchScene& bench = SceneOf(static_cast<int>(state.range(0)));
  GLRenderer renderer;
  renderer.name_filter_ = "no object has this name";
  for (auto _ : state) {
    renderer.Setup(bench.scene);
    renderer.RenderNode(*bench.scene.GetSceneRoot(), bench.view, bench.projection,
                        glm::vec2(kSize, kSize));
  }
  ReportPerObject(state, static_cast<int>(bench.objects.size()));
}

// The same walk after an object's enabled flag was turned off and on again, as a view does with
// its gizmo groups around its passes: the tree is as it was, so the pass should cost what the
// walk alone costs, not a new draw list.
void BM_WalkAfterEnabledToggle(benchmark::State& state) {
  BenchScene& bench = SceneOf(static_cast<int>(state.range(0)));
  GLRenderer renderer;
  renderer.name_filter_ = "no object has this name";
  SceneObject& toggled = *bench.objects.front();
  for (auto _ : state) {
    toggled.SetEnabled(false);
    toggled.SetEnabled(true);
    renderer.Setup(bench.scene);
    renderer.RenderNode(*bench.scene.GetSceneRoot(), bench.view, bench.projection,
                        glm::vec2(kSize, kSize));
  }
  ReportPerObject(state, static_cast<int>(bench.objects.size()));
}

// The GPU-copy look-ups of one draw, for every object: its mesh and its material's program.
void BM_CacheLookup(benchmark::State& state) {
  BenchScene& bench = SceneOf(static_cast<int>(state.range(0)));
  GLRenderer renderer;
  GLResourceManager& cache = renderer.GetResourceManager();
  std::vector<std::pair<Mesh*, ShaderProgram*>> draws;
  for (SceneObject* object : bench.objects) {
    Mesh* mesh = object->GetComponent<Geometry>(ComponentType::Geometry)->GetMesh();
    Material* material =
        object->GetComponent<MeshRenderer>(ComponentType::MeshRenderer)->GetMaterial();
    draws.emplace_back(mesh, material->GetShaderProgram());
  }
  for (auto _ : state) {
    for (const auto& draw : draws) {
      benchmark::DoNotOptimize(&cache.GetGLMesh(*draw.first));
      benchmark::DoNotOptimize(&cache.GetGLShaderProgram(*draw.second));
    }
  }
  ReportPerObject(state, static_cast<int>(bench.objects.size()));
}

// The uniform upload of one draw made outside a walk, for every object: the program made
// current, the material inputs and built-ins compared with what the program holds and sent when
// they differ (here only the first time), and the light arrays computed and compared. Within a
// walk the program and the light arrays carry over from draw to draw, so this is an upper bound
// of the upload's share of a pass.
void BM_UniformUpload(benchmark::State& state) {
  BenchScene& bench = SceneOf(static_cast<int>(state.range(0)));
  GLRenderer renderer;
  renderer.Setup(bench.scene);
  Material* material = bench.scene.GetAssetManager().GetMaterial("Blinn-Phong Material");
  GLShaderProgram& program =
      renderer.GetResourceManager().GetGLShaderProgram(*material->GetShaderProgram());
  for (auto _ : state) {
    for (std::size_t i = 0; i < bench.objects.size(); ++i) renderer.SetUniforms(program, *material);
  }
  ReportPerObject(state, static_cast<int>(bench.objects.size()));
}

void BM_RendererBoxes(benchmark::State& state) {
  RendererPass(state, static_cast<int>(state.range(0)));
}
void BM_BaselineBoxes(benchmark::State& state) {
  BaselinePass(state, static_cast<int>(state.range(0)));
}
void BM_RendererMillionTriangles(benchmark::State& state) { RendererPass(state, 0); }
void BM_BaselineMillionTriangles(benchmark::State& state) { BaselinePass(state, 0); }

}  // namespace

// Wall-clock time: the GPU (or the software rasteriser's threads) works outside this thread.
BENCHMARK(BM_BaselineBoxes)
    ->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RendererBoxes)
    ->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BaselineMillionTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RendererMillionTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WalkWithoutDrawing)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkAfterEnabledToggle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CacheLookup)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UniformUpload)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RatioToBaseline)
    ->Arg(1000)->Arg(10000)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

VORLA_GL_BENCHMARK_MAIN();
