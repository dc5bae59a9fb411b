// The mesh import helper: imports one mesh file with the mesh library and writes the result to
// its standard output in the MeshWire format, then ends. The editor starts it for every user's
// mesh file (MeshImportProcess), so that the library's crashes and endless loops on malformed
// files end this process and not the editor.
//
//   vorla_mesh_import <memory bytes> <cpu seconds> -- <path>
//
// The limits are applied before the file is touched. Exit status 0 whenever a result (a mesh or
// an error text) was written; 2 for a wrong command line or a failed write.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "file_io_exception.h"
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

bool WriteAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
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

bool ParseNumber(const char* text, unsigned long long* value) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  *value = std::strtoull(text, &end, 10);
  return errno == 0 && end != nullptr && *end == '\0';
}

void Limit(int resource, rlim_t value) {
  struct rlimit limit;
  limit.rlim_cur = value;
  limit.rlim_max = value;
  ::setrlimit(resource, &limit);
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long memory = 0;
  unsigned long long cpu = 0;
  if (argc != 5 || !ParseNumber(argv[1], &memory) || !ParseNumber(argv[2], &cpu) ||
      std::strcmp(argv[3], "--") != 0)
    return 2;
  const std::string path = argv[4];

#ifndef VORLA_HELPER_ASAN
  if (memory > 0) Limit(RLIMIT_AS, static_cast<rlim_t>(memory));
#endif
  if (cpu > 0) {
    // SIGXCPU at the soft limit; the hard limit, one second later, kills outright.
    struct rlimit limit;
    limit.rlim_cur = static_cast<rlim_t>(cpu);
    limit.rlim_max = static_cast<rlim_t>(cpu + 1);
    ::setrlimit(RLIMIT_CPU, &limit);
  }
  Limit(RLIMIT_CORE, 0);  // a crash on a hostile file leaves no core file behind

  std::string message;
  try {
    message = MeshWire::EncodeMesh(MeshArraysImport::Import(path));
  } catch (const FileIOException& e) {
    message = MeshWire::EncodeError(e.what());
  } catch (const std::bad_alloc&) {
    message = MeshWire::EncodeError("Failed to import mesh \"" + path +
                                    "\": the import ran out of memory");
  } catch (const std::exception& e) {
    message = MeshWire::EncodeError("Failed to import mesh \"" + path + "\": " + e.what());
  }
  const bool written = WriteAll(1, message);
  // _exit: no destructors or exit handlers of the libraries run after the result is out.
  ::_exit(written ? 0 : 2);
}
