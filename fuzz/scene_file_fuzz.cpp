// Reads the input as a scene file through the scene manager, as the editor opens one; a scene
// that was read is saved and read back, as the editor's next save and open would.

#include "fuzz_support.h"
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
    reader->manager.SaveScene(scene->GetName(), copy, *scene);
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
