// Compiles and links the built-in shader files beside the test program the
// way the shader program asset does (stages added one at a time, attribute
// locations bound before each link), checks the inputs each program must
// report, and draws with the picking, unlit and wireframe programs to check
// what they write.
#include "float_target.h"
#include "gl_test.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct UniformSpec {
  const char* name;
  GLenum type;
};

struct ProgramCase {
  const char* label;
  const char* vertex;
  const char* fragment;
  const char* geometry;  // null when the program has no geometry stage
  std::vector<UniformSpec> uniforms;
};

std::string AssetPath(const std::string& relative) {
  return QCoreApplication::applicationDirPath().toStdString() + "/" + relative;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::vector<ProgramCase>& Cases() {
  static const std::vector<ProgramCase> cases = {
      {"Textured", "assets/texture.vert", "assets/texture.frag", nullptr,
       {{"DiffuseMap", GL_SAMPLER_2D},
        {"model_matrix", GL_FLOAT_MAT4},
        {"view_matrix", GL_FLOAT_MAT4},
        {"projection_matrix", GL_FLOAT_MAT4},
        {"dir_light_diffuse[0]", GL_FLOAT_VEC3},
        {"point_light_atten_quad[0]", GL_FLOAT}}},
      {"Unlit", "assets/default.vert", "assets/default.frag", nullptr,
       {{"Color", GL_FLOAT_VEC3},
        {"model_matrix", GL_FLOAT_MAT4},
        {"view_matrix", GL_FLOAT_MAT4},
        {"projection_matrix", GL_FLOAT_MAT4}}},
      {"Normals", "assets/normals.vert", "assets/normals.frag", "assets/normals.geom",
       {{"NormalLength", GL_FLOAT},
        {"NormalColor", GL_FLOAT_VEC3},
        {"model_matrix", GL_FLOAT_MAT4},
        {"view_matrix", GL_FLOAT_MAT4},
        {"projection_matrix", GL_FLOAT_MAT4}}},
      {"Wireframe", "assets/wireframe.vert", "assets/wireframe.frag", "assets/wireframe.geom",
       {{"model_matrix", GL_FLOAT_MAT4},
        {"view_matrix", GL_FLOAT_MAT4},
        {"projection_matrix", GL_FLOAT_MAT4}}},
      {"Picking", "assets/internal/position.vert", "assets/internal/position.frag", nullptr,
       {{"object_id", GL_INT},
        {"model_matrix", GL_FLOAT_MAT4},
        {"view_matrix", GL_FLOAT_MAT4},
        {"projection_matrix", GL_FLOAT_MAT4}}},
  };
  return cases;
}

class BuiltinShadersTest : public GLTest {
 protected:
  void TearDown() override {
    for (GLuint s : shaders_) gl()->glDeleteShader(s);
    for (GLuint p : programs_) gl()->glDeleteProgram(p);
    GLTest::TearDown();
  }

  // Compiles one stage from a file beside the test program; 0 on failure,
  // with the driver's log in log_.
  GLuint Compile(GLenum stage, const char* relative) {
    const std::string source = ReadFile(AssetPath(relative));
    if (source.empty()) {
      log_ = std::string("cannot read ") + AssetPath(relative);
      return 0;
    }
    GLuint shader = gl()->glCreateShader(stage);
    shaders_.push_back(shader);
    const char* text = source.c_str();
    gl()->glShaderSource(shader, 1, &text, nullptr);
    gl()->glCompileShader(shader);
    GLint ok = GL_FALSE;
    gl()->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
      char buffer[4096] = {};
      gl()->glGetShaderInfoLog(shader, sizeof(buffer), nullptr, buffer);
      log_ = std::string(relative) + ": " + buffer;
      return 0;
    }
    return shader;
  }

  // Links the given shaders with the fixed attribute locations; 0 on failure.
  GLuint Link(const std::vector<GLuint>& stages) {
    GLuint program = gl()->glCreateProgram();
    programs_.push_back(program);
    for (GLuint s : stages) gl()->glAttachShader(program, s);
    const std::pair<const char*, GLuint> locations[] = {
        {"position", 0}, {"normal", 1}, {"color", 2}, {"texcoord", 3}};
    for (const auto& [name, location] : locations) gl()->glBindAttribLocation(program, location, name);
    gl()->glLinkProgram(program);
    GLint ok = GL_FALSE;
    gl()->glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      char buffer[4096] = {};
      gl()->glGetProgramInfoLog(program, sizeof(buffer), nullptr, buffer);
      log_ = buffer;
      return 0;
    }
    return program;
  }

  // The program's active uniforms by the name the driver reports.
  std::map<std::string, GLenum> ActiveUniforms(GLuint program) {
    std::map<std::string, GLenum> result;
    GLint count = 0;
    gl()->glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
      char name[256] = {};
      GLsizei length = 0;
      GLint size = 0;
      GLenum type = 0;
      gl()->glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
      result[std::string(name, static_cast<size_t>(length))] = type;
    }
    return result;
  }

  // Builds the program of a case, stage after stage as the asset does.
  GLuint Build(const ProgramCase& c, bool with_geometry) {
    std::vector<GLuint> stages;
    const GLuint vs = Compile(GL_VERTEX_SHADER, c.vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, c.fragment);
    if (vs == 0 || fs == 0) return 0;
    stages = {vs, fs};
    if (with_geometry) {
      const GLuint gs = Compile(GL_GEOMETRY_SHADER, c.geometry);
      if (gs == 0) return 0;
      stages.push_back(gs);
    }
    return Link(stages);
  }

  // Renders one triangle with the current program into a 16 x 16 RGBA32F
  // target cleared to zero and returns the pixels, bottom row first. Normals,
  // when given, feed attribute 1.
  std::vector<float> DrawTriangle(const float (&clip_positions)[9], const float* normals = nullptr) {
    constexpr int kSize = 16;
    GLuint vao = 0, vbo = 0, nbo = 0;
    FloatTarget target;
    EXPECT_TRUE(target.Create(gl(), kSize));
    gl()->glDisable(GL_BLEND);
    gl()->glEnable(GL_DEPTH_TEST);
    gl()->glClearColor(0, 0, 0, 0);
    gl()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    gl()->glGenVertexArrays(1, &vao);
    gl()->glBindVertexArray(vao);
    gl()->glGenBuffers(1, &vbo);
    gl()->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    gl()->glBufferData(GL_ARRAY_BUFFER, sizeof(clip_positions), clip_positions, GL_STATIC_DRAW);
    gl()->glEnableVertexAttribArray(0);
    gl()->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    if (normals != nullptr) {
      gl()->glGenBuffers(1, &nbo);
      gl()->glBindBuffer(GL_ARRAY_BUFFER, nbo);
      gl()->glBufferData(GL_ARRAY_BUFFER, 9 * sizeof(float), normals, GL_STATIC_DRAW);
      gl()->glEnableVertexAttribArray(1);
      gl()->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    }
    gl()->glDrawArrays(GL_TRIANGLES, 0, 3);

    std::vector<float> pixels(4 * kSize * kSize, -1.0f);
    gl()->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, pixels.data());
    EXPECT_EQ(gl()->glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    gl()->glDeleteBuffers(1, &vbo);
    if (nbo != 0) gl()->glDeleteBuffers(1, &nbo);
    gl()->glDeleteVertexArrays(1, &vao);
    target.Release();
    return pixels;
  }

  // Sets the three matrices to identity, so positions are given in clip space.
  void IdentityMatrices(GLuint program) {
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const char* name : {"model_matrix", "view_matrix", "projection_matrix"}) {
      gl()->glUniformMatrix4fv(gl()->glGetUniformLocation(program, name), 1, GL_FALSE, kIdentity);
    }
  }

  std::string log_;

 private:
  std::vector<GLuint> shaders_;
  std::vector<GLuint> programs_;
};

// Covers the whole 16 x 16 target at clip depth 0.5.
constexpr float kFullScreen[9] = {-1, -1, 0.5f, 3, -1, 0.5f, -1, 3, 0.5f};

TEST_F(BuiltinShadersTest, EveryProgramLinksAndReportsItsInputs) {
  for (const ProgramCase& c : Cases()) {
    SCOPED_TRACE(c.label);
    // The asset links after each stage it receives: vertex alone, then with
    // the fragment stage, then with the geometry stage where there is one.
    const GLuint vs = Compile(GL_VERTEX_SHADER, c.vertex);
    ASSERT_NE(vs, 0u) << log_;
    ASSERT_NE(Link({vs}), 0u) << log_;

    const GLuint pair = Build(c, false);
    ASSERT_NE(pair, 0u) << log_;
    GLuint full = pair;
    if (c.geometry != nullptr) {
      full = Build(c, true);
      ASSERT_NE(full, 0u) << log_;
    }
    const std::map<std::string, GLenum> uniforms = ActiveUniforms(full);
    for (const UniformSpec& u : c.uniforms) {
      auto it = uniforms.find(u.name);
      ASSERT_NE(it, uniforms.end()) << "missing uniform " << u.name;
      EXPECT_EQ(it->second, u.type) << u.name;
    }
  }
}

TEST_F(BuiltinShadersTest, WireframeReportsNoMaterialInputs) {
  const ProgramCase& wireframe = Cases()[3];
  const GLuint program = Build(wireframe, true);
  ASSERT_NE(program, 0u) << log_;
  for (const auto& [name, type] : ActiveUniforms(program)) {
    EXPECT_TRUE(name == "model_matrix" || name == "view_matrix" || name == "projection_matrix")
        << "unexpected input " << name;
  }
}

TEST_F(BuiltinShadersTest, PickingWritesEyePositionAndEncodedObjectId) {
  const GLuint program = Build(Cases()[4], false);
  ASSERT_NE(program, 0u) << log_;
  gl()->glUseProgram(program);
  IdentityMatrices(program);
  for (int32_t id : {0, 5, 123456, 2130706430}) {
    SCOPED_TRACE(id);
    gl()->glUniform1i(gl()->glGetUniformLocation(program, "object_id"), id);
    const std::vector<float> pixels = DrawTriangle(kFullScreen);
    // Pixel (3, 12): centre at clip (-0.5625, 0.5625).
    const float* p = &pixels[4 * (12 * 16 + 3)];
    EXPECT_NEAR(p[0], -0.5625f, 1e-5f);
    EXPECT_NEAR(p[1], 0.5625f, 1e-5f);
    EXPECT_NEAR(p[2], 0.5f, 1e-5f);
    uint32_t bits = 0;
    std::memcpy(&bits, &p[3], sizeof(bits));
    EXPECT_EQ(bits, static_cast<uint32_t>(id) + 0x800001u);
    const int64_t decoded = static_cast<int32_t>(bits - 0x800001u);
    EXPECT_EQ(decoded, id);
  }
}

TEST_F(BuiltinShadersTest, PickingLeavesUndrawnPixelsAtZero) {
  const GLuint program = Build(Cases()[4], false);
  ASSERT_NE(program, 0u) << log_;
  gl()->glUseProgram(program);
  IdentityMatrices(program);
  gl()->glUniform1i(gl()->glGetUniformLocation(program, "object_id"), 0);
  // Lower-left half only: the top-right corner pixel stays empty.
  const float kLowerLeft[9] = {-1, -1, 0, 1, -1, 0, -1, 1, 0};
  const std::vector<float> pixels = DrawTriangle(kLowerLeft);
  EXPECT_EQ(pixels[4 * (15 * 16 + 15) + 3], 0.0f);
  EXPECT_GT(pixels[3], 0.0f);  // the smallest id still gives a non-zero A
}

TEST_F(BuiltinShadersTest, UnlitWritesItsColour) {
  const GLuint program = Build(Cases()[1], false);
  ASSERT_NE(program, 0u) << log_;
  gl()->glUseProgram(program);
  IdentityMatrices(program);
  gl()->glUniform3f(gl()->glGetUniformLocation(program, "Color"), 0.25f, 0.5f, 0.75f);
  const std::vector<float> pixels = DrawTriangle(kFullScreen);
  const float* p = &pixels[4 * (8 * 16 + 8)];
  EXPECT_FLOAT_EQ(p[0], 0.25f);
  EXPECT_FLOAT_EQ(p[1], 0.5f);
  EXPECT_FLOAT_EQ(p[2], 0.75f);
  EXPECT_FLOAT_EQ(p[3], 1.0f);
}

TEST_F(BuiltinShadersTest, WireframeDrawsEdgesNotTheInterior) {
  const GLuint program = Build(Cases()[3], true);
  ASSERT_NE(program, 0u) << log_;
  gl()->glUseProgram(program);
  IdentityMatrices(program);
  // A triangle inside the target: its left edge runs along x = -0.5, the
  // boundary of pixel columns 3 and 4, over rows 4 to 13.
  const float kInner[9] = {-0.5f, -0.5f, 0, 0.75f, -0.5f, 0, -0.5f, 0.75f, 0};
  const std::vector<float> pixels = DrawTriangle(kInner);
  int edge_pixels = 0;
  for (int row = 0; row < 16; ++row) {
    edge_pixels += pixels[4 * (row * 16 + 3) + 3] > 0.0f || pixels[4 * (row * 16 + 4) + 3] > 0.0f;
  }
  EXPECT_GE(edge_pixels, 8);
  EXPECT_EQ(pixels[4 * (7 * 16 + 7) + 3], 0.0f) << "the interior must stay empty";
}

TEST_F(BuiltinShadersTest, NormalsDrawsLinesAlongTheNormals) {
  const GLuint program = Build(Cases()[2], true);
  ASSERT_NE(program, 0u) << log_;
  gl()->glUseProgram(program);
  IdentityMatrices(program);
  gl()->glUniform1f(gl()->glGetUniformLocation(program, "NormalLength"), 1.0f);
  gl()->glUniform3f(gl()->glGetUniformLocation(program, "NormalColor"), 0, 1, 0);
  // Every vertex's normal points along +x; the lines from the three corners
  // run to the right, and the triangle itself is not filled.
  const float kInner[9] = {-0.9f, -0.9f, 0, -0.9f, 0.9f, 0, -0.8f, 0.0f, 0};
  const float kNormals[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};
  const std::vector<float> pixels = DrawTriangle(kInner, kNormals);
  // The line from (-0.8, 0) to (0.2, 0) crosses pixel column 8 (centre
  // x = 0.0625) at the boundary of rows 7 and 8.
  bool hit = false;
  for (int row = 7; row <= 8; ++row) {
    const float* p = &pixels[4 * (row * 16 + 8)];
    hit = hit || (p[1] == 1.0f && p[0] == 0.0f);
  }
  EXPECT_TRUE(hit);
}

}  // namespace
