#pragma once

#include <string>

// Where the files of imported textures and meshes are found, and how scene files name them.
//
// Paths held by assets are either relative to the working directory (the executable's folder,
// where the built-in "assets" live) or absolute. A scene file names a file inside the working
// directory as the asset holds it, and any other file relative to the scene file's own folder, so
// that a folder holding a scene and its files can move as a whole. Reading tries a relative path
// against the working directory first, as files have always been read, and then against the
// scene file's folder. Everything here works on the text of paths (no symbolic links are
// followed) except that folders which exist are compared by their real location.
namespace AssetPath {

// The folder part of a path: "." when it has none, "/" for a file at the root.
std::string FolderOf(const std::string& path);

// `path` made absolute against `base` (itself absolute, or relative to the working directory),
// without "." or ".." parts or repeated slashes.
std::string Absolute(const std::string& path, const std::string& base);

// The file to open for a path read from the scene file in `scene_folder`: the path itself when
// it is absolute, empty, or names an existing file relative to the working directory; else the
// absolute path of the file it names in `scene_folder`, when that exists; else the path as given.
std::string Resolve(const std::string& path, const std::string& scene_folder);

// The text that a scene file in `scene_folder` records for an asset's `path`: the path as held
// when it names a file inside the working directory, or when either is empty; otherwise the file's
// path relative to `scene_folder`.
std::string ForSceneFile(const std::string& path, const std::string& scene_folder);

// The path an import command stores for a file chosen by the user: relative to the working
// directory when the file is inside it (as the built-in assets are named), else absolute.
std::string ForImport(const std::string& path);

}  // namespace AssetPath
