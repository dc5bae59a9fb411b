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

// An absolute folder by its real location when it exists (the system follows its links and its
// ".." parts), else its clean text.
std::string RealFolder(const std::string& absolute_folder) {
  char buffer[PATH_MAX];
  if (::realpath(absolute_folder.c_str(), buffer) != nullptr) return buffer;
  return Join(Parts(absolute_folder));
}

// An absolute folder as its text names it, clean; by its real location when the text has ".."
// parts, which only the system can follow through links.
std::string TextualFolder(const std::string& absolute_folder) {
  std::size_t start = 0;
  while (start <= absolute_folder.size()) {
    std::size_t slash = absolute_folder.find('/', start);
    if (slash == std::string::npos) slash = absolute_folder.size();
    if (absolute_folder.compare(start, slash - start, "..") == 0) {
      return RealFolder(absolute_folder);
    }
    start = slash + 1;
  }
  return Join(Parts(absolute_folder));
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

namespace {

// `path` with the symbolic links that the file itself is followed (a link to a link too); the
// folders on the way stay as they are named.
std::string LinkedFile(const std::string& path) {
  std::string file = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info;
    if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(file.c_str(), target, sizeof target - 1);
    if (length <= 0) break;
    const std::string named(target, static_cast<std::size_t>(length));
    file = IsAbsolute(named) ? named : FolderOf(file) + "/" + named;
  }
  return file;
}

}  // namespace

std::string SceneFolder(const std::string& scene_path) {
  const std::string folder = FolderOf(LinkedFile(scene_path));
  if (IsAbsolute(folder)) return folder;
  return folder == "." ? WorkingDirectory() : WorkingDirectory() + "/" + folder;
}

bool IsSceneRelative(const std::string& path) { return path.compare(0, 2, "./") == 0; }

std::string Resolve(const std::string& path, const std::string& scene_folder) {
  if (path.empty() || IsAbsolute(path) || scene_folder.empty()) return path;
  // The writer made the path from the folder's real location; its "." and ".." parts are taken
  // from there.
  const std::string real = RealFolder(scene_folder);
  if (IsSceneRelative(path)) return Absolute(path, real);
  if (Exists(path)) return path;
  for (const std::string& folder : {real, TextualFolder(scene_folder)}) {
    const std::string beside = Absolute(path, folder);
    if (Exists(beside)) return beside;
  }
  return path;
}

std::string ForSceneFile(const std::string& path, const std::string& scene_folder) {
  if (path.empty() || scene_folder.empty()) return path;
  // What a file named but nothing holds stays in the form it was read in.
  if (!IsAbsolute(path) && !Exists(path)) return path;
  const std::string working = RealFolder(WorkingDirectory());
  const std::string named = Absolute(path, working);
  const std::string real = RealFile(named);
  // The file by the path it was reached through first, so that a folder linked inside the
  // project stays inside it; then by its real location.
  const std::string files[] = {named, real};
  const std::string shipped = working + "/assets";
  for (const std::string& folder : {shipped, RealFolder(shipped)}) {
    for (const std::string& file : files) {
      if (IsInside(file, folder)) return "assets/" + RelativeTo(file, folder);
    }
  }
  const std::string scene_real = RealFolder(scene_folder);
  for (const std::string& folder : {TextualFolder(scene_folder), scene_real}) {
    for (const std::string& file : files) {
      if (IsInside(file, folder)) return "./" + RelativeTo(file, folder);
    }
  }
  return "./" + RelativeTo(real, scene_real);
}

std::string ForImport(const std::string& path) {
  if (path.empty()) return path;
  const std::string working = RealFolder(WorkingDirectory());
  const std::string file = RealFile(Absolute(path, working));
  return IsInside(file, working) ? RelativeTo(file, working) : file;
}

}  // namespace AssetPath
