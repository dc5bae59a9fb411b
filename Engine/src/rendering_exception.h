#pragma once

#include <exception>
#include <string>
#include <utility>

// Thrown when one scene object cannot be drawn, or when a rendering context cannot be made.
class RenderingException : public std::exception {
 public:
  explicit RenderingException(std::string message) : message_(std::move(message)) {}

  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};
