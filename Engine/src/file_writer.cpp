#include "file_writer.h"

#include "file_io_exception.h"
#include "logger.h"
#include "safe_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <utility>
#include <vector>

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

[[noreturn]] void ThrowOpenError(const std::string& path, int error) {
  throw FileIOException("Cannot open file " + Quoted(path) + ": " + std::strerror(error));
}

// The system's text for `error`; for a file that grew past the process's file size limit, with
// that limit.
std::string Reason(int error) {
  std::string reason = std::strerror(error);
  struct rlimit limit;
  if (error == EFBIG && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    reason += " (the file size limit of this process is " + std::to_string(limit.rlim_cur) +
              " bytes)";
  }
  return reason;
}

[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
  throw FileIOException("Error occurred while writing to file " + Quoted(path) + ": " +
                        Reason(error));
}

[[noreturn]] void ThrowTemporaryError(const std::string& folder, int error) {
  throw FileIOException("Cannot create a temporary file in " + Quoted(folder) + ": " +
                        std::strerror(error));
}

// Calls `write(at, count)`, which writes up to `count` bytes from byte `at` on, until `size` bytes
// are written, retrying after interruptions and short writes; `done` counts the bytes written,
// also when it fails part way. False with errno set on failure.
template <typename Write>
bool WriteLoop(std::size_t size, std::size_t& done, Write write) {
  std::size_t at = 0;
  while (at < size) {
    const ssize_t written = write(at, size - at);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    at += static_cast<std::size_t>(written);
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// Writes all of `data` at the file's offset; false with errno set on failure.
bool WriteAll(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  return WriteLoop(size, done, [&](std::size_t at, std::size_t count) {
    return ::write(fd, data + at, count);
  });
}

// Writes all of `data` at `offset` and on; `done` counts the bytes that reached the file, also
// when the write fails part way. False with errno set on failure.
bool WriteAllAt(int fd, const char* data, std::size_t size, std::size_t offset,
                std::size_t& done) {
  return WriteLoop(size, done, [&](std::size_t at, std::size_t count) {
    return ::pwrite(fd, data + at, count, static_cast<off_t>(offset + at));
  });
}

// Reads `size` bytes from the start of the file into `out`; fewer when the file is shorter.
// False with errno set on failure.
bool ReadAll(int fd, std::size_t size, std::string& out) {
  out.resize(size);
  std::size_t at = 0;
  while (at < size) {
    const ssize_t count = ::pread(fd, &out[at], size - at, static_cast<off_t>(at));
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (count == 0) break;
    at += static_cast<std::size_t>(count);
  }
  out.resize(at);
  return true;
}

// The folder part of a path, "." when it has none.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Six characters for a temporary name, fresh at every call.
std::string RandomSuffix() {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 random(std::random_device{}() ^
                                static_cast<std::uint64_t>(::getpid()) << 32);
  std::string suffix(6, 'A');
  for (char& c : suffix) c = kAlphabet[random() % (sizeof kAlphabet - 1)];
  return suffix;
}

// The temporary file of one write: open while the text is written, named only once it is
// complete, and removed again unless it was renamed over the target. It never touches a file
// that it did not make itself.
class TemporaryFile {
 public:
  // Opens a new file in `folder` for `target`: unnamed where the file system allows, else
  // under a fresh name. `mode` is given to the kernel, which applies the umask. Returns false
  // with errno set when no file can be made.
  bool Open(const std::string& folder, const std::string& target, mode_t mode) {
    folder_ = folder;
    const std::size_t slash = target.find_last_of('/');
    prefix_ = "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".saving-";
#ifdef O_TMPFILE
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) return true;
    // Only a file system (or kernel) without unnamed files is worth a named attempt; any other
    // reason (permissions, a missing folder) holds for both.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = folder + "/" + prefix_ + RandomSuffix();
      fd_ = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, mode);
      if (fd_ >= 0) {
        name_ = name;
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  int fd() const { return fd_; }

  // Closes the descriptor; false with errno set when the close reports an error.
  bool Close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }

  // Gives an unnamed file a fresh name in its folder (the descriptor stays open), so that it can
  // be renamed; a named file keeps its own. False with errno set on failure.
  bool Name() {
    if (!name_.empty()) return true;
    // The descriptor's own link needs a privilege; its /proc entry does not, but needs /proc.
    const std::string link = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = folder_ + "/" + prefix_ + RandomSuffix();
      if (::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
          (errno != EEXIST &&
           ::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)) {
        name_ = name;
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  // Renames the named file over `target`; afterwards there is nothing to remove.
  bool RenameTo(const std::string& target) {
    if (::rename(name_.c_str(), target.c_str()) != 0) return false;
    name_.clear();
    return true;
  }

  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
  }

 private:
  std::string folder_;
  std::string prefix_;
  std::string name_;  // empty while unnamed, and once renamed
  int fd_ = -1;
};

// The names in a list that listxattr gives (each ends in a zero byte).
std::vector<std::string> AttributeNames(const std::string& list) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find('\0', at);
    names.push_back(list.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return names;
}

// Calls `get(buffer, size)` (a listxattr or getxattr) until the buffer holds its whole answer;
// false with errno set on failure.
template <typename Get>
bool GetAttributeText(std::string& out, Get get) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return false;
    out.resize(static_cast<std::size_t>(size));
    if (size == 0) return true;
    const ssize_t got = get(&out[0], out.size());
    if (got >= 0) {
      out.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
  }
  errno = ERANGE;
  return false;
}

// Why an attribute named `name` keeps the old file from being replaced: "its extended attribute
// "NAME" " + `what` + " (the system's error text)".
std::string AttributeReason(const std::string& name, const char* what, int error) {
  return "its extended attribute " + Quoted(name) + " " + what + " (" + std::strerror(error) + ")";
}

// Gives the new file open at `to` the extended attributes of the old file open at `from`, POSIX
// ACLs and security labels included, and none other. An attribute the new file already holds
// with the same value (one the kernel, a security module or the folder's default ACL gave it) is
// left as it is: this process may not be allowed to set it ("security.ima", a label without the
// right to relabel), and it need not. Returns why the new file cannot hold them all, naming the
// attribute where one is to blame; empty when it holds them all.
std::string CopyAttributes(int from, int to) {
  std::string list;
  if (!GetAttributeText(list, [&](char* buffer, std::size_t size) {
        return ::flistxattr(from, buffer, size);
      })) {
    // A file system without extended attributes has none to keep.
    if (errno == ENOTSUP) return std::string();
    return std::string("its extended attributes cannot be listed (") + std::strerror(errno) + ")";
  }
  std::string own_list;
  if (!GetAttributeText(own_list, [&](char* buffer, std::size_t size) {
        return ::flistxattr(to, buffer, size);
      })) {
    return std::string("the extended attributes of a new file cannot be listed (") +
           std::strerror(errno) + ")";
  }
  const std::vector<std::string> names = AttributeNames(list);
  const std::vector<std::string> own = AttributeNames(own_list);
  for (const std::string& name : names) {
    std::string value;
    if (!GetAttributeText(value, [&](char* buffer, std::size_t size) {
          return ::fgetxattr(from, name.c_str(), buffer, size);
        })) {
      return AttributeReason(name, "cannot be read", errno);
    }
    if (std::find(own.begin(), own.end(), name) != own.end()) {
      std::string held;
      if (GetAttributeText(held, [&](char* buffer, std::size_t size) {
            return ::fgetxattr(to, name.c_str(), buffer, size);
          }) &&
          held == value) {
        continue;
      }
    }
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
      return AttributeReason(name, "cannot be given to a new file", errno);
    }
  }
  // What the new file got from its folder (a default ACL) and the old one did not have.
  for (const std::string& name : own) {
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    if (::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) {
      return AttributeReason(name, "is not on the file, and a new file here cannot be rid of it",
                             errno);
    }
  }
  return std::string();
}

// Opens the existing file `target` to take its owner, mode and attributes from, refusing a link
// put in its place: for reading, or where it may not be read, for writing (the open alone
// changes nothing). -1 with errno set on failure.
int OpenExisting(const std::string& target) {
  const int flags = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(target.c_str(), O_RDONLY | flags);
  if (fd < 0 && errno == EACCES) fd = ::open(target.c_str(), O_WRONLY | flags);
  return fd;
}

// Closes a descriptor however the write ends, unless the write closed it itself.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes it now; false with errno set when the close reports an error.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// Overwrites the regular file `target` with `contents` and a newline, where the file itself must
// stay (its links, its owner). The old text is kept in memory, and the new length reserved,
// before the first byte changes; any later failure writes the old bytes back over those that
// changed and gives the file its old length again. The open refuses what is no longer a regular
// file.
void WriteInPlace(const std::string& path, const std::string& target,
                  const std::string& contents) {
  // Read and write: the old text must be read to be put back.
  Descriptor file(::open(target.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  const int fd = file.get();
  if (fd < 0) ThrowOpenError(path, errno);
  struct stat info;
  if (::fstat(fd, &info) != 0) ThrowWriteError(path, errno);
  if (!S_ISREG(info.st_mode)) {
    throw FileIOException("Cannot open file " + Quoted(path) + ": not a regular file");
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) ThrowWriteError(path, errno);
  // The old text is held in memory: no more of it than a scene file may be.
  if (info.st_size < 0 ||
      static_cast<unsigned long long>(info.st_size) > SafeFile::kMaxSceneSize) {
    throw FileIOException("Error occurred while writing to file " + Quoted(path) +
                          ": the file is " + std::to_string(info.st_size) +
                          " bytes, larger than the " + std::to_string(SafeFile::kMaxSceneSize) +
                          " bytes that a save in place can keep to put back");
  }

  const std::size_t length = contents.size() + 1;
  std::string old;
  try {
    if (!ReadAll(fd, static_cast<std::size_t>(info.st_size), old)) ThrowWriteError(path, errno);
  } catch (const std::bad_alloc&) {
    ThrowWriteError(path, ENOMEM);
  }
  const off_t old_size = static_cast<off_t>(old.size());

  // The blocks of the new text are allocated before any byte of the old one changes: a full disk
  // or a quota fails here. A reservation that failed part way may have made the file longer.
  if (const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(length)); error != 0) {
    struct stat now;
    if (::fstat(fd, &now) == 0 && now.st_size != old_size) {
      static_cast<void>(::ftruncate(fd, old_size));
    }
    ThrowWriteError(path, error);
  }

  // How far the new text reached, and whether the old text's end was cut off.
  std::size_t done = 0;
  bool cut = false;
  const auto restore_and_throw = [&](int error) {
    // Only the bytes that changed are written back: a limit that stopped the new text at some
    // offset does not stop the old one below it.
    std::size_t put = 0;
    const std::size_t changed = std::min(done, old.size());
    bool back = WriteAllAt(fd, old.data(), changed, 0, put);
    if (back && cut && old.size() > length) {
      back = WriteAllAt(fd, old.data() + length, old.size() - length, length, put);
    }
    back = back && ::ftruncate(fd, old_size) == 0 && ::fsync(fd) == 0;
    if (!back) {
      throw FileIOException("Error occurred while writing to file " + Quoted(path) + ": " +
                            Reason(error) + "; the old text could not be put back: " +
                            std::strerror(errno));
    }
    ThrowWriteError(path, error);
  };

  if (!WriteAllAt(fd, contents.data(), contents.size(), 0, done) ||
      !WriteAllAt(fd, "\n", 1, contents.size(), done)) {
    restore_and_throw(errno);
  }
  // The new text is on the disk before the old text's end is cut off.
  if (::fsync(fd) != 0) restore_and_throw(errno);
  if (old_size > static_cast<off_t>(length)) {
    cut = true;
    if (::ftruncate(fd, static_cast<off_t>(length)) != 0) restore_and_throw(errno);
    if (::fsync(fd) != 0) restore_and_throw(errno);
  }
  if (!file.Close()) ThrowWriteError(path, errno);
}

}  // namespace

void WriteToFile(const std::string& path, const std::string& contents) {
  // Write through a symbolic link to the file it names, so that the rename below replaces that
  // file and not the link.
  std::string target = path;
  struct stat link_info;
  if (::lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) ThrowOpenError(path, errno);
    target = resolved;
  }

  struct stat info;
  const bool exists = ::stat(target.c_str(), &info) == 0;
  // Only a regular file is replaced: a FIFO or a device node stays as it is (and is not opened).
  const auto check_regular = [&path](const struct stat& file) {
    if (S_ISDIR(file.st_mode)) ThrowWriteError(path, EISDIR);
    if (!S_ISREG(file.st_mode)) {
      throw FileIOException("Cannot open file " + Quoted(path) + ": not a regular file");
    }
  };
  if (exists) {
    check_regular(info);
    if (::access(target.c_str(), W_OK) != 0) ThrowOpenError(path, errno);
  }
  // From here on the old file is known by its descriptor: its owner, mode and attributes are
  // taken from the file that was opened, whatever its name is made to hold meanwhile.
  Descriptor old_file(exists ? OpenExisting(target) : -1);
  if (exists) {
    if (old_file.get() < 0 || ::fstat(old_file.get(), &info) != 0) ThrowOpenError(path, errno);
    check_regular(info);
    // Another name for the same file would keep the old text after a rename.
    if (info.st_nlink > 1) {
      WriteInPlace(path, target, contents);
      return;
    }
  }

  const std::string folder = FolderOf(target);
  TemporaryFile temporary;
  // A new file gets the ordinary mode less the umask; a replacement starts private and is then
  // given the target's owner and mode.
  if (!temporary.Open(folder, target, exists ? 0600 : 0666)) {
    const int error = errno;
    if (error == EACCES || error == EPERM) {
      // A folder the user may not write in: an existing file is still written in place.
      if (exists) {
        WriteInPlace(path, target, contents);
        return;
      }
      ThrowTemporaryError(folder, error);
    }
    ThrowOpenError(path, error);
  }
  const int fd = temporary.fd();
  if (exists) {
    // The owner first: changing it may clear the set-id bits that the mode then restores.
    if ((info.st_uid != ::geteuid() || info.st_gid != ::getegid()) &&
        ::fchown(fd, info.st_uid, info.st_gid) != 0) {
      // Not ours to give away: the file keeps its owner only when written where it is.
      WriteInPlace(path, target, contents);
      return;
    }
    if (::fchmod(fd, info.st_mode & 07777) != 0) ThrowWriteError(path, errno);
    // After the mode, which an access ACL would otherwise lose its mask to.
    if (const std::string reason = CopyAttributes(old_file.get(), fd); !reason.empty()) {
      // Attributes that this process cannot give: they stay only when written where they are,
      // which is not atomic. The user is told once, with the attribute to blame.
      Debug::Log.WriteLine(Quoted(path) + " is written in place, which a crash during the write "
                           "can leave partly new: " + reason, Priority::Warning);
      WriteInPlace(path, target, contents);
      return;
    }
  }
  if (!WriteAll(fd, contents.data(), contents.size()) || !WriteAll(fd, "\n", 1)) {
    ThrowWriteError(path, errno);
  }
  if (::fsync(fd) != 0) ThrowWriteError(path, errno);
  if (!temporary.Name()) ThrowWriteError(path, errno);
  if (!temporary.Close()) ThrowWriteError(path, errno);
  if (!temporary.RenameTo(target)) ThrowWriteError(path, errno);

  // Make the rename itself durable; the new file is in place whatever this reports.
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
}
