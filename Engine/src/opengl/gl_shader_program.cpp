/*
 * Builds OpenGL program objects one stage at a time. A stage's source comes from a file or is
 * given directly. It is compiled into a shader object and linked with the kept shaders of the
 * other stages into a new program, which replaces the old one only when both steps succeed. After
 * a link succeeds, the active uniforms are read back into a name-to-location table and a typed
 * input list, the source is stored, and changed_ fires. The three stage file properties feed this
 * path through listeners that Initialise adds. Free helpers compile with an exception on failure,
 * map uniform types to input kinds and read shader files.
 */
#include "opengl/gl_shader_program.h"

#include "file_io_exception.h"
#include "gl_check_error.h"
#include "logger.h"
#include "opengl/current_functions.h"
#include "opengl/gl_name_release.h"
#include "opengl/shader_compile_exception.h"
#include "properties/file_property.h"
#include "safe_file.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>

namespace {

// Only the three stage types have an enumerant; any other type trips the assert and yields the
// vertex stage in release builds.
GLenum StageOf(ShaderType type) {
  switch (type) {
    case ShaderType::Vertex: return GL_VERTEX_SHADER;
    case ShaderType::Fragment: return GL_FRAGMENT_SHADER;
    case ShaderType::Geometry: return GL_GEOMETRY_SHADER;
  }
  assert(false && "type is a shader stage");
  return GL_VERTEX_SHADER;
}

// Every enumerant other than fragment and geometry, including unknown ones, maps back to Vertex.
ShaderType TypeOf(GLenum stage) {
  switch (stage) {
    case GL_FRAGMENT_SHADER: return ShaderType::Fragment;
    case GL_GEOMETRY_SHADER: return ShaderType::Geometry;
    default: return ShaderType::Vertex;
  }
}

bool IsStage(ShaderType type) {
  return type == ShaderType::Vertex || type == ShaderType::Fragment ||
         type == ShaderType::Geometry;
}

// Only the #version directive needs its own line break; the statements after it may share one
// line. "position" gets attribute location 0 from AttributeLocations.
const char* const kDefaultVertexSource =
    "#version 150\n"
    "in vec3 position;"
    "uniform mat4 model_matrix;"
    "uniform mat4 view_matrix;"
    "uniform mat4 projection_matrix;"
    "void main() {"
    "   gl_Position = projection_matrix * view_matrix * model_matrix * vec4(position, 1.0);"
    "}";

const char* const kDefaultFragmentSource =
    "#version 150\n"
    "out vec4 outColor;"
    "void main() {"
    "   outColor = vec4(1, 0.28, 0.95, 1);"
    "}";

// QueryUniforms strips this from reflected array names; its length is sizeof minus the terminator,
// 3.
const char kArraySuffix[] = "[0]";

}  // namespace

// A null source makes the program an asset of its own rather than a copy.
GLShaderProgram::GLShaderProgram(const std::string& name) : ShaderProgram(name, nullptr) {
  Initialise();
}

// The copy never writes through its source: the pointer only lets its owner compare versions.
GLShaderProgram::GLShaderProgram(const ShaderProgram& copied)
    : ShaderProgram(copied.GetName(),
                    static_cast<Cacheable*>(const_cast<ShaderProgram*>(&copied))) {
  // Runs first so program_ exists and the stage listeners are in place before any path or source
  // is applied.
  Initialise();
  const ShaderType types[] = {ShaderType::Vertex, ShaderType::Fragment, ShaderType::Geometry};
  for (ShaderType type : types) GetFileProperty(type)->Set(copied.GetShaderPath(type));
  for (ShaderType type : types) {
    std::string source = copied.GetShaderSource(type);
    // An empty stored source means the original never accepted that stage, so the copy leaves it
    // uncompiled.
    if (!source.empty()) SetShader(GetFileProperty(type)->GetName(), source, type);
  }
}

void GLShaderProgram::Initialise() {
  default_vertex_source_ = kDefaultVertexSource;
  default_fragment_source_ = kDefaultFragmentSource;
  // An empty program gives program_ a valid name before any stage links, so the swap in
  // OnSetShader can always delete the old one.
  program_ = CurrentFunctions()->glCreateProgram();
  // Recorded so the destructor hands the names to the group they were made in, whatever context is
  // current then.
  share_group_ = CurrentShareGroup();
  GetFileProperty(ShaderType::Vertex)->value_changed_.Add(this, &GLShaderProgram::OnSetVertexShader);
  GetFileProperty(ShaderType::Fragment)
      ->value_changed_.Add(this, &GLShaderProgram::OnSetFragmentShader);
  GetFileProperty(ShaderType::Geometry)
      ->value_changed_.Add(this, &GLShaderProgram::OnSetGeometryShader);
}

GLShaderProgram::~GLShaderProgram() {
  for (const auto& entry : shader_ids_) {
    // Each kept shader is released individually; the program follows, with the same group.
    ReleaseGLNames(share_group_, GLNameKind::Shader, &entry.second, 1);
  }
  ReleaseGLNames(share_group_, GLNameKind::Program, &program_, 1);
}

bool GLShaderProgram::Validate() {
  QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
  // Checks the program against the GL state current at the call, not only against its link.
  gl->glValidateProgram(program_);
  GLint status = GL_FALSE;
  gl->glGetProgramiv(program_, GL_VALIDATE_STATUS, &status);
  return status == GL_TRUE;
}

std::vector<ShaderInput> GLShaderProgram::GetShaderInputs() const { return uniforms_list_; }

// Types that are not a stage are ignored. Otherwise the path goes into the stage's file property,
// whose value_changed_ listener is OnSetVertexShader, OnSetFragmentShader or OnSetGeometryShader.
void GLShaderProgram::SetShader(const std::string& path, ShaderType type) {
  if (!IsStage(type)) return;
  GetFileProperty(type)->Set(path);
}

void GLShaderProgram::SetShader(const std::string& name, const std::string& source,
                                ShaderType type) {
  OnSetShader(name, source, StageOf(type));
}

int32_t GLShaderProgram::GetUniformLocation(const std::string& name) const {
  auto it = uniform_locations_.find(name);
  // -1 matches OpenGL's own value for a name with no location.
  return it == uniform_locations_.end() ? -1 : it->second.location;
}

std::map<std::string, unsigned int> GLShaderProgram::AttributeLocations() {
  // Built once. The same indices are bound before every link, so a mesh's attribute layout fits
  // any program.
  static const std::map<std::string, unsigned int> locations = {
      {"position", 0}, {"normal", 1}, {"color", 2}, {"texcoord", 3}};
  return locations;
}

void GLShaderProgram::OnSetVertexShader(std::string path) { OnSetShader(path, GL_VERTEX_SHADER); }

void GLShaderProgram::OnSetFragmentShader(std::string path) {
  OnSetShader(path, GL_FRAGMENT_SHADER);
}

void GLShaderProgram::OnSetGeometryShader(std::string path) {
  OnSetShader(path, GL_GEOMETRY_SHADER);
}

void GLShaderProgram::OnSetShader(const std::string& path, unsigned int stage) {
  IncrementVersion();  // only an asset of its own counts
  if (path.empty()) {
    // For the geometry stage an empty path compiles nothing, and its previous shader stays in use.
    if (stage == GL_VERTEX_SHADER) OnSetShader(path, default_vertex_source_, stage);
    if (stage == GL_FRAGMENT_SHADER) OnSetShader(path, default_fragment_source_, stage);
    return;
  }
  std::string text;
  try {
    text = ReadShaderFile(path);
  } catch (const FileIOException& e) {
    Debug::Log.WriteLine("\"" + GetName() + "\" could not set shader \"" + path + "\"",
                         Priority::Error);
    Debug::Log.WriteLine(std::string("    ") + e.what(), Priority::Info);
    // A file that cannot be read leaves the shaders and program as they were.
    return;
  }
  OnSetShader(path, text, stage);
}

void GLShaderProgram::OnSetShader(const std::string& name, const std::string& source,
                                  unsigned int stage) {
  QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
  GLCheckError();  // drops errors left by earlier drawing
  IncrementVersion();

  GLuint shader = gl->glCreateShader(stage);
  const char* text = source.c_str();
  GLint length = static_cast<GLint>(source.size());
  gl->glShaderSource(shader, 1, &text, &length);
  try {
    CompileShader(shader);
  } catch (const ShaderCompileException& e) {
    Debug::Log.WriteLine("Shader \"" + name + "\" failed to compile", Priority::Error);
    Debug::Log.WriteLine(e.what(), Priority::Info);
    // Only the new shader is deleted; the stage's previous shader and program_ stay intact.
    gl->glDeleteShader(shader);
    return;
  }

  // The new program takes the new shader and the kept shaders of the other stages; the stage's
  // previous shader stays in shader_ids_ until the link succeeded.
  GLuint program = gl->glCreateProgram();
  // Replacing the fragment stage, for example, attaches the kept vertex shader and any geometry
  // shader, then the new fragment shader.
  for (const auto& entry : shader_ids_)
    if (entry.first != stage) gl->glAttachShader(program, entry.second);
  gl->glAttachShader(program, shader);
  // Bindings take effect only at link time, so they must precede glLinkProgram.
  for (const auto& attribute : AttributeLocations())
    gl->glBindAttribLocation(program, attribute.second, attribute.first.c_str());
  gl->glLinkProgram(program);

  bool failed = GLCheckError();
  GLint status = GL_FALSE;
  gl->glGetProgramiv(program, GL_LINK_STATUS, &status);
  // An error flagged during creation or linking counts as a failure even when the link status
  // reads true.
  if (failed || status != GL_TRUE) {
    Debug::Log.WriteLine(name + " failed to link", Priority::Error);
    gl->glDeleteProgram(program);
    gl->glDeleteShader(shader);
    return;
  }

  // The replaced shader is still attached to the old program and goes with it.
  auto previous = shader_ids_.find(stage);
  if (previous != shader_ids_.end()) gl->glDeleteShader(previous->second);
  shader_ids_[stage] = shader;
  // Deleting the old program also lets go of the replaced shader that was still attached to it.
  gl->glDeleteProgram(program_);
  program_ = program;
  // Runs after the swap, so both tables describe the program now in use.
  QueryUniforms(program_);
  // Stores the accepted source so that a GPU copy can recompile it through GetShaderSource.
  StoreShaderSource(TypeOf(stage), source);
  changed_.Invoke();
}

void GLShaderProgram::QueryUniforms(unsigned int program) {
  QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
  uniform_locations_.clear();
  uniforms_list_.clear();
  // Clears errors raised before this call, so the checks inside the loop report only this query's
  // errors.
  GLCheckError();

  GLint num_uniforms = 0;
  gl->glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &num_uniforms);
  // Sized for the longest name, so that no two long names are cut to the same text.
  GLint max_length = 0;
  gl->glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &max_length);
  // At least 256 bytes, even when the driver reports a smaller maximum.
  std::vector<GLchar> buffer(static_cast<size_t>(std::max<GLint>(max_length, 256)));

  for (GLint index = 0; index < num_uniforms; ++index) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum gl_type = 0;
    gl->glGetActiveUniform(program, static_cast<GLuint>(index),
                           static_cast<GLsizei>(buffer.size()), &length, &size, &gl_type,
                           buffer.data());
    // The reported length excludes the terminator; a negative length is treated as 0, giving an
    // empty name.
    std::string name(buffer.data(), static_cast<size_t>(std::max<GLsizei>(length, 0)));
    // Looked up by the full reflected name, "[0]" included; uniform-block members get -1.
    GLint location = gl->glGetUniformLocation(program, name.c_str());
    GLCheckError();
    // Arrays are listed as "name[0]", also those of which only the first element is used (size
    // 1), so the suffix is dropped whenever it is there.
    const size_t suffix = sizeof(kArraySuffix) - 1;
    // "lights[0]" becomes "lights". A name of exactly "[0]" is kept, since it must be longer than
    // the suffix.
    if (name.size() > suffix && name.compare(name.size() - suffix, suffix, kArraySuffix) == 0)
      name.erase(name.size() - suffix);
    ShaderInputType type = ConvertType(name, gl_type);
    uniform_locations_[name] = Uniform{location, type};
    uniforms_list_.push_back(ShaderInput{name, type});
  }

  // Both tables hold one record per active uniform, so no two stripped names may coincide.
  assert(uniforms_list_.size() == (unsigned int) num_uniforms);
  assert(uniform_locations_.size() == (unsigned int) num_uniforms);
  GLCheckError();
}

void CompileShader(unsigned int shader) {
  QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
  gl->glCompileShader(shader);
  GLint status = GL_FALSE;
  gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status == GL_TRUE) return;
  GLint length = 0;
  gl->glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log;
  // The reported length includes the terminator; `written` excludes it, so the log holds only text
  // and stays empty when the driver gives no log.
  if (length > 0) {
    std::vector<GLchar> buffer(static_cast<size_t>(length));
    GLsizei written = 0;
    gl->glGetShaderInfoLog(shader, length, &written, buffer.data());
    log.assign(buffer.data(), static_cast<size_t>(std::max<GLsizei>(written, 0)));
  }
  throw ShaderCompileException(log);
}

bool IsColorType(const std::string& name) {
  static const char kColor[] = "color";
  // sizeof counts the terminator, so count is 5.
  const size_t count = sizeof(kColor) - 1;
  if (name.size() < count) return false;
  for (size_t i = 0; i < count; ++i) {
    // Compares the last five characters case-insensitively: "baseColor" matches, "colors" does
    // not.
    unsigned char c = static_cast<unsigned char>(name[name.size() - count + i]);
    if (std::tolower(c) != kColor[i]) return false;
  }
  return true;
}

ShaderInputType ConvertType(const std::string& name, unsigned int gl_type) {
  switch (gl_type) {
    case GL_FLOAT: return ShaderInputType::Float;
    case GL_FLOAT_VEC3: return IsColorType(name) ? ShaderInputType::ColorRGB : ShaderInputType::Vec3;
    case GL_FLOAT_VEC4:
      return IsColorType(name) ? ShaderInputType::ColorRGBA : ShaderInputType::Vec4;
    case GL_FLOAT_MAT4: return ShaderInputType::Mat4;
    case GL_DOUBLE: return ShaderInputType::Double;
    case GL_DOUBLE_VEC3: return ShaderInputType::DVec3;
    case GL_DOUBLE_VEC4: return ShaderInputType::DVec4;
    case GL_DOUBLE_MAT4: return ShaderInputType::DMat4;
    case GL_INT: return ShaderInputType::Int;
    case GL_UNSIGNED_INT: return ShaderInputType::UInt;
    case GL_BOOL: return ShaderInputType::Bool;
    case GL_SAMPLER_2D: return ShaderInputType::Texture2D;
    // Types not listed, such as vec2 or mat3, become Unsupported.
    default: return ShaderInputType::Unsupported;
  }
}

std::string ReadShaderFile(const std::string& path) {
  std::string text = SafeFile::Read(path, SafeFile::Kind::Shader);
  // Every line ends with a line break, also the last one.
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}
