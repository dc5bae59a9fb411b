#include "safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace SafeFile {
namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

Error OpenError(const std::string& path, const std::string& reason) {
  return Error("Cannot open file " + Quoted(path) + ": " + reason, reason);
}

Error ReadError(const std::string& path, int error) {
  return Error("Error occurred while reading file " + Quoted(path) + ": " + std::strerror(error),
               std::strerror(error));
}

Error TooLarge(const std::string& path, std::size_t cap) {
  const std::string reason = "larger than " + std::to_string(cap) + " bytes";
  return Error("File " + Quoted(path) + " is " + reason, reason);
}

}  // namespace

std::size_t MaxSize(Kind kind) {
  switch (kind) {
    case Kind::Scene: return kMaxSceneSize;
    case Kind::Shader: return kMaxShaderSize;
    case Kind::Image: return kMaxImageSize;
    case Kind::Mesh: return kMaxMeshSize;
    case Kind::Profile: return kMaxProfileSize;
  }
  return 0;
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

File Open(const std::string& path, Kind kind) {
  // The path is looked at before it is opened: for a device even an open is an action, so
  // anything but a regular file is refused without one.
  struct stat named;
  if (::stat(path.c_str(), &named) != 0) throw OpenError(path, std::strerror(errno));
  if (S_ISDIR(named.st_mode)) throw OpenError(path, std::strerror(EISDIR));
  if (!S_ISREG(named.st_mode)) throw OpenError(path, "Not a regular file");
  const std::size_t cap = MaxSize(kind);
  if (named.st_size < 0 || static_cast<unsigned long long>(named.st_size) > cap)
    throw TooLarge(path, cap);

  // O_NONBLOCK keeps a FIFO put in the file's place meanwhile from blocking the open; the
  // descriptor must then turn out to be the very file that was looked at.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw OpenError(path, std::strerror(errno));
  File file(fd, 0);

  struct stat opened;
  if (::fstat(fd, &opened) != 0) throw ReadError(path, errno);
  if (!S_ISREG(opened.st_mode)) throw OpenError(path, "Not a regular file");
  if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
    throw OpenError(path, "the file was replaced while it was opened");
  if (opened.st_size < 0 || static_cast<unsigned long long>(opened.st_size) > cap)
    throw TooLarge(path, cap);
  // A regular file never blocks, but the flag would reach whoever reads the descriptor.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) throw ReadError(path, errno);
  file.size_ = static_cast<std::uint64_t>(opened.st_size);
  return file;
}

std::string Read(const std::string& path, Kind kind) {
  const File file = Open(path, kind);
  const std::size_t cap = MaxSize(kind);
  std::string text;
  std::size_t length = 0;
  try {
    // One byte more than the reported size, so that the end shows in the first pass; the buffer
    // grows when the file has grown meanwhile, never beyond one byte over the cap.
    text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), cap)) + 1);
    for (;;) {
      if (length == text.size()) {
        if (text.size() > cap) break;
        text.resize(std::min(text.size() * 2, cap + 1));
      }
      const ssize_t count = ::read(file.fd(), &text[length], text.size() - length);
      if (count < 0) {
        if (errno == EINTR) continue;
        throw ReadError(path, errno);
      }
      if (count == 0) break;
      length += static_cast<std::size_t>(count);
    }
  } catch (const std::bad_alloc&) {
    throw ReadError(path, ENOMEM);
  }
  if (length > cap) throw TooLarge(path, cap);
  text.resize(length);
  return text;
}

void Check(const std::string& path, Kind kind) { Open(path, kind); }

}  // namespace SafeFile
