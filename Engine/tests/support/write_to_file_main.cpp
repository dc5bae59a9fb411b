// Replaces the file named by the first argument with the second argument through WriteToFile, so
// that a test can run the writer in a process of its own (under a preloaded stand-in for system
// calls). The log goes to standard error; a failure's text goes to standard output and the
// program ends with status 1.
#include <iostream>

#include "file_io_exception.h"
#include "file_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_to_file_program PATH TEXT\n";
    return 2;
  }
  try {
    WriteToFile(argv[1], argv[2]);
  } catch (const FileIOException& error) {
    std::cout << error.what() << "\n";
    return 1;
  }
  return 0;
}
