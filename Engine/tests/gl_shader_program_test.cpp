/*
 * Exercises GLShaderProgram against a live GL context: compiling and linking stages from text or
 * files, choosing built-in sources for empty paths, reflecting uniforms, versioning, change
 * notices, copying, and creation through GLSLShaderFactory. The GLShaderProgramTest fixture
 * captures every log line into lines_, renders into an 8x8 RGBA8 renderbuffer, and keeps a vertex
 * array holding one triangle that covers the whole viewport. Tests drive a program through
 * SetShader, then check the log, stored sources, inputs and the GL program name, and read back the
 * centre pixel with Draw. ScopedWorkingDirectory gives file-based tests an empty temporary working
 * directory that is removed afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gl_test.h"
#include "logger.h"
#include "opengl/gl_shader_program.h"
#include "opengl/glsl_shader_factory.h"
#include "properties/file_property.h"
#include "resource/shader_program.h"
#include "value_recorder.h"

namespace {

using Pixel = std::array<int, 4>;
using LogLine = std::pair<std::string, Priority>;

const Pixel kPink = {255, 71, 242, 255};  // (1, 0.28, 0.95, 1)
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};

// Passes the position through; needs no uniforms.
const char kPlainVertex[] =
    "#version 150\n"
    "in vec3 position;\n"
    "void main() { gl_Position = vec4(position, 1.0); }\n";

const char kGreenFragment[] =
    "#version 150\n"
    "out vec4 outColor;\n"
    "void main() { outColor = vec4(0, 1, 0, 1); }\n";

const char kBlueFragment[] =
    "#version 150\n"
    "uniform vec3 tintColor;\n"
    "out vec4 outColor;\n"
    "void main() { outColor = vec4(tintColor + vec3(0, 0, 1), 1); }\n";  // tint stays 0

// Reads the input that the geometry stage of one test writes.
const char kExtraFragment[] =
    "#version 150\n"
    "in vec3 extra;\n"
    "out vec4 outColor;\n"
    "void main() { outColor = vec4(extra, 1); }\n";

// Writes "extra" as a vec3; kVec4ExtraFragment reads it as a vec4, so the two do not link.
const char kVec3ExtraVertex[] =
    "#version 150\n"
    "in vec3 position;\n"
    "out vec3 extra;\n"
    "void main() { extra = vec3(1, 0, 0); gl_Position = vec4(position, 1.0); }\n";

const char kVec4ExtraFragment[] =
    "#version 150\n"
    "in vec4 extra;\n"
    "out vec4 outColor;\n"
    "void main() { outColor = extra; }\n";

// Links with kVec4ExtraFragment, which then draws red.
const char kVec4ExtraVertex[] =
    "#version 150\n"
    "in vec3 position;\n"
    "out vec4 extra;\n"
    "void main() { extra = vec4(1, 0, 0, 1); gl_Position = vec4(position, 1.0); }\n";

// Compiles, but calls a function that no shader defines.
const char kUnlinkableFragment[] =
    "#version 150\n"
    "vec4 Tint();\n"
    "out vec4 outColor;\n"
    "void main() { outColor = Tint(); }\n";

// A GL context with the log captured, a small colour framebuffer and a full-screen triangle.
class GLShaderProgramTest : public GLTest {
 protected:
  // Side of the square colour target in pixels; Draw reads pixel (4, 4), which is its centre.
  static constexpr int kSize = 8;

  void SetUp() override {
    GLTest::SetUp();
    // Skips all GL set-up when the base set-up failed fatally, so no GL call runs without a
    // context.
    if (HasFatalFailure()) return;
    // Drains errors left over from earlier work so that GL state checks in the tests start clean.
    while (gl()->glGetError() != GL_NO_ERROR) {
    }
    // Records every message and priority in lines_, so tests can assert the exact log that an
    // operation produced, including that it produced none.
    Debug::Log.AttachListener("GLShaderProgramTest", [this](std::string message, Priority p) {
      lines_.emplace_back(std::move(message), p);
    });

    gl()->glGenFramebuffers(1, &framebuffer_);
    gl()->glGenRenderbuffers(1, &colour_);
    gl()->glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    gl()->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl()->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                    colour_);
    // Every draw and glReadPixels goes through this framebuffer, so an incomplete one would make
    // every colour check meaningless.
    ASSERT_EQ(gl()->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // The vertices (-1,-1), (3,-1) and (-1,3) give a triangle whose long edge x + y = 2 passes
    // through the corner (1,1), so it covers the whole clip square and every pixel is drawn.
    const float triangle[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    gl()->glGenVertexArrays(1, &vertex_array_);
    gl()->glBindVertexArray(vertex_array_);
    gl()->glGenBuffers(1, &buffer_);
    gl()->glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    gl()->glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
    // The vertex array feeds the attribute slot that GLShaderProgram::AttributeLocations() gives
    // for "position", so the test shaders must declare their input under that name.
    gl()->glEnableVertexAttribArray(GLShaderProgram::AttributeLocations()["position"]);
    // Three tightly packed floats per vertex, hence the 12-byte stride, read from offset 0 of
    // buffer_.
    gl()->glVertexAttribPointer(GLShaderProgram::AttributeLocations()["position"], 3, GL_FLOAT,
                                GL_FALSE, 12, nullptr);
    // Unbinding keeps later buffer or attribute calls from changing the recorded triangle set-up.
    gl()->glBindVertexArray(0);
  }

  // Detaches the listener before the base tear-down, so messages logged while the context goes
  // away do not reach lines_.
  void TearDown() override {
    Debug::Log.DetachListener("GLShaderProgramTest");
    // gl() is null when set-up failed before a context existed; in that case no names were
    // generated and there is nothing to delete.
    if (gl() != nullptr) {
      gl()->glDeleteBuffers(1, &buffer_);
      gl()->glDeleteVertexArrays(1, &vertex_array_);
      gl()->glDeleteRenderbuffers(1, &colour_);
      gl()->glDeleteFramebuffers(1, &framebuffer_);
    }
    GLTest::TearDown();
  }

  // Clears to black, draws the triangle with the program (identity matrices where it has them)
  // and returns the centre pixel.
  Pixel Draw(const GLShaderProgram& program) {
    // Rebinding the framebuffer and viewport each time keeps the result independent of whatever
    // state an earlier call left.
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl()->glViewport(0, 0, kSize, kSize);
    gl()->glClearColor(0, 0, 0, 1);
    gl()->glClear(GL_COLOR_BUFFER_BIT);
    gl()->glUseProgram(program.GetProgram());
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Identity matrices make the built-in vertex stage pass positions through unchanged; programs
    // without these uniforms report a negative location and are skipped.
    for (const char* name : {"model_matrix", "view_matrix", "projection_matrix"}) {
      int32_t location = program.GetUniformLocation(name);
      if (location >= 0) gl()->glUniformMatrix4fv(location, 1, GL_FALSE, identity);
    }
    gl()->glBindVertexArray(vertex_array_);
    gl()->glDrawArrays(GL_TRIANGLES, 0, 3);
    gl()->glBindVertexArray(0);
    // Unbinds the program, so a later program change is seen only through a fresh Draw.
    gl()->glUseProgram(0);
    unsigned char rgba[4] = {};
    // Reads a single pixel at the centre; the GL_RGBA8 target matches the unsigned-byte read
    // format.
    gl()->glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
  }

  static void ExpectColour(const Pixel& actual, const Pixel& expected) {
    // A tolerance of one step absorbs rounding of float colours to 8 bits, e.g. 0.28 * 255 = 71.4
    // becomes 71 and 0.95 * 255 = 242.25 becomes 242.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1) << "channel " << i;
  }

  // A program with the plain vertex stage and the given fragment source.
  std::unique_ptr<GLShaderProgram> MakeProgram(const char* fragment) {
    // The vertex stage is set first, so the fragment stage is the call that produces a complete
    // program.
    auto program = std::make_unique<GLShaderProgram>("Program");
    program->SetShader("Plain Vert", kPlainVertex, ShaderType::Vertex);
    program->SetShader("Frag", fragment, ShaderType::Fragment);
    return program;
  }

  // Turns the input list into a name-keyed map, so comparisons ignore the order of reflection; a
  // repeated name keeps only the type seen last.
  static std::map<std::string, ShaderInputType> InputsByName(const ShaderProgram& program) {
    std::map<std::string, ShaderInputType> inputs;
    for (const ShaderInput& input : program.GetShaderInputs()) inputs[input.name] = input.type;
    return inputs;
  }

  // Log messages with their priorities, in arrival order, filled by the listener attached in
  // SetUp.
  std::vector<LogLine> lines_;
  // GL object names, zero until SetUp generates them.
  GLuint framebuffer_ = 0;
  GLuint colour_ = 0;
  GLuint vertex_array_ = 0;
  GLuint buffer_ = 0;
};

// A temporary directory that is the working directory while it lives.
class ScopedWorkingDirectory {
 public:
  ScopedWorkingDirectory() {
    // mkdtemp rewrites the X characters in place, so the pattern must be a writable array rather
    // than a string literal.
    char pattern[] = "/tmp/gl_shader_program_test_XXXXXX";
    dir_ = mkdtemp(pattern);
    // With a null buffer getcwd returns a heap string; it is copied into previous_ before being
    // released.
    char* previous = getcwd(nullptr, 0);
    previous_ = previous;
    std::free(previous);
    EXPECT_EQ(chdir(dir_.c_str()), 0);
  }
  ~ScopedWorkingDirectory() {
    EXPECT_EQ(chdir(previous_.c_str()), 0);
    // The single quotes keep the generated directory name as one shell word.
    std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  static void Write(const std::string& path, const std::string& text) {
    // Truncating ensures that a second write to the same path fully replaces the text instead of
    // leaving a tail of the old content.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
  }

 private:
  // Absolute path of the temporary directory made by mkdtemp.
  std::string dir_;
  // Working directory to return to before the temporary one is deleted.
  std::string previous_;
};

TEST_F(GLShaderProgramTest, EmptyStagePathsCompileTheBuiltInSourcesAndDrawPink) {
  GLShaderProgram program("Default");
  EXPECT_TRUE(program.GetShaderInputs().empty());
  // A program with no stages has nothing linked, so validation fails and there are no inputs.
  EXPECT_FALSE(program.Validate());  // nothing linked yet

  // Empty paths select the built-in sources; after both calls the program links and its three
  // matrix uniforms become inputs.
  program.SetShader("", ShaderType::Vertex);
  program.SetShader("", ShaderType::Fragment);

  // Apart from the version line, the built-in sources have no line breaks, so this comparison
  // depends on exact characters.
  EXPECT_EQ(program.GetShaderSource(ShaderType::Vertex),
            "#version 150\nin vec3 position;uniform mat4 model_matrix;uniform mat4 view_matrix;"
            "uniform mat4 projection_matrix;void main() {   gl_Position = projection_matrix * "
            "view_matrix * model_matrix * vec4(position, 1.0);}");
  EXPECT_EQ(program.GetShaderSource(ShaderType::Fragment),
            "#version 150\nout vec4 outColor;void main() {   outColor = vec4(1, 0.28, 0.95, 1);}");
  // An empty path selects no built-in geometry stage, so that source stays empty.
  EXPECT_EQ(program.GetShaderSource(ShaderType::Geometry), "");
  const std::map<std::string, ShaderInputType> expected = {
      {"model_matrix", ShaderInputType::Mat4},
      {"view_matrix", ShaderInputType::Mat4},
      {"projection_matrix", ShaderInputType::Mat4}};
  EXPECT_EQ(InputsByName(program), expected);
  EXPECT_TRUE(program.Validate());
  ExpectColour(Draw(program), kPink);
  // Choosing the built-in sources logs nothing.
  EXPECT_TRUE(lines_.empty());
}

TEST_F(GLShaderProgramTest, EmptyGeometryPathKeepsACompiledGeometryStage) {
  const char geometry[] =
      "#version 150\n"
      "layout(triangles) in;\n"
      "layout(triangle_strip, max_vertices = 3) out;\n"
      "out vec3 extra;\n"
      "void main() {\n"
      "  for (int i = 0; i < 3; ++i) {\n"
      "    extra = vec3(0, 0, 1); gl_Position = gl_in[i].gl_Position; EmitVertex();\n"
      "  }\n"
      "  EndPrimitive();\n"
      "}\n";
  auto program = std::make_unique<GLShaderProgram>("Program");
  program->SetShader("Plain Vert", kPlainVertex, ShaderType::Vertex);
  program->SetShader("Geom", geometry, ShaderType::Geometry);
  program->SetShader("Frag", kExtraFragment, ShaderType::Fragment);
  // The geometry stage sets extra to blue for each vertex, so a blue pixel proves that all three
  // stages linked.
  ExpectColour(Draw(*program), kBlue);

  NoticeCounter counter;
  program->changed_.Add(&counter, &NoticeCounter::On);
  const uint64_t version = program->GetVersion();
  const unsigned int linked = program->GetProgram();
  // An empty geometry path only raises the version: the linked program, the stored source and the
  // absence of change notices all show the compiled stage is kept.
  program->SetShader("", ShaderType::Geometry);
  EXPECT_EQ(program->GetVersion(), version + 1);
  EXPECT_EQ(program->GetProgram(), linked);
  EXPECT_EQ(program->GetShaderSource(ShaderType::Geometry), geometry);
  EXPECT_EQ(counter.count, 0);
  ExpectColour(Draw(*program), kBlue);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(GLShaderProgramTest, EveryStageAttemptRaisesTheVersionOfAnAsset) {
  GLShaderProgram program("Program");
  // A new asset starts at version 1, and each SetShader call raises it by one whether the stage
  // compiles, fails to compile, fails to link or cannot be read.
  EXPECT_EQ(program.GetVersion(), 1u);
  program.SetShader("Plain Vert", kPlainVertex, ShaderType::Vertex);
  EXPECT_EQ(program.GetVersion(), 2u);
  program.SetShader("Broken", "#version 150\nnot glsl", ShaderType::Fragment);
  EXPECT_EQ(program.GetVersion(), 3u);
  program.SetShader("Unlinkable", kUnlinkableFragment, ShaderType::Fragment);
  EXPECT_EQ(program.GetVersion(), 4u);
  program.SetShader("missing/file.frag", ShaderType::Fragment);
  EXPECT_EQ(program.GetVersion(), 5u);
  program.SetShader("", ShaderType::Geometry);
  EXPECT_EQ(program.GetVersion(), 6u);
  program.SetShader("", ShaderType::Fragment);
  // Only growth past 6 is checked for the relink that the built-in fragment source triggers.
  EXPECT_GT(program.GetVersion(), 6u);
}

TEST_F(GLShaderProgramTest, OtherTypeValueChangesNothing) {
  GLShaderProgram program("Program");
  program.SetShader("", ShaderType::Vertex);
  const uint64_t version = program.GetVersion();
  // A type value outside the listed stages is ignored: no path or source is stored, the version is
  // unchanged and nothing is logged.
  program.SetShader("assets/default.frag", static_cast<ShaderType>(7));
  for (ShaderType type : {ShaderType::Vertex, ShaderType::Fragment, ShaderType::Geometry})
    EXPECT_EQ(program.GetShaderPath(type), "");
  EXPECT_EQ(program.GetVersion(), version);
  EXPECT_EQ(program.GetShaderSource(ShaderType::Fragment), "");
  EXPECT_TRUE(lines_.empty());
}

TEST_F(GLShaderProgramTest, CompileErrorIsLoggedAndKeepsThePreviousStage) {
  auto program = MakeProgram(kBlueFragment);
  NoticeCounter counter;
  program->changed_.Add(&counter, &NoticeCounter::On);
  const unsigned int linked = program->GetProgram();
  const auto inputs = InputsByName(*program);
  // tintColor must be reflected here, so the comparison after the failed compile checks that a
  // real input was kept.
  ASSERT_EQ(inputs.count("tintColor"), 1u);

  program->SetShader("Broken Frag", "#version 150\nout vec4 c; void main() { c = nope; }",
                     ShaderType::Fragment);

  // A compile failure logs an error naming the label, followed by an info line holding the driver
  // log, which mentions the undefined identifier.
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0], LogLine("Shader \"Broken Frag\" failed to compile", Priority::Error));
  EXPECT_EQ(lines_[1].second, Priority::Info);
  EXPECT_NE(lines_[1].first.find("nope"), std::string::npos) << lines_[1].first;
  EXPECT_EQ(program->GetProgram(), linked);
  EXPECT_EQ(program->GetShaderSource(ShaderType::Fragment), kBlueFragment);
  EXPECT_EQ(InputsByName(*program), inputs);
  // The counter stays at zero because a rejected stage fires no change notice.
  EXPECT_EQ(counter.count, 0);
  ExpectColour(Draw(*program), kBlue);

  // The rejected shader is not kept: relinking another stage still uses the previous one.
  program->SetShader("Plain Vert", kPlainVertex, ShaderType::Vertex);
  // The successful relink fires exactly one notice and draws blue, which shows it linked the kept
  // blue fragment stage.
  EXPECT_EQ(counter.count, 1);
  ExpectColour(Draw(*program), kBlue);
}

TEST_F(GLShaderProgramTest, LinkErrorIsLoggedAndKeepsThePreviousProgramAndStage) {
  auto program = std::make_unique<GLShaderProgram>("Program");
  // The vertex stage writes extra, which kBlueFragment does not read, so this pair links.
  program->SetShader("Vec3 Vert", kVec3ExtraVertex, ShaderType::Vertex);
  program->SetShader("Blue Frag", kBlueFragment, ShaderType::Fragment);
  NoticeCounter counter;
  program->changed_.Add(&counter, &NoticeCounter::On);
  const unsigned int linked = program->GetProgram();
  const auto inputs = InputsByName(*program);
  ASSERT_TRUE(lines_.empty());

  program->SetShader("Mismatched Frag", kVec4ExtraFragment, ShaderType::Fragment);

  // A link failure logs one error line that uses the stage label without quotes and with no driver
  // detail.
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], LogLine("Mismatched Frag failed to link", Priority::Error));
  EXPECT_EQ(program->GetProgram(), linked);
  EXPECT_EQ(program->GetShaderSource(ShaderType::Fragment), kBlueFragment);
  EXPECT_EQ(InputsByName(*program), inputs);
  EXPECT_EQ(counter.count, 0);
  ExpectColour(Draw(*program), kBlue);

  // A vertex stage that would link with the rejected fragment stage links with the kept one:
  // the drawing stays blue (the rejected stage would draw red) and matches the stored source.
  lines_.clear();
  // Had the rejected vec4 fragment stage been kept, this pair would link and draw red.
  program->SetShader("Vec4 Vert", kVec4ExtraVertex, ShaderType::Vertex);
  EXPECT_TRUE(lines_.empty());
  EXPECT_EQ(counter.count, 1);
  // A successful relink replaces the GL program, so the name differs from the earlier one.
  EXPECT_NE(program->GetProgram(), linked);
  EXPECT_EQ(program->GetShaderSource(ShaderType::Vertex), kVec4ExtraVertex);
  EXPECT_EQ(program->GetShaderSource(ShaderType::Fragment), kBlueFragment);
  ExpectColour(Draw(*program), kBlue);
}

TEST_F(GLShaderProgramTest, FailedLinkDeletesItsProgramObject) {
  auto program = MakeProgram(kBlueFragment);
  // Program names are handed out in increasing order, so the failed link's object lies between
  // the program in use and this probe.
  program->SetShader("Unlinkable", kUnlinkableFragment, ShaderType::Fragment);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], LogLine("Unlinkable failed to link", Priority::Error));
  GLuint probe = gl()->glCreateProgram();
  // Requires at least one name between the current program and the probe, so the loop below checks
  // the failed link's object instead of nothing.
  ASSERT_GT(probe, program->GetProgram() + 1);
  for (GLuint name = program->GetProgram() + 1; name < probe; ++name)
    EXPECT_FALSE(gl()->glIsProgram(name)) << name;
  gl()->glDeleteProgram(probe);
}

TEST_F(GLShaderProgramTest, SuccessfulStageFiresChangedOnceAndStoresTheSource) {
  GLShaderProgram program("Program");
  NoticeCounter counter;
  program.changed_.Add(&counter, &NoticeCounter::On);
  program.SetShader("Plain Vert", kPlainVertex, ShaderType::Vertex);
  // One notice per successful stage; the first one comes even though the program does not yet have
  // a fragment stage.
  EXPECT_EQ(counter.count, 1);
  program.SetShader("Frag", kGreenFragment, ShaderType::Fragment);
  EXPECT_EQ(counter.count, 2);
  EXPECT_EQ(program.GetShaderSource(ShaderType::Vertex), kPlainVertex);
  EXPECT_EQ(program.GetShaderSource(ShaderType::Fragment), kGreenFragment);
  ExpectColour(Draw(program), kGreen);
}

TEST_F(GLShaderProgramTest, ReflectsUniformTypesAndArrayNamesWithoutSuffix) {
  const char fragment[] =
      "#version 400 core\n"
      "uniform float f;\n"
      "uniform vec3 rimColor;\n"
      "uniform vec3 rimColour;\n"
      "uniform vec4 COLOR;\n"
      "uniform vec4 plain4;\n"
      "uniform mat4 m4;\n"
      "uniform double d;\n"
      "uniform dvec3 dv3;\n"
      "uniform dvec4 dv4;\n"
      "uniform dmat4 dm4;\n"
      "uniform int i;\n"
      "uniform uint u;\n"
      "uniform bool b;\n"
      "uniform sampler2D tex;\n"
      "uniform vec2 v2;\n"
      "uniform mat3 m3;\n"
      "uniform samplerCube cube;\n"
      "uniform vec3 point_light_diffuse[4];\n"
      "uniform vec3 dir_light_diffuse[4];\n"
      "out vec4 outColor;\n"
      "void main() {\n"
      "  vec3 lights = vec3(0);\n"
      "  for (int k = 0; k < 4; ++k) lights += point_light_diffuse[k];\n"
      "  double sum = d + dv3.x + dv4.x + dm4[0][0];\n"
      "  float x = f + rimColor.x + rimColour.x + COLOR.x + plain4.x + m4[0][0] + float(sum)\n"
      "      + float(i) + float(u) + (b ? 1.0 : 0.0) + texture(tex, v2).x + m3[0][0]\n"
      "      + texture(cube, vec3(1)).x + lights.x + dir_light_diffuse[0].x;\n"
      "  outColor = vec4(x);\n"
      "}\n";
  auto program = MakeProgram(fragment);
  ASSERT_TRUE(lines_.empty()) << lines_.front().first;

  // rimColour maps to Vec3 because only a name ending in "color" in any case yields a colour type;
  // vec2, mat3 and samplerCube have no supported input type.
  const std::map<std::string, ShaderInputType> expected = {
      {"f", ShaderInputType::Float},
      {"rimColor", ShaderInputType::ColorRGB},
      {"rimColour", ShaderInputType::Vec3},
      {"COLOR", ShaderInputType::ColorRGBA},
      {"plain4", ShaderInputType::Vec4},
      {"m4", ShaderInputType::Mat4},
      {"d", ShaderInputType::Double},
      {"dv3", ShaderInputType::DVec3},
      {"dv4", ShaderInputType::DVec4},
      {"dm4", ShaderInputType::DMat4},
      {"i", ShaderInputType::Int},
      {"u", ShaderInputType::UInt},
      {"b", ShaderInputType::Bool},
      {"tex", ShaderInputType::Texture2D},
      {"v2", ShaderInputType::Unsupported},
      {"m3", ShaderInputType::Unsupported},
      {"cube", ShaderInputType::Unsupported},
      {"point_light_diffuse", ShaderInputType::Vec3},
      // Only element 0 is used, so the driver reports size 1 and still names it "...[0]".
      {"dir_light_diffuse", ShaderInputType::Vec3},
  };
  EXPECT_EQ(InputsByName(*program), expected);
  EXPECT_EQ(program->GetShaderInputs().size(), expected.size());

  // Each reflected uniform has a non-negative location that GetUniformLocation also returns for
  // the same name.
  const auto locations = program->GetUniformLocations();
  ASSERT_EQ(locations.size(), expected.size());
  for (const auto& entry : locations) {
    SCOPED_TRACE(entry.first);
    EXPECT_EQ(entry.second.type, expected.at(entry.first));
    EXPECT_GE(entry.second.location, 0);
    EXPECT_EQ(program->GetUniformLocation(entry.first), entry.second.location);
  }
  // Array uniforms are stored under the bare name but take the location of their first element.
  EXPECT_EQ(program->GetUniformLocation("point_light_diffuse"),
            gl()->glGetUniformLocation(program->GetProgram(), "point_light_diffuse[0]"));
  // dir_light_diffuse is listed among the built-in uniforms, yet it is still reflected as an
  // input.
  EXPECT_EQ(ShaderProgram::BuiltinUniforms().count("dir_light_diffuse"), 1u);
  EXPECT_EQ(program->GetUniformLocation("not_used_anywhere"), -1);
  // Only the name without the array suffix is stored, so the suffixed name is not found and gives
  // -1.
  EXPECT_EQ(program->GetUniformLocation("point_light_diffuse[0]"), -1);
}

TEST(GLShaderProgramTypesTest, IsColorTypeComparesTheLastFiveCharactersInAnyCase) {
  // "olor" and "" are shorter than five characters and "rimColour" ends in "olour", so none of
  // them match.
  const std::pair<const char*, bool> cases[] = {
      {"diffuseColor", true}, {"LIGHT_COLOR", true}, {"color", true},  {"rimCoLoR", true},
      {"colors", false},      {"col", false},        {"", false},      {"rimColour", false},
      {"colorX", false},      {"olor", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsColorType(c.first), c.second) << c.first;
}

TEST(GLShaderProgramTypesTest, ConvertTypeMapsEveryListedType) {
  struct Case {
    const char* name;
    unsigned int gl_type;
    ShaderInputType type;
  };
  // The name matters only for float vec3 and vec4; a double vec3 or a float vec2 with a colour
  // name keeps its usual mapping.
  const Case cases[] = {
      {"x", GL_FLOAT, ShaderInputType::Float},
      {"x", GL_FLOAT_VEC3, ShaderInputType::Vec3},
      {"baseColor", GL_FLOAT_VEC3, ShaderInputType::ColorRGB},
      {"x", GL_FLOAT_VEC4, ShaderInputType::Vec4},
      {"baseColor", GL_FLOAT_VEC4, ShaderInputType::ColorRGBA},
      {"x", GL_FLOAT_MAT4, ShaderInputType::Mat4},
      {"x", GL_DOUBLE, ShaderInputType::Double},
      {"x", GL_DOUBLE_VEC3, ShaderInputType::DVec3},
      {"baseColor", GL_DOUBLE_VEC3, ShaderInputType::DVec3},
      {"x", GL_DOUBLE_VEC4, ShaderInputType::DVec4},
      {"x", GL_DOUBLE_MAT4, ShaderInputType::DMat4},
      {"x", GL_INT, ShaderInputType::Int},
      {"x", GL_UNSIGNED_INT, ShaderInputType::UInt},
      {"x", GL_BOOL, ShaderInputType::Bool},
      {"x", GL_SAMPLER_2D, ShaderInputType::Texture2D},
      {"baseColor", GL_FLOAT_VEC2, ShaderInputType::Unsupported},
      {"x", GL_FLOAT_MAT3, ShaderInputType::Unsupported},
      {"x", GL_INT_VEC3, ShaderInputType::Unsupported},
      {"x", GL_SAMPLER_CUBE, ShaderInputType::Unsupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gl_type);
    EXPECT_EQ(ConvertType(c.name, c.gl_type), c.type) << c.name;
  }
}

TEST_F(GLShaderProgramTest, ReadsAStageFileRelativeToTheWorkingDirectory) {
  ScopedWorkingDirectory directory;
  // The relative path below only resolves because the temporary directory is the working
  // directory.
  ASSERT_EQ(system("mkdir shaders"), 0);
  // No line break after the last line: the stored text gets one.
  const std::string text =
      "#version 150\nout vec4 outColor;\nvoid main() { outColor = vec4(0, 1, 0, 1); }";
  ScopedWorkingDirectory::Write("shaders/green.frag", text);

  GLShaderProgram program("Program");
  program.SetShader("Plain Vert", kPlainVertex, ShaderType::Vertex);
  program.SetShader("shaders/green.frag", ShaderType::Fragment);

  EXPECT_EQ(program.GetShaderPath(ShaderType::Fragment), "shaders/green.frag");
  // The file's last line has no line break, so the stored source has one extra newline at its end,
  // and ReadShaderFile returns that same text.
  EXPECT_EQ(program.GetShaderSource(ShaderType::Fragment), text + "\n");
  ExpectColour(Draw(program), kGreen);
  EXPECT_TRUE(lines_.empty());
  EXPECT_EQ(ReadShaderFile("shaders/green.frag"), text + "\n");
}

TEST_F(GLShaderProgramTest, CompileErrorOfAFileIsLabelledWithItsPath) {
  ScopedWorkingDirectory directory;
  ScopedWorkingDirectory::Write("broken.vert", "#version 150\nvoid main() { oops; }\n");
  GLShaderProgram program("Program");
  // A file stage is labelled with its path in the compile error; the vertex source stays empty
  // because no earlier vertex stage was accepted.
  program.SetShader("broken.vert", ShaderType::Vertex);
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0], LogLine("Shader \"broken.vert\" failed to compile", Priority::Error));
  EXPECT_EQ(program.GetShaderSource(ShaderType::Vertex), "");
}

TEST_F(GLShaderProgramTest, UnreadableFilesAreLoggedAndChangeNothing) {
  ScopedWorkingDirectory directory;
  // truncate makes a sparse file one byte above the 4194304-byte limit stated in the expected
  // message.
  ASSERT_EQ(system("mkdir folder.frag && mkfifo fifo.frag && truncate -s 4194305 huge.frag"), 0);
  struct Case {
    const char* path;
    const char* detail;
  };
  const Case cases[] = {
      {"does/not/exist.frag",
       "    Cannot open file \"does/not/exist.frag\": No such file or directory"},
      {"folder.frag", "    Cannot open file \"folder.frag\": Is a directory"},
      // Neither blocks nor runs out of memory: refused before anything is read.
      {"fifo.frag", "    Cannot open file \"fifo.frag\": Not a regular file"},
      {"/dev/zero", "    Cannot open file \"/dev/zero\": Not a regular file"},
      {"huge.frag", "    File \"huge.frag\" is larger than 4194304 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case uses a fresh linked program, so a failure in one case cannot affect the next.
    auto program = MakeProgram(kBlueFragment);
    program->SetName("Blue Shader");
    NoticeCounter counter;
    program->changed_.Add(&counter, &NoticeCounter::On);
    const unsigned int linked = program->GetProgram();
    lines_.clear();

    program->SetShader(c.path, ShaderType::Fragment);

    // The error line names the program and the path; the info line gives the cause, indented by
    // four spaces.
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0], LogLine(std::string("\"Blue Shader\" could not set shader \"") + c.path +
                                     "\"",
                                 Priority::Error));
    EXPECT_EQ(lines_[1], LogLine(c.detail, Priority::Info));
    // The path is recorded even though the read failed, while the source, the GL program and the
    // notice count stay as they were.
    EXPECT_EQ(program->GetShaderPath(ShaderType::Fragment), c.path);
    EXPECT_EQ(program->GetShaderSource(ShaderType::Fragment), kBlueFragment);
    EXPECT_EQ(program->GetProgram(), linked);
    EXPECT_EQ(counter.count, 0);
    ExpectColour(Draw(*program), kBlue);
  }
}

TEST_F(GLShaderProgramTest, CopyTakesTheAcceptedSourcesEvenWhenTheFileChanged) {
  ScopedWorkingDirectory directory;
  ScopedWorkingDirectory::Write("stage.frag", kGreenFragment);
  GLShaderProgram asset("Asset");
  asset.SetShader("Plain Vert", kPlainVertex, ShaderType::Vertex);
  asset.SetShader("stage.frag", ShaderType::Fragment);
  // Rewriting the file after it was accepted shows that the copy takes the stored text and does
  // not read the file again.
  ScopedWorkingDirectory::Write("stage.frag", kBlueFragment);

  GLShaderProgram copy(asset);

  EXPECT_EQ(copy.GetName(), "Asset");
  // The copy points back to the asset as its source and starts at version 0.
  EXPECT_EQ(copy.GetSource(), static_cast<Cacheable*>(&asset));
  EXPECT_EQ(copy.GetVersion(), 0u);
  // The vertex stage was set from text, not from a path, so it has no path to copy.
  EXPECT_EQ(copy.GetShaderPath(ShaderType::Vertex), "");
  EXPECT_EQ(copy.GetShaderPath(ShaderType::Fragment), "stage.frag");
  EXPECT_EQ(copy.GetShaderSource(ShaderType::Vertex), kPlainVertex);
  EXPECT_EQ(copy.GetShaderSource(ShaderType::Fragment), kGreenFragment);
  // The copy links its own GL program object instead of sharing the asset's.
  EXPECT_NE(copy.GetProgram(), asset.GetProgram());
  ExpectColour(Draw(copy), kGreen);

  // A copy never counts its own changes.
  copy.SetShader("Fragment", kBlueFragment, ShaderType::Fragment);
  EXPECT_EQ(copy.GetVersion(), 0u);
  ExpectColour(Draw(copy), kBlue);
}

TEST_F(GLShaderProgramTest, CopyOfAProgramWithoutStagesDrawsPink) {
  GLShaderProgram asset("Default Shader");
  GLShaderProgram copy(asset);
  EXPECT_TRUE(asset.GetShaderInputs().empty());
  // The asset has no stages, yet the copy ends up with the three built-in matrix inputs and draws
  // with the built-in sources.
  EXPECT_EQ(copy.GetShaderInputs().size(), 3u);
  ExpectColour(Draw(copy), kPink);
}

TEST_F(GLShaderProgramTest, FactoryMakesNamedGLProgramsOwnedThroughTheBase) {
  GLSLShaderFactory factory;
  ShaderFactory& base = factory;
  // Created through the base factory interface, the program is still a GLShaderProgram and starts
  // at version 1 like a directly constructed one.
  std::unique_ptr<ShaderProgram> program = base.CreateShaderProgram("Made");
  ASSERT_NE(dynamic_cast<GLShaderProgram*>(program.get()), nullptr);
  EXPECT_EQ(program->GetName(), "Made");
  EXPECT_EQ(program->GetVersion(), 1u);
  program->SetShader("", ShaderType::Vertex);
  program->SetShader("", ShaderType::Fragment);
  ExpectColour(Draw(static_cast<GLShaderProgram&>(*program)), kPink);
  // Destroying the program through the base pointer must log nothing.
  program.reset();
  EXPECT_TRUE(lines_.empty());
}

}  // namespace
