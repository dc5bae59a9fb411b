// Default sanitizer settings of the sanitized builds, linked into every
// executable so that a test, a benchmark or the editor run by hand behave
// alike. Leaks inside the windowing, GL driver and font libraries are theirs;
// every leak of ours is reported.
//
// intercept_tls_get_addr=0: the sanitizer's own record of the dynamic TLS blocks of dlopen'ed
// libraries (Qt's plugins, the GL driver) guesses each block's bounds from the allocator; for about
// one block in 256 it takes the 16 bytes before the block for an old glibc's header and records
// garbage bounds, and the leak check at exit then crashes scanning them ("Tracer caught signal 11",
// "LeakSanitizer has encountered a fatal error") in any test at random. Without the record, the
// leak check skips those blocks; only the libraries' own allocations, suppressed below, live there.
//
// Where ptrace is refused (a seccomp profile that makes it fail with EPERM, as some containers
// have), the leak check cannot stop the program's threads at exit and fails every program with
// "LeakSanitizer has encountered a fatal error". There it is off, and the program says so. The
// probe asks for a word of a process this one does not trace (itself): allowed, ptrace answers
// "no such process"; refused, "operation not permitted".
#include <errno.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <unistd.h>

// Not instrumented: it runs before the sanitizer has its shadow memory, and reads errno.
__attribute__((no_sanitize("address", "undefined"))) static bool PtraceRefused() {
  errno = 0;
  const long result = syscall(SYS_ptrace, PTRACE_PEEKUSER, getpid(), 0, 0);
  return result == -1 && errno == EPERM;
}

extern "C" const char* __asan_default_options() {
  if (PtraceRefused()) {
    static const char note[] = "Leak check off: ptrace is refused here\n";
    // The write goes past the sanitizer's interceptors, which are not ready yet.
    (void)syscall(SYS_write, 2, note, sizeof note - 1);
    return "detect_leaks=0:detect_stack_use_after_return=1:check_initialization_order=1:"
           "intercept_tls_get_addr=0";
  }
  return "detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:"
         "intercept_tls_get_addr=0";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt5\n"
         "leak:libqxcb\n"
         "leak:libGLX\n"
         "leak:libGL.so\n"
         "leak:libEGL\n"
         "leak:libgallium\n"
         "leak:swrast_dri\n"
         "leak:libLLVM\n"
         "leak:libfontconfig\n"
         "leak:libfreetype\n"
         "leak:libX11\n"
         "leak:libxcb\n"
         "leak:libxkbcommon\n"
         "leak:libdbus\n"
         "leak:libglib\n"
         "leak:libgobject\n"
         "leak:libexpat\n"
         "leak:libdrm\n";
}

// Shared libraries that are unloaded before the leak check leave frames
// without a module name, which no suppression can match; Mesa unloads its
// driver (and LLVM with it) when the display closes. Sanitized builds keep
// every library loaded to the end.
extern "C" int dlclose(void*) { return 0; }
