#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resource/import_helper.h"
#include "resource/mesh_arrays.h"

// Reads a MeshWire message as it arrives, straight into the mesh's arrays: the raw message is
// never held beside its decoded copy. Every count is checked against the format's caps, every
// index against the vertex count, and the message must end exactly where its counts say. An
// array grows with the bytes that arrive for it, so a message that declares large counts and
// sends little costs little.
class MeshWireReader : public ImportHelper::AnswerSink {
 public:
  bool Append(const char* data, std::size_t size, std::string* problem) override;
  bool Finish(std::string* problem) override;

  // After a successful Finish: the library's error text (status 1), or empty and the arrays.
  const std::string& error() const { return error_; }
  MeshArrays& arrays() { return arrays_; }

 private:
  enum class Stage { Header, Counts, ErrorLength, ErrorText, Arrays, Done };

  bool Fail(std::string* problem, const char* text);
  bool HeaderRead(std::string* problem);
  bool CountsRead(std::string* problem);
  // Copies arriving bytes into the current array, growing it as needed.
  std::size_t FillArrays(const char* data, std::size_t size);

  Stage stage_ = Stage::Header;
  std::string fixed_;          // the bytes of a fixed-size field being read
  std::size_t fixed_size_ = 12;
  std::uint32_t error_length_ = 0;
  std::string error_;
  MeshArrays arrays_;

  // The arrays in message order, with the bytes each must receive.
  struct Target {
    std::vector<float>* floats = nullptr;
    std::vector<std::uint32_t>* indices = nullptr;
    std::size_t bytes = 0;
  };
  std::vector<Target> targets_;
  std::size_t target_ = 0;     // the array being filled
  std::size_t filled_ = 0;     // bytes of it received
  std::uint32_t vertices_ = 0;
  std::string failed_;         // once refused, every later call refuses with this
};
