#pragma once

#include <string>

// Where the files that a scene names are found (textures, meshes, profile files, shader stage
// files), and how scene files name them.
//
// Paths held by assets and properties are relative to the working directory (the executable's
// folder, where the shipped "assets" live) or absolute. A scene file names them in one of two
// forms:
// - "./" followed by the file's path from the scene file's folder ("./textures/wood.png",
//   "./../shared/wood.png"): every file except the shipped ones is written so, and such a path is
//   read against the scene file's folder only, so that a folder holding a scene and its files can
//   move as a whole.
// - any other relative path: the shipped files, by their working-directory name
//   ("assets/checkers.png"), and whatever older files hold. It is read as such files have always
//   been read: against the working directory first, then against the scene file's folder.
// The scene file's folder is taken at its real location, so that a scene reached through a
// symbolically linked folder names and finds its files as it does through the folder itself.
namespace AssetPath {

// The folder part of a path: "." when it has none, "/" for a file at the root.
std::string FolderOf(const std::string& path);

// `path` made absolute against `base` (itself absolute, or relative to the working directory),
// without "." or ".." parts or repeated slashes.
std::string Absolute(const std::string& path, const std::string& base);

// The folder of the scene file at `scene_path`, absolute; where the file is a symbolic link, the
// folder of the file it links to, so that the file names the same files however it is opened.
// Its ".." parts, and links among its folders, are left for the system to follow, as it does
// when the file is opened.
std::string SceneFolder(const std::string& scene_path);

// True for a path of the scene-relative form: one that starts with "./".
bool IsSceneRelative(const std::string& path);

// The file to open for a path read from the scene file in `scene_folder` (SceneFolder):
// - empty or absolute: the path itself;
// - "./...": the absolute path of the file it names from the scene's folder, whether or not
//   that file exists;
// - any other relative path: the path itself when it names an existing file relative to the
//   working directory; else the absolute path of the file it names from the scene's folder when
//   that exists; else the path as given.
// Without a scene folder every path is returned as given.
std::string Resolve(const std::string& path, const std::string& scene_folder);

// The text that a scene file in `scene_folder` (SceneFolder) records for a held `path`:
// - empty, or no scene folder: the path as held;
// - a relative path that names no existing file: the path as held, as the scene file it was read
//   from had it, so that it reads again as it did;
// - a file of the working directory's "assets" folder: "assets/" and its path inside it;
// - any other file: "./" and its path from the scene's folder.
std::string ForSceneFile(const std::string& path, const std::string& scene_folder);

// The path an import command stores for a file chosen by the user: relative to the working
// directory when the file is inside it (as the built-in assets are named), else absolute.
std::string ForImport(const std::string& path);

}  // namespace AssetPath
