#include "scene/scenemanager/scene_manager.h"

#include "file_io_exception.h"
#include "logger.h"
#include "safe_file.h"
#include "scene/scene.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

// Logs a failed load or save: the headline at Error, then the reason indented at Info.
void LogFailure(const std::string& headline, const std::exception& error) {
  Debug::Log.WriteLine(headline, Priority::Error);
  Debug::Log.WriteLine("    " + std::string(error.what()), Priority::Info);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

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
    : shader_factory_(shader_factory), curve_factory_(curve_factory) {}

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
  try {
    scene = std::make_unique<Scene>("Untitled Scene", shader_factory_);
    YAML::Node document;
    try {
      document = YAML::Load(SafeFile::Read(path, SafeFile::Kind::Scene));
    } catch (const YAML::DeepRecursion& error) {
      // The library reports its nesting limit as a "bad file"; say what happened instead.
      throw std::runtime_error("The scene file nests deeper than the YAML reader allows (line " +
                               std::to_string(error.mark.line + 1) + ", column " +
                               std::to_string(error.mark.column + 1) + ")");
    }
    DeserializeDocument(document, *scene);
  } catch (const std::exception& error) {
    LogFailure("Could not load scene " + Quoted(path), error);
    return nullptr;
  }
  std::unique_ptr<Scene> previous = std::move(scene_);
  scene_ = std::move(scene);
  previous.reset();
  return scene_.get();
}

void SceneManager::SaveScene(const std::string& name, const std::string& path, Scene& scene) {
  YAML::Emitter emitter;
  emitter.SetIndent(4);
  emitter.SetFloatPrecision(5);
  emitter.SetDoublePrecision(5);
  emitter.SetMapFormat(YAML::Block);
  emitter.SetSeqFormat(YAML::Flow);
  emitter.SetBoolFormat(YAML::TrueFalseBool);
  EmitterScope scope(emitter_, emitter);
  try {
    SerializeDocument(emitter, name, scene);
    if (!emitter.good()) {
      throw std::runtime_error("Could not build the scene document: " + emitter.GetLastError());
    }
    WriteToFile(path, std::string(emitter.c_str(), emitter.size()));
    scene.SetName(name);
  } catch (const std::exception& error) {
    LogFailure("Could not save scene to " + Quoted(path), error);
  }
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
    if (::access(target.c_str(), W_OK) != 0) ThrowOpenError(path, errno);
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }

  std::string temp = FolderOf(target) + "/.scene-XXXXXX";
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
  const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}
