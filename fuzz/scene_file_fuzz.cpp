// Reads the input as a scene file through the scene manager, as the editor opens one; a scene
// that was read is saved and read back, as the editor's next save and open would.

#include "fuzz_support.h"
#include "scene/scene.h"
#include "scene/scenemanager/scene_manager.h"

#include <cstddef>
#include <cstdint>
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
    reader->manager.SaveScene(scene->GetName(), copy, *scene);
    reader->manager.LoadScene(copy);
  }
  // Nothing refers to the curves of the scenes replaced above any more but the current one.
  reader->manager.NewScene("Untitled Scene");
  reader->curves.Clear();
  return 0;
}
