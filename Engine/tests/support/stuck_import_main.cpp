// A stand-in for the mesh import helper in tests that need a helper which never answers: on a
// file that begins with kStuckMeshText (import_limits.h) it works away until its limits or its
// caller end it, as the mesh library did on some malformed files; every other request it hands
// to the real helper beside it, with the same command line.
//
//   vorla_stuck_import <kind> <memory bytes> <cpu seconds> -- <arguments...>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "helper_main.h"
#include "stuck_import.h"

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "mesh") == 0) {
    std::ifstream file(argv[5], std::ios::binary);
    std::string head(sizeof kStuckMeshText - 1, '\0');
    file.read(&head[0], static_cast<std::streamsize>(head.size()));
    if (file && head == kStuckMeshText) {
      if (!HelperMain::ApplyCommandLineLimits(argc, argv)) return 2;
      volatile unsigned long long turns = 0;
      for (;;) turns = turns + 1;
    }
  }
  std::string self(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", &self[0], self.size());
  if (length <= 0) return 2;
  self.resize(static_cast<std::size_t>(length));
  const std::string real = self.substr(0, self.rfind('/') + 1) + ImportHelper::kHelperName;
  argv[0] = const_cast<char*>(real.c_str());
  ::execv(real.c_str(), argv);
  return 2;
}
