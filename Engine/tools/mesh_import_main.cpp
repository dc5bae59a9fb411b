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
#include "resource/import_helper.h"
#include "resource/mesh_arrays.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORLA_HELPER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLA_HELPER_ASAN 1
#endif
#endif

#ifdef VORLA_HELPER_ASAN
// AddressSanitizer reserves terabytes of address space for its shadow memory, so RLIMIT_AS would
// stop it from starting. A sanitized helper caps its resident memory through the sanitizer
// instead (it dies when over the cap; the editor passes its cap in ASAN_OPTIONS, which comes on
// top of these defaults), and leaves the leak check to the editor's own tests: the mesh
// library's failure paths are not ours to audit.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0:hard_rss_limit_mb=4096";
}
#endif

namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool WriteAll(int fd, const std::string& bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

template <typename T>
bool WriteArray(int fd, const std::vector<T>& values) {
  return WriteAll(fd, reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

bool ParseNumber(const char* text, unsigned long long* value) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  *value = std::strtoull(text, &end, 10);
  return errno == 0 && end != nullptr && *end == '\0';
}

// Ends the helper with its own failure: the editor reports the text.
[[noreturn]] void Refuse(const std::string& text) {
  const std::string out = ImportHelper::kFailure + text.substr(0, ImportHelper::kMaxFailureLength);
  WriteAll(1, out);
  ::_exit(ImportHelper::kFailureExitStatus);
}

void Limit(int resource, const char* what, rlim_t soft, rlim_t hard) {
  struct rlimit limit;
  limit.rlim_cur = soft;
  limit.rlim_max = hard;
  if (::setrlimit(resource, &limit) != 0)
    Refuse(std::string("cannot set the ") + what + " limit: " + std::strerror(errno));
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
  unsigned long long memory = 0;
  unsigned long long cpu = 0;
  if (argc < 5 || !ParseNumber(argv[2], &memory) || !ParseNumber(argv[3], &cpu) ||
      std::strcmp(argv[4], "--") != 0)
    return 2;
  const std::string kind = argv[1];
  const std::vector<std::string> arguments(argv + 5, argv + argc);

  // The limits come first; a crash on a hostile file leaves no core file behind.
  Limit(RLIMIT_CORE, "core file", 0, 0);
#ifndef VORLA_HELPER_ASAN
  if (memory > 0)
    Limit(RLIMIT_AS, "memory", static_cast<rlim_t>(memory), static_cast<rlim_t>(memory));
#endif
  // SIGXCPU at the soft limit; the hard limit, one second later, kills outright.
  if (cpu > 0)
    Limit(RLIMIT_CPU, "processor time", static_cast<rlim_t>(cpu), static_cast<rlim_t>(cpu + 1));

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
