/*
 * Holds the non-virtual part of a shader program asset: three stage file properties registered in
 * the asset's property list, and a map of accepted source texts that the implementation fills
 * through StoreShaderSource. Lookups by ShaderType go through the switch in GetFileProperty, which
 * yields null for any value outside the three stages.
 */
#include "resource/shader_program.h"

ShaderProgram::ShaderProgram(const std::string& name, Cacheable* source)
    : Asset(name),
      Cacheable(source, source == nullptr ? 1 : 0),
      vertex_("Vertex", FileType::VertexShader, ""),
      fragment_("Fragment", FileType::FragmentShader, ""),
      geometry_("Geometry", FileType::GeometryShader, "") {
  // properties_ stores pointers to these members, in the order Vertex, Fragment, Geometry.
  properties_.push_back(&vertex_);
  properties_.push_back(&fragment_);
  properties_.push_back(&geometry_);
  // Because all three stages are present from the start, the not-found branch in GetShaderSource
  // is reached only for values beyond the three.
  sources_[ShaderType::Vertex] = "";
  sources_[ShaderType::Fragment] = "";
  sources_[ShaderType::Geometry] = "";
}

// Returns a copy, so a later StoreShaderSource does not change what a caller already holds.
std::string ShaderProgram::GetShaderSource(ShaderType type) const {
  auto it = sources_.find(type);
  return it == sources_.end() ? std::string() : it->second;
}

// The trailing return covers an int32_t value cast to ShaderType that matches no case.
FileProperty* ShaderProgram::GetFileProperty(ShaderType type) {
  switch (type) {
    case ShaderType::Vertex: return &vertex_;
    case ShaderType::Fragment: return &fragment_;
    case ShaderType::Geometry: return &geometry_;
  }
  return nullptr;
}

// The const overload reuses the non-const switch, which only returns a member's address and writes
// nothing.
const FileProperty* ShaderProgram::GetFileProperty(ShaderType type) const {
  return const_cast<ShaderProgram*>(this)->GetFileProperty(type);
}

std::string ShaderProgram::GetShaderPath(ShaderType type) const {
  const FileProperty* property = GetFileProperty(type);
  return property == nullptr ? std::string() : property->Get();
}

// The set is built once, on the first call, as a function-local static; each call returns a copy
// of it.
std::set<std::string> ShaderProgram::BuiltinUniforms() {
  static const std::set<std::string> names = {
      "model_matrix",
      "view_matrix",
      "projection_matrix",
      "screen_width",
      "screen_height",
      "object_id",
      "dir_light_diffuse",
      "dir_light_specular",
      "dir_light_ambient",
      "dir_light_direction",
      "point_light_diffuse",
      "point_light_specular",
      "point_light_ambient",
      "point_light_position",
      "point_light_atten_const",
      "point_light_atten_linear",
      "point_light_atten_quad",
      "spot_light_diffuse",
      "spot_light_specular",
      "spot_light_ambient",
      "spot_light_position",
      "spot_light_atten",
      "spot_light_cutoff",
      "spot_light_falloff",
  };
  return names;
}

// operator[] inserts the key if it is new, so a value outside the three stages would add an entry
// here.
void ShaderProgram::StoreShaderSource(ShaderType type, const std::string& source) {
  sources_[type] = source;
}
