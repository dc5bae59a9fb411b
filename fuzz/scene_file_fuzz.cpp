// Reads the input as a scene file through the scene manager, as the editor opens one; a scene
// that was read is saved and read back, as the editor's next save and open would. A save may be
// refused only because the file would pass one of the reader's caps (aliases let a small input
// stand for a large scene).

#include "fuzz_support.h"
#include "logger.h"
#include "scene/scene.h"
#include "scene/scenemanager/scene_manager.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Reader {
  fuzz::FakeShaderFactory shaders;
  fuzz::EvaluatedCurveFactory curves;
  SceneManager manager{shaders, curves};
};

Reader* reader = nullptr;

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A save refused for a reason of the scene's own, which the writer names on purpose. A number
// the writer refuses is not one: the reader refuses the same numbers, so a scene it read never
// holds one.
bool IsCleanRefusal(const std::string& text) {
  if (StartsWith(text, "    The scene file cannot hold ") && EndsWith(text, ": it is not UTF-8 text"))
    return true;
  // "would hold N <what>, more than the M a scene file may hold" and "would be N bytes".
  for (const char* start : {"    The scene file would hold ", "    The scene file would be "}) {
    const std::size_t at = std::string(start).size();
    if (StartsWith(text, start) && text.size() > at && IsDigit(text[at])) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ScratchFolder();
  reader = new Reader();
  reader->manager.NewScene("Untitled Scene");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("scene.yaml", data, size);
  Scene* scene = reader->manager.LoadScene(path);
  if (scene != nullptr) {
    const std::string copy = fuzz::ScratchFolder() + "/saved.yaml";
    ::unlink(copy.c_str());
    std::string refusal;
    Debug::Log.AttachListener("scene_file_fuzz", [&refusal](std::string text, Priority priority) {
      // A cap the file would pass ("would hold 100001 objects", "would be 134217729 bytes"), or a
      // text no YAML file can hold (a name that is not UTF-8): the save is refused before
      // anything is written. The last scan of the text ("would hold the character U+007F
      // unescaped", "would not be UTF-8 text") finds the writer's own faults: no refusal.
      if (priority == Priority::Info && IsCleanRefusal(text)) refusal = text;
    });
    const bool saved = reader->manager.SaveScene(scene->GetName(), copy, *scene);
    Debug::Log.DetachListener("scene_file_fuzz");
    if (!saved && !refusal.empty() && ::access(copy.c_str(), F_OK) != 0) return 0;
    // A scene that was read can be saved, and what the engine wrote reads again.
    if (::access(copy.c_str(), F_OK) != 0) {
      std::fprintf(stderr, "fuzz: the scene read from the input cannot be saved\n");
      std::abort();
    }
    if (reader->manager.LoadScene(copy) == nullptr) {
      std::fprintf(stderr, "fuzz: the scene read from the input was saved but reads no more\n");
      std::abort();
    }
  }
  // The factory owns the curves of every scene read so far; only the current scene's are in use.
  // Now and then a new scene replaces it, so that all of them can go.
  if (reader->curves.Count() > 10000) {
    reader->manager.NewScene("Untitled Scene");
    reader->curves.Clear();
  }
  return 0;
}
