#pragma once

#include <exception>
#include <string>
#include <utility>

// Thrown when a shader stage does not compile; the message is the compiler's information log.
class ShaderCompileException : public std::exception {
 public:
  explicit ShaderCompileException(std::string message) : message_(std::move(message)) {}

  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};
