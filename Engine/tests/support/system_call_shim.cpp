// Preloaded (LD_PRELOAD) into a program under test, stands in for a few system calls so that a
// test can make the system refuse what it cannot make it refuse for real (root may set any
// attribute), or change a file at an exact moment. Each setting is an environment variable:
// - VORLA_SHIM_REFUSE_ATTRIBUTE=NAME: fsetxattr of the attribute NAME fails with EPERM, as for a
//   security label this process may not set; every other goes to the system.
// - VORLA_SHIM_CALLS=PATH: every fsetxattr appends the attribute's name and a newline to PATH.
// - VORLA_SHIM_SWAP_FROM=A and VORLA_SHIM_SWAP_TO=B: the first open that makes a new file (an
//   unnamed one, or O_CREAT | O_EXCL) renames A over B just before, as another process could.
// It has no sanitizer runtime of its own: it is preloaded before the runtime.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

void RecordCall(const char* name) {
  const char* calls = std::getenv("VORLA_SHIM_CALLS");
  if (calls == nullptr) return;
  using Open = int (*)(const char*, int, ...);
  static const Open open_file = Next<Open>("open");
  const int fd = open_file(calls, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::size_t length = std::strlen(name);
  static_cast<void>(::write(fd, name, length));
  static_cast<void>(::write(fd, "\n", 1));
  ::close(fd);
}

bool MakesANewFile(int flags) {
#ifdef O_TMPFILE
  if ((flags & O_TMPFILE) == O_TMPFILE) return true;
#endif
  return (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
}

void SwapOnce() {
  static bool swapped = false;
  const char* from = std::getenv("VORLA_SHIM_SWAP_FROM");
  const char* to = std::getenv("VORLA_SHIM_SWAP_TO");
  if (swapped || from == nullptr || to == nullptr) return;
  swapped = true;
  if (std::rename(from, to) != 0) std::perror("system_call_shim: rename");
}

// open and open64 alike: the mode is read only when the flags call for one.
template <typename Open>
int OpenThrough(Open next, const char* path, int flags, va_list arguments) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || MakesANewFile(flags)) mode = va_arg(arguments, mode_t);
  if (MakesANewFile(flags)) SwapOnce();
  return next(path, flags, mode);
}

}  // namespace

extern "C" {

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  using Set = int (*)(int, const char*, const void*, size_t, int);
  static const Set next = Next<Set>("fsetxattr");
  RecordCall(name);
  const char* refused = std::getenv("VORLA_SHIM_REFUSE_ATTRIBUTE");
  if (refused != nullptr && std::strcmp(refused, name) == 0) {
    errno = EPERM;
    return -1;
  }
  return next(fd, name, value, size, flags);
}

int open(const char* path, int flags, ...) {
  using Open = int (*)(const char*, int, ...);
  static const Open next = Next<Open>("open");
  va_list arguments;
  va_start(arguments, flags);
  const int fd = OpenThrough(next, path, flags, arguments);
  va_end(arguments);
  return fd;
}

int open64(const char* path, int flags, ...) {
  using Open = int (*)(const char*, int, ...);
  static const Open next = Next<Open>("open64");
  va_list arguments;
  va_start(arguments, flags);
  const int fd = OpenThrough(next, path, flags, arguments);
  va_end(arguments);
  return fd;
}

}  // extern "C"
