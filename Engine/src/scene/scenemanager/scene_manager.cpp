#include "scene/scenemanager/scene_manager.h"

#include "curve_sampler.h"
#include "file_io_exception.h"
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

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <istream>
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

// Temporary files of a save are named after their target, ".NAME.saving-" and six random
// characters, so that one left behind by a save that was killed is recognised, and removed, by
// the next successful save of the same file.
std::string TempPrefix(const std::string& target) {
  const std::size_t slash = target.find_last_of('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return "." + name + ".saving-";
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      stale.push_back(folder + "/" + name);
    }
  }
  ::closedir(listing);
  for (const std::string& path : stale) {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
  }
}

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
    scene = std::make_unique<Scene>("Untitled Scene", shader_factory_);
    // Relative asset paths that the working directory lacks are looked up beside the file.
    scene->GetAssetManager().SetSceneFolder(AssetPath::FolderOf(AssetPath::Absolute(path, ".")));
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
    DeserializeDocument(document.Root(), *scene);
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
  // Asset paths outside the working directory are written relative to the file's folder.
  save_folder_ = AssetPath::FolderOf(AssetPath::Absolute(path, "."));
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

  // An existing file keeps its permissions and must be writable, as when it is opened for
  // writing; a new file gets the ordinary ones.
  mode_t mode = 0666;
  struct stat info;
  if (::stat(target.c_str(), &info) == 0) {
    // Only a regular file is replaced: a FIFO or a device node stays as it is.
    if (S_ISDIR(info.st_mode)) ThrowWriteError(path, EISDIR);
    if (!S_ISREG(info.st_mode)) {
      throw FileIOException("Cannot open file " + Quoted(path) + ": not a regular file");
    }
    if (::access(target.c_str(), W_OK) != 0) ThrowOpenError(path, errno);
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }

  const std::string folder = FolderOf(target);
  const std::string prefix = TempPrefix(target);
  std::string temp = folder + "/" + prefix + "XXXXXX";
  const int fd = ::mkstemp(&temp[0]);
  if (fd < 0) ThrowOpenError(path, errno);

  const auto fail = [&](int error, bool opened) {
    if (opened) ::close(fd);
    ::unlink(temp.c_str());
    ThrowWriteError(path, error);
  };
  if (::fchmod(fd, mode) != 0) fail(errno, true);
  if (!WriteAll(fd, contents.data(), contents.size()) || !WriteAll(fd, "\n", 1)) {
    fail(errno, true);
  }
  if (::fsync(fd) != 0) fail(errno, true);
  if (::close(fd) != 0) fail(errno, false);
  if (::rename(temp.c_str(), target.c_str()) != 0) fail(errno, false);

  // Make the rename itself durable; the new file is in place whatever this reports.
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  RemoveStaleTemporaries(folder, prefix);
}
