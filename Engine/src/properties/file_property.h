#pragma once

#include <cstdint>
#include <string>

#include "callback_set.h"
#include "properties/property.h"

// What a file property points at; selects the file dialog's filter. Stored in scene files.
enum class FileType : int32_t {
  VertexShader = 0,
  FragmentShader = 1,
  GeometryShader = 2,
  Curve = 3,  // a surface-of-revolution profile
  Image = 4,
  Mesh = 5,
  Scene = 6,
};

// A file path property; every Set notifies, and the file is not checked.
class FileProperty : public Property {
 public:
  FileProperty(const std::string& name, FileType file_type, const std::string& path);

  std::string Get() const { return path_; }
  FileType GetFileType() const { return file_type_; }
  void Set(std::string path) override;
  // Copies the path, the file type and flags.
  void CopyFrom(Property* other) override;

  // Each listener receives its own copy of the path.
  CallbackSet<std::string> value_changed_;

 private:
  std::string path_;
  FileType file_type_;
};
