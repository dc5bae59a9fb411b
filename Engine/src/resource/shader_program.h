#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "callback_set.h"
#include "properties/file_property.h"
#include "resource/asset.h"
#include "resource/cacheable.h"

// Stage of a shader program; the values are stable (stored with the stage's file type).
enum class ShaderType : int32_t {
  Vertex = 0,
  Fragment = 1,
  Geometry = 2,
};

// Kind of an active uniform, as materials turn it into a property; the values are stable.
enum class ShaderInputType : int32_t {
  Float = 0,
  Vec3 = 1,  // a vec3 that is not named as a colour
  Vec4 = 2,  // a vec4 that is not named as a colour
  Mat4 = 3,
  Double = 4,
  DVec3 = 5,
  DVec4 = 6,
  DMat4 = 7,
  Int = 8,
  UInt = 9,
  Bool = 10,
  Texture2D = 11,  // a 2D texture sampler
  ColorRGB = 12,   // a vec3 whose name ends in "color", in any case
  ColorRGBA = 13,  // a vec4 whose name ends in "color", in any case
  Unsupported = 14,
};

// One active uniform of a linked program.
struct ShaderInput {
  std::string name;  // an array uniform is named without its "[0]" suffix
  ShaderInputType type;
};

// A shader program asset: one source file path and one accepted source text per stage, and the
// notice that the program was rebuilt. Compiling, linking and reflection belong to the
// implementation that the shader factory makes.
//
// The three file properties are members listed in the properties vector as "Vertex",
// "Fragment", "Geometry". The sources map holds an entry for each of the three stages from
// construction on; it changes only when a stage source was accepted and linked. A program that
// is an asset of its own (no source) starts at version 1 and advances its version on every
// attempt to set a stage; a GPU copy starts at 0 and only stores its asset's version.
class ShaderProgram : public Asset, public Cacheable {
 public:
  ShaderProgram(const std::string& name, Cacheable* source);
  ~ShaderProgram() override = default;

  AssetType GetType() const override { return AssetType::ShaderProgram; }

  // True when the linked program can run in the current rendering state.
  virtual bool Validate() = 0;

  // The active uniforms of the linked program, in the order the implementation lists them.
  virtual std::vector<ShaderInput> GetShaderInputs() const = 0;

  // Stores path into the stage's file property (which reads and compiles the file at once); a
  // type other than the three stages does nothing.
  virtual void SetShader(const std::string& path, ShaderType type) = 0;

  // Compiles source text as the given stage; name only labels log lines.
  virtual void SetShader(const std::string& name, const std::string& source, ShaderType type) = 0;

  // A copy of the stage's last accepted source; empty when there is none.
  std::string GetShaderSource(ShaderType type) const;

  // The stage's file property ("Vertex", "Fragment", "Geometry"); null for any other type.
  FileProperty* GetFileProperty(ShaderType type);
  const FileProperty* GetFileProperty(ShaderType type) const;

  // The stage's file path; empty for any other type.
  std::string GetShaderPath(ShaderType type) const;

  // The 24 uniform names that the renderer fills itself (matrices, screen size, picking id,
  // light arrays and the reserved spot-light names).
  static std::set<std::string> BuiltinUniforms();

  // Fired after a stage source was accepted and the program relinked.
  CallbackSet<> changed_;

 protected:
  // Replaces the stage's accepted source text.
  void StoreShaderSource(ShaderType type, const std::string& source);

 private:
  FileProperty vertex_;
  FileProperty fragment_;
  FileProperty geometry_;
  std::unordered_map<ShaderType, std::string> sources_;
};
