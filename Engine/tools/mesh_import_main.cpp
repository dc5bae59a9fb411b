// The import helper: does one request of the editor's (ImportHelper) and writes the answer to its
// standard output, then ends. The editor starts it for every user's mesh file, so that the mesh
// library's crashes and endless loops on malformed files end this process and not the editor.
//
//   vorla_mesh_import <kind> <memory bytes> <cpu seconds> -- <arguments...>
//
// Kinds: "mesh" <path>: the first triangle mesh of the file, in the MeshWire format (the mesh
// library's failure is an answer too: MeshWire's error status with the library's text).
//        "describe": what the helper was given, one line each: "fd N" for every open descriptor,
//        "env NAME" for every environment variable (the editor's tests check the boundary).
//
// The limits are applied before anything is read; one that cannot be set ends the helper with
// its failure text (ImportHelper::kFailure, exit status 3). Exit status 0 whenever an answer was
// written; 2 for a wrong command line or a failed write.
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "file_io_exception.h"
#include "helper_main.h"
#include "resource/import_helper.h"
#include "resource/mesh_arrays.h"

namespace {

using HelperMain::Refuse;
using HelperMain::WriteAll;

template <typename T>
bool WriteArray(int fd, const std::vector<T>& values) {
  return WriteAll(fd, reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// The "mesh" kind: the answer is written as it stands, arrays straight from the import's result.
bool AnswerMesh(const std::string& path) {
  std::string error;
  try {
    const MeshArrays arrays = MeshArraysImport::Import(path);
    return WriteAll(1, std::string(1, ImportHelper::kAnswer) +
                           MeshWire::EncodeMeshHeader(arrays)) &&
           WriteArray(1, arrays.positions) && WriteArray(1, arrays.triangles) &&
           WriteArray(1, arrays.colors) && WriteArray(1, arrays.uvs) &&
           WriteArray(1, arrays.normals);
  } catch (const FileIOException& e) {
    error = e.what();
  } catch (const std::bad_alloc&) {
    error = "Failed to import mesh \"" + path + "\": the import ran out of memory";
  } catch (const std::exception& e) {
    error = "Failed to import mesh \"" + path + "\": " + e.what();
  }
  return WriteAll(1, std::string(1, ImportHelper::kAnswer) + MeshWire::EncodeError(error));
}

// The "describe" kind.
bool AnswerDescription(char** environment) {
  std::string out(1, ImportHelper::kAnswer);
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return false;
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(folder)) continue;
    out += std::string("fd ") + entry->d_name + "\n";
  }
  ::closedir(folder);
  for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text = *entry;
    out += "env " + text.substr(0, text.find('=')) + "\n";
  }
  return WriteAll(1, out);
}

}  // namespace

extern char** environ;

int main(int argc, char** argv) {
  // The limits come first.
  if (!HelperMain::ApplyCommandLineLimits(argc, argv)) return 2;
  const std::string kind = argv[1];
  const std::vector<std::string> arguments(argv + 5, argv + argc);

  bool written = false;
  if (kind == "mesh" && arguments.size() == 1) {
    written = AnswerMesh(arguments[0]);
  } else if (kind == "describe" && arguments.empty()) {
    written = AnswerDescription(environ);
  } else {
    Refuse("unknown request \"" + kind + "\" with " + std::to_string(arguments.size()) +
           " arguments");
  }
  // _exit: no destructors or exit handlers of the libraries run after the answer is out.
  ::_exit(written ? 0 : 2);
}
