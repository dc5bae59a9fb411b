#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "resource/shader_program.h"

// A shader program built from GLSL stages into an OpenGL program object, with its active
// uniforms reflected as typed inputs. Serves both as the asset itself and as a renderer's GPU
// copy of a program asset.
//
// Invariants: `shader_ids_` holds, per stage enumerant, the shader object of the last stage
// source that compiled and linked; `program_` is the last program that linked (or the empty
// program object made by the constructor), and the two uniform tables and the stored sources
// describe it. A stage that fails to compile or link changes none of these. The object owns its
// program and shader objects and deletes them with itself; every operation needs an OpenGL
// context of the share group current. Destroyed without one, it leaves its objects to be
// deleted on the next paint.
class GLShaderProgram : public ShaderProgram {
 public:
  // Location and kind of one active uniform; uniform-block members have location -1.
  struct Uniform {
    int32_t location;
    ShaderInputType type;
  };

  // A program that is an asset of its own (version 1); no stage is compiled yet.
  explicit GLShaderProgram(const std::string& name);
  // A GPU copy of `copied` (version 0): takes its paths, then recompiles the sources it last
  // accepted. The copy keeps a pointer to `copied` as its change-counting source.
  explicit GLShaderProgram(const ShaderProgram& copied);
  ~GLShaderProgram() override;

  // Copying another GLShaderProgram makes a GPU copy of it as well.
  GLShaderProgram(const GLShaderProgram& copied)
      : GLShaderProgram(static_cast<const ShaderProgram&>(copied)) {}
  GLShaderProgram& operator=(const GLShaderProgram&) = delete;

  bool Validate() override;
  std::vector<ShaderInput> GetShaderInputs() const override;
  void SetShader(const std::string& path, ShaderType type) override;
  void SetShader(const std::string& name, const std::string& source, ShaderType type) override;

  std::map<std::string, Uniform> GetUniformLocations() const { return uniform_locations_; }
  // -1 when the program has no active uniform of that name.
  int32_t GetUniformLocation(const std::string& name) const;

  // The OpenGL program object in use.
  unsigned int GetProgram() const { return program_; }

  // Rebuilds both uniform tables from a linked program object.
  void QueryUniforms(unsigned int program);

  // Vertex attribute locations bound before every link: "position" 0, "normal" 1, "color" 2,
  // "texcoord" 3.
  static std::map<std::string, unsigned int> AttributeLocations();

 private:
  void OnSetVertexShader(std::string path);
  void OnSetFragmentShader(std::string path);
  void OnSetGeometryShader(std::string path);

  // Reads the stage from a file; an empty path gives the vertex and fragment stages their
  // built-in source and leaves the geometry stage as it is.
  void OnSetShader(const std::string& path, unsigned int stage);
  // Compiles the stage and relinks; `name` only labels log lines.
  void OnSetShader(const std::string& name, const std::string& source, unsigned int stage);

  // Adds the file-property listeners; shared by both constructors.
  void Initialise();

  std::string default_vertex_source_;
  std::string default_fragment_source_;
  unsigned int program_ = 0;
  std::map<std::string, Uniform> uniform_locations_;
  std::vector<ShaderInput> uniforms_list_;
  std::map<unsigned int, unsigned int> shader_ids_;  // stage enumerant -> shader object
  uint64_t share_group_ = 0;  // the group program_ and the shader objects were made in
};

// Compiles a shader object; throws ShaderCompileException with the information log on failure.
void CompileShader(unsigned int shader);

// True when the name's last five characters are "color" in any case.
bool IsColorType(const std::string& name);

// The input kind of an active uniform of the given OpenGL type; vec3 and vec4 uniforms whose
// name IsColorType are colours.
ShaderInputType ConvertType(const std::string& name, unsigned int gl_type);

// The text of a shader file, every line followed by one line break; throws FileIOException
// when the file cannot be opened or read, or is not a regular file within the shader size cap
// (SafeFile). A relative path is taken from the working directory.
std::string ReadShaderFile(const std::string& path);
