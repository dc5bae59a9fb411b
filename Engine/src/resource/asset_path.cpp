#include "resource/asset_path.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

std::string WorkingDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

std::vector<std::string> Parts(const std::string& absolute) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= absolute.size()) {
    std::size_t slash = absolute.find('/', start);
    if (slash == std::string::npos) slash = absolute.size();
    const std::string part = absolute.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  return parts;
}

// "/" followed by the parts, separated by slashes.
std::string Join(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out;
}

// An absolute folder by its real location when it exists, so that a folder reached through a
// symbolic link compares equal to itself.
std::string RealFolder(const std::string& absolute_folder) {
  char buffer[PATH_MAX];
  if (::realpath(absolute_folder.c_str(), buffer) != nullptr) return buffer;
  return absolute_folder;
}

// An absolute file path with its folder part real.
std::string RealFile(const std::string& absolute) {
  const std::size_t slash = absolute.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == absolute.size()) return absolute;
  const std::string folder = slash == 0 ? "/" : absolute.substr(0, slash);
  const std::string real = RealFolder(folder);
  return (real == "/" ? "" : real) + "/" + absolute.substr(slash + 1);
}

// True when `file` lies below `folder` (both absolute and clean).
bool IsInside(const std::string& file, const std::string& folder) {
  const std::vector<std::string> file_parts = Parts(file);
  const std::vector<std::string> folder_parts = Parts(folder);
  if (file_parts.size() <= folder_parts.size()) return false;
  for (std::size_t i = 0; i < folder_parts.size(); ++i) {
    if (file_parts[i] != folder_parts[i]) return false;
  }
  return true;
}

// `file` relative to `folder`, both absolute and clean.
std::string RelativeTo(const std::string& file, const std::string& folder) {
  const std::vector<std::string> file_parts = Parts(file);
  const std::vector<std::string> folder_parts = Parts(folder);
  std::size_t common = 0;
  while (common < file_parts.size() && common < folder_parts.size() &&
         file_parts[common] == folder_parts[common]) {
    ++common;
  }
  std::string out;
  for (std::size_t i = common; i < folder_parts.size(); ++i) out += "../";
  for (std::size_t i = common; i < file_parts.size(); ++i) {
    out += file_parts[i];
    if (i + 1 < file_parts.size()) out += '/';
  }
  return out.empty() ? "." : out;
}

}  // namespace

namespace AssetPath {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Absolute(const std::string& path, const std::string& base) {
  std::string full;
  if (IsAbsolute(path)) {
    full = path;
  } else {
    const std::string root = IsAbsolute(base) ? base : WorkingDirectory() + "/" + base;
    full = root + "/" + path;
  }
  return Join(Parts(full));
}

std::string Resolve(const std::string& path, const std::string& scene_folder) {
  if (path.empty() || IsAbsolute(path) || Exists(path) || scene_folder.empty()) return path;
  const std::string beside = Absolute(path, scene_folder);
  return Exists(beside) ? beside : path;
}

std::string ForSceneFile(const std::string& path, const std::string& scene_folder) {
  if (path.empty() || scene_folder.empty()) return path;
  const std::string working = RealFolder(WorkingDirectory());
  const std::string file = RealFile(Absolute(path, working));
  if (IsInside(file, working)) return path;
  return RelativeTo(file, RealFolder(Absolute(scene_folder, working)));
}

std::string ForImport(const std::string& path) {
  if (path.empty()) return path;
  const std::string working = RealFolder(WorkingDirectory());
  const std::string file = RealFile(Absolute(path, working));
  return IsInside(file, working) ? RelativeTo(file, working) : file;
}

}  // namespace AssetPath
