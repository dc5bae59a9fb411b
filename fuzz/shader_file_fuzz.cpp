// Reads the input as a shader stage file, as a program does when a stage's file is set. The
// text itself is compiled by the GL driver, which needs a display; the read is what is ours.

#include "file_io_exception.h"
#include "fuzz_support.h"
#include "opengl/gl_shader_program.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("stage.glsl", data, size);
  std::string text;
  try {
    text = ReadShaderFile(path);
  } catch (const FileIOException&) {
    return 0;
  }
  // Every byte arrives, and every line ends with a line break.
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (text.compare(0, size, input) != 0 || (size > 0 && text.back() != '\n')) std::abort();
  return 0;
}
