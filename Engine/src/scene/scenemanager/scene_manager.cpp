#include "scene/scenemanager/scene_manager.h"

#include "curve_sampler.h"
#include "file_io_exception.h"
#include "log_scope.h"
#include "logger.h"
#include "resource/asset_manager.h"
#include "resource/asset_path.h"
#include "safe_file.h"
#include "scene/scene.h"
#include "scene/scenemanager/kept_material_records.h"
#include "scene/scenemanager/yaml_deep_reader.h"
#include "scene/scenemanager/yaml_node.h"
#include "scene/scenemanager/yaml_tree.h"
#include "scene/scenemanager/yaml_tree_builder.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <istream>
#include <random>
#include <streambuf>
#include <string_view>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Logs a failed load or save: the headline at Error, then the reason indented at Info.
void LogFailure(const std::string& headline, const std::exception& error) {
  Debug::Log.WriteLine(headline, Priority::Error);
  Debug::Log.WriteLine("    " + std::string(error.what()), Priority::Info);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Reads a text in place; YAML::Load of a string would first copy it into a string stream.
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(const std::string& text) {
    // The get area is only ever read from.
    char* const begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

[[noreturn]] void ThrowOpenError(const std::string& path, int error) {
  throw FileIOException("Cannot open file " + Quoted(path) + ": " + std::strerror(error));
}

[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
  throw FileIOException("Error occurred while writing to file " + Quoted(path) + ": " +
                        std::strerror(error));
}

// Writes all of `data`, retrying after interruptions and short writes; false with errno set on
// failure.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The folder part of a path, "." when it has none.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Every object level of a scene file is two maps deep (its record and its "Children"), and the
// deepest object's components add a few more.
constexpr std::size_t kMaxTextDepth = 2 * SceneManager::kMaxObjectDepth + 32;

// The most log lines one load may ask for, repeats included; a file that makes more is refused.
constexpr std::size_t kMaxLoadLogLines = 1000000;

// The keys of the document's map that the reader looks up; the values of all others are
// skipped as the text is parsed.
std::vector<std::string_view> DocumentKeys() {
  return {"Name", "Animation Length", "Animation FPS", "Assets", "Hierarchy"};
}

// The most YAML nodes a text of `size` bytes can make: every node takes a byte at least (an
// empty value takes none, but its key or its "-" does).
std::size_t MaxNodes(std::size_t size) { return 2 * size + 64; }

// yaml-cpp's parser takes seconds per ten megabytes of a flow list: in a text this large, ignored
// flow values this long are cut out before it sees them (see WithoutIgnoredValues).
constexpr std::size_t kCutFrom = 4u << 20;
constexpr std::size_t kLeastCut = 1u << 20;

// Restores the emitter pointer however the save ends.
class EmitterScope {
 public:
  EmitterScope(YAML::Emitter*& slot, YAML::Emitter& emitter) : slot_(slot) { slot_ = &emitter; }
  ~EmitterScope() { slot_ = nullptr; }
  EmitterScope(const EmitterScope&) = delete;
  EmitterScope& operator=(const EmitterScope&) = delete;

 private:
  YAML::Emitter*& slot_;
};

}  // namespace

SceneManager::SceneManager(ShaderFactory& shader_factory, CurveSamplerFactory& curve_factory)
    : shader_factory_(shader_factory),
      curve_factory_(curve_factory),
      kept_materials_(std::make_unique<KeptMaterialRecords>()) {}

SceneManager::~SceneManager() = default;

std::unique_ptr<Scene> SceneManager::ReleaseScene() { return std::move(scene_); }

Scene* SceneManager::NewScene(const std::string& name) {
  auto scene = std::make_unique<Scene>(name, shader_factory_);
  // Install first: the old scene is destroyed only after the new one is current.
  std::unique_ptr<Scene> previous = std::move(scene_);
  scene_ = std::move(scene);
  previous.reset();
  return scene_.get();
}

Scene* SceneManager::LoadScene(const std::string& path) {
  std::unique_ptr<Scene> scene;
  loaded_curves_.clear();
  loaded_keyframes_ = 0;
  try {
    // Repeated lines of the load are collapsed and written once more when it ends, before any
    // failure is logged: the scope ends as the exception leaves this block.
    const LogScope log_scope(Debug::Log, kMaxLoadLogLines, "one scene load");
    const auto check_log = [&log_scope] {
      if (log_scope.CapPassed()) throw std::runtime_error(log_scope.CapMessage());
    };
    scene = std::make_unique<Scene>("Untitled Scene", shader_factory_);
    // The file's paths of the form "./" are read from its folder (AssetPath::Resolve).
    scene->GetAssetManager().SetSceneFolder(AssetPath::SceneFolder(path));
    YamlTree document;
    {
      std::string text = SafeFile::Read(path, SafeFile::Kind::Scene);
      if (text.size() >= kCutFrom) text = WithoutIgnoredValues(std::move(text), DocumentKeys(), kLeastCut);
      try {
        TextBuffer buffer(text);
        std::istream input(&buffer);
        document = LoadYamlTree(input, MaxNodes(text.size()), DocumentKeys());
      } catch (const YAML::DeepRecursion&) {
        // The library's parser recurses and stops at a fixed depth, far short of the object
        // nesting a scene may have; such a text is read again by the reader that does not.
        document = LoadDeepYamlTree(text, kMaxTextDepth, MaxNodes(text.size()), DocumentKeys());
      }
    }  // Parsed, the text is no longer needed: it goes before the scene is built.
    check_log();
    DeserializeDocument(document.Root(), *scene);
    check_log();
  } catch (const std::exception& error) {
    LogFailure("Could not load scene " + Quoted(path), error);
    // Nothing made for the file outlives it: the scene goes first, then the curves its
    // properties held.
    scene.reset();
    // Newest first, which is cheap for a factory that keeps its curves in making order.
    for (auto it = loaded_curves_.rbegin(); it != loaded_curves_.rend(); ++it) {
      curve_factory_.DestroyCurveSampler(*it);
    }
    loaded_curves_.clear();
    return nullptr;
  }
  loaded_curves_.clear();
  std::unique_ptr<Scene> previous = std::move(scene_);
  scene_ = std::move(scene);
  previous.reset();
  return scene_.get();
}

bool SceneManager::SaveScene(const std::string& name, const std::string& path, Scene& scene) {
  YAML::Emitter emitter;
  emitter.SetIndent(4);
  emitter.SetFloatPrecision(5);
  emitter.SetDoublePrecision(5);
  emitter.SetMapFormat(YAML::Block);
  emitter.SetSeqFormat(YAML::Flow);
  emitter.SetBoolFormat(YAML::TrueFalseBool);
  EmitterScope scope(emitter_, emitter);
  // Paths of files other than the shipped ones are written from the file's folder.
  save_folder_ = AssetPath::SceneFolder(path);
  try {
    SerializeDocument(emitter, name, scene);
    if (!emitter.good()) {
      throw std::runtime_error("Could not build the scene document: " + emitter.GetLastError());
    }
    WriteToFile(path, std::string(emitter.c_str(), emitter.size()));
  } catch (const std::exception& error) {
    save_folder_.clear();
    LogFailure("Could not save scene to " + Quoted(path), error);
    return false;
  }
  save_folder_.clear();
  scene.SetName(name);
  return true;
}

namespace {

[[noreturn]] void ThrowTemporaryError(const std::string& folder, int error) {
  throw FileIOException("Cannot create a temporary file in " + Quoted(folder) + ": " +
                        std::strerror(error));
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

// Overwrites the regular file `target` with the whole text: written from its start, cut to the
// text's length, flushed. The open refuses what is no longer a regular file.
void WriteInPlace(const std::string& path, const std::string& target,
                  const std::string& contents) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) ThrowOpenError(path, errno);
  const auto fail = [&](int error) {
    ::close(fd);
    ThrowWriteError(path, error);
  };
  struct stat info;
  if (::fstat(fd, &info) != 0) fail(errno);
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw FileIOException("Cannot open file " + Quoted(path) + ": not a regular file");
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) fail(errno);
  if (!WriteAll(fd, contents.data(), contents.size()) || !WriteAll(fd, "\n", 1)) fail(errno);
  if (::ftruncate(fd, static_cast<off_t>(contents.size() + 1)) != 0) fail(errno);
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) ThrowWriteError(path, errno);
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
  if (exists) {
    // Only a regular file is replaced: a FIFO or a device node stays as it is.
    if (S_ISDIR(info.st_mode)) ThrowWriteError(path, EISDIR);
    if (!S_ISREG(info.st_mode)) {
      throw FileIOException("Cannot open file " + Quoted(path) + ": not a regular file");
    }
    if (::access(target.c_str(), W_OK) != 0) ThrowOpenError(path, errno);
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
