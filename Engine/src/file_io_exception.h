#pragma once

#include <exception>
#include <string>
#include <utility>

// Thrown when a file cannot be opened, read or written, or when an import fails; the message
// names the file.
class FileIOException : public std::exception {
 public:
  explicit FileIOException(std::string message) : message_(std::move(message)) {}

  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};
