#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "file_io_exception.h"

// The one way to open a file that the user named (a scene, a shader stage, an image, a mesh, a
// profile) for reading. Such a path may name anything: a FIFO that never delivers, a device
// that never ends, a directory, or a file far larger than any real asset. Every reader goes
// through here first, also before a path is handed to the image or the mesh library.
//
// The path is first looked at with stat: only a regular file of at most the kind's size cap is
// opened at all (for a device, the open itself is an action). It is then opened without blocking
// and fstat confirms that the descriptor is that same regular file (device and inode), so that
// a path swapped meanwhile is refused too. Failures throw FileIOException with the text to log:
//   "Cannot open file \"path\": <system reason>"     stat or the open failed
//   "Cannot open file \"path\": Is a directory"      a directory
//   "Cannot open file \"path\": Not a regular file"  a FIFO, socket or device
//   "Cannot open file \"path\": the file was replaced while it was opened"
//   "File \"path\" is larger than N bytes"           over the kind's cap (checked against both
//                                                    the size fstat reports and the bytes read)
//   "Error occurred while reading file \"path\": <system reason>"  fstat or read failed, or
//                                                    memory ran out
namespace SafeFile {

// What a file is read as; each kind has its own size cap.
enum class Kind {
  Scene,    // a scene document
  Shader,   // a shader stage's source text
  Image,    // an image file for a texture
  Mesh,     // a mesh file for the mesh library
  Profile,  // a surface-of-revolution profile
};

// What the functions below throw: the full text to log, and the reason alone (the part after
// "\"path\": ", or the whole "is larger than N bytes" phrase) for callers that name the file
// in a text of their own.
class Error : public FileIOException {
 public:
  Error(std::string message, std::string reason)
      : FileIOException(std::move(message)), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// Largest accepted file of each kind, in bytes. A scene load takes up to about 32 bytes of memory
// for every byte of its file (a file of nothing but the smallest nodes), so that a scene file of
// the cap stays within 4 GiB, the memory one mesh import may take.
inline constexpr std::size_t kMaxSceneSize = std::size_t{128} << 20;
inline constexpr std::size_t kMaxShaderSize = std::size_t{4} << 20;
inline constexpr std::size_t kMaxImageSize = std::size_t{256} << 20;
inline constexpr std::size_t kMaxMeshSize = std::size_t{512} << 20;
inline constexpr std::size_t kMaxProfileSize = std::size_t{1} << 20;

std::size_t MaxSize(Kind kind);

// An open, regular, capped file. Owns the descriptor (blocking reads, close-on-exec).
class File {
 public:
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  int fd() const { return fd_; }
  // The size fstat gave at the open; the file may change while it is read.
  std::uint64_t size() const { return size_; }

 private:
  friend File Open(const std::string& path, Kind kind);
  File(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Opens `path` for reading as a file of `kind`; throws FileIOException as described above.
File Open(const std::string& path, Kind kind);

// Reads the whole file; the cap holds for what actually arrives, not only for fstat's size.
std::string Read(const std::string& path, Kind kind);

// Opens and closes the file: the checks to make before a library opens the path itself.
void Check(const std::string& path, Kind kind);

}  // namespace SafeFile
