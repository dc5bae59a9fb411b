/*
 * A path value: Set moves the string in and always notifies. CopyFrom copies path, file type and
 * flags silently, ignoring other property kinds.
 */
#include "properties/file_property.h"

#include <utility>

FileProperty::FileProperty(const std::string& name, FileType file_type, const std::string& path)
    : Property(name), path_(path), file_type_(file_type) {}

void FileProperty::Set(std::string path) {
  path_ = std::move(path);
  if (IsNotifying()) value_changed_.Invoke(path_);
}

void FileProperty::CopyFrom(Property* other) {
  auto* source = dynamic_cast<FileProperty*>(other);
  if (source == nullptr) return;
  CopyFlagsFrom(*source);
  path_ = source->path_;
  file_type_ = source->file_type_;
}
