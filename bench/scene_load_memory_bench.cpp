// The peak resident memory of one SceneManager::LoadScene per byte of the file it reads, for the
// files that grow with their size: what the scene file's size cap (SafeFile::kMaxSceneSize) is
// chosen from. The baseline is the memory before the load (allocator trimmed); "peak_mib" is the
// most seen during the load above it, "kept_mib" what the loaded scene keeps, "file_mib" the
// file's size, and "peak_per_byte" the peak over the file's size.
//
//   0  100,000 bare objects (a transform each), each with one curve of 10 keyframes on its
//      translation's X: the most curves and keyframes a file may hold (written by the engine).
//   1  one mesh of 3,000,000 vertices (positions, normals, 1,000,000 triangles) that no file
//      holds, kept in the scene file as data (written by the engine).
//   2  a small scene whose one property record also holds a flow list "[0,0,...]" of 48 MiB
//      under a key that no reader knows: the densest nodes the reader's tree holds (two bytes a
//      node), so the most memory per byte that any file of that size can make it take.
//   3  the same list as the value of an ignored top-level key, whose nodes the reader skips.
// BM_LoadManyUnknownKeysPeak reads a small scene whose top level also holds 6,000,000 keys that
// no reader knows (about 40 MiB): what the reader keeps per top-level key, the check that no key
// comes twice included.
// The sizes above are those of a run with --full (some minutes); without it every file is a
// tenth as large, which is enough to see the ratios. The shape components of an object generate
// meshes whose size the file does not show (a sphere record of some 60 bytes); objects are
// capped by their number, not by the file's size.
#include <benchmark/benchmark.h>

#include <QDir>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "curve_sampler.h"
#include "opengl/glsl_shader_factory.h"
#include "properties/vec3_property.h"
#include "resource/asset_manager.h"
#include "resource/mesh.h"
#include "safe_file.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scenemanager/scene_manager.h"
#include "support/gl_bench_main.h"
#include "support/peak_sampler.h"
#include "support/resident_memory.h"
#include "test_curves.h"

namespace {

// 1 with --full, else 10: every file is that many times smaller than described above.
std::size_t scale = 10;

struct Fixture {
  GLSLShaderFactory shaders;
  TestCurveFactory curves;
  SceneManager manager{shaders, curves};
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

std::string PathFor(int kind) {
  return QDir::current()
      .absoluteFilePath(QString("scene_load_memory_bench_%1.yaml").arg(kind))
      .toStdString();
}

// Saves the scene the engine builds for `kind` and returns the file's path.
std::string SaveEngineFile(int kind) {
  Fixture& fixture = TheFixture();
  Scene* scene = fixture.manager.NewScene("Memory Bench");
  if (kind == 0) {
    for (std::size_t i = 0; i < 100000 / scale; ++i) {
      SceneObject* object = scene->CreateSceneObject("object " + std::to_string(i));
      const int n = static_cast<int>(i);
      Transform* transform = object->GetTransform();
      transform->translation_.Set(glm::vec3(0.5f * (n % 37), 0.25f * (n % 11), -0.5f * (n % 23)));
      CurveSampler* curve = fixture.curves.CreateCurveSampler();
      std::vector<float> times;
      std::vector<float> values;
      for (int k = 0; k < 10; ++k) {
        times.push_back(0.5f * k);
        values.push_back(0.125f * ((n + k) % 50));
      }
      curve->SetKeyframes(times, values);
      transform->translation_.GetPropertyX()->curve_ = curve;
    }
  } else {
    const std::size_t vertices = 3000000 / scale;
    Mesh* mesh = scene->GetAssetManager().CreateMesh("Filtered", MeshType::Triangles, true, false);
    std::vector<float> positions(3 * vertices);
    std::vector<float> normals(3 * vertices);
    for (std::size_t i = 0; i < positions.size(); ++i) {
      positions[i] = 0.001f * static_cast<float>(i % 1000);
      normals[i] = i % 3 == 1 ? 1.0f : 0.0f;
    }
    std::vector<std::uint32_t> triangles(vertices);
    for (std::size_t i = 0; i < vertices; ++i) triangles[i] = static_cast<std::uint32_t>(i);
    mesh->SetPositions(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetTriangles(std::move(triangles));
    scene->CreateMesh("Filtered object", "Filtered");
  }
  const std::string path = PathFor(kind);
  if (!fixture.manager.SaveScene("Memory Bench", path, *scene)) std::remove(path.c_str());
  fixture.manager.ReleaseScene();
  fixture.curves.Clear();
  return path;
}

std::string WriteDenseFile(int kind) {
  const std::size_t list_bytes = (std::size_t{48} << 20) / scale;
  std::string list = "[0";
  list.reserve(list_bytes + 2);
  while (list.size() < list_bytes) list += ",0";
  list += "]";
  std::string text = "Name: Dense\nAnimation Length: 5\nAnimation FPS: 24\n";
  if (kind == 2) {
    text += "Hierarchy: {a: {Components: {Transform: {Scale: {Value: [1, 1, 1], Junk: " + list +
            "}}}}}\n";
  } else {
    text += "Junk: " + list + "\nHierarchy: {a: {Components: {Transform: {}}}}\n";
  }
  const std::string path = PathFor(kind);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

const std::string& FileFor(int kind) {
  static std::map<int, std::string> files;
  std::string& path = files[kind];
  if (path.empty()) path = kind < 2 ? SaveEngineFile(kind) : WriteDenseFile(kind);
  return path;
}

// The file of BM_LoadManyUnknownKeysPeak: five-letter keys with empty values, one a line.
const std::string& UnknownKeysFile() {
  static const std::string path = [] {
    const std::size_t keys = 6000000 / scale;
    std::string text = "Name: Keys\nAnimation Length: 5\nAnimation FPS: 24\n";
    text.reserve(text.size() + 7 * keys + 64);
    const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (std::size_t i = 0; i < keys; ++i) {
      char key[8] = {'k', 0, 0, 0, 0, ':', '\n', 0};
      std::size_t rest = i;
      for (int d = 4; d >= 1; --d) {
        key[d] = digits[rest % 36];
        rest /= 36;
      }
      // Past 36^4 keys the first letter counts on.
      key[0] = digits[10 + rest % 26];
      text.append(key, 7);
    }
    text += "Hierarchy: {a: {Components: {Transform: {}}}}\n";
    const std::string file = PathFor(20);
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }();
  return path;
}

// Measures one load of `path` into the counters of `state`.
void MeasureLoad(benchmark::State& state, const std::string& path);

void BM_LoadManyUnknownKeysPeak(benchmark::State& state) {
  MeasureLoad(state, UnknownKeysFile());
}

void BM_LoadPeakPerByte(benchmark::State& state) {
  MeasureLoad(state, FileFor(static_cast<int>(state.range(0))));
}

void MeasureLoad(benchmark::State& state, const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const double file_bytes = static_cast<double>(file.tellg());
  if (file_bytes <= 0) {
    state.SkipWithError("the file was not written");
    return;
  }
  Fixture& fixture = TheFixture();
  double peak = 0.0;
  double kept = 0.0;
  bool loaded = false;
  for (auto _ : state) {
    malloc_trim(0);
    const double before = ResidentMiB();
    PeakSampler sampler;
    loaded = fixture.manager.LoadScene(path) != nullptr;
    peak = sampler.Stop() - before;
    kept = ResidentMiB() - before;
    fixture.manager.ReleaseScene();
    fixture.curves.Clear();
  }
  const double file_mib = file_bytes / (1024.0 * 1024.0);
  state.counters["file_mib"] = file_mib;
  state.counters["peak_mib"] = peak;
  state.counters["kept_mib"] = kept;
  state.counters["peak_per_byte"] = peak / file_mib;
  state.counters["loaded"] = loaded ? 1 : 0;
  state.counters["cap_mib"] =
      static_cast<double>(SafeFile::kMaxSceneSize) / (1024.0 * 1024.0);
}

// The peak resident memory of one SceneManager::SaveScene of the scene read from file 0 (100,000
// objects with a curve each; a tenth as many without --full), above the memory before it:
// "peak_mib", with the size of the file written "file_mib" and "peak_per_byte" the peak over it.
// A save builds its whole text in memory before the first byte is written.
void BM_SavePeakPerByte(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  Scene* scene = fixture.manager.LoadScene(FileFor(0));
  if (scene == nullptr) {
    state.SkipWithError("the scene did not load");
    return;
  }
  const std::string path = PathFor(10);
  double peak = 0.0;
  bool saved = false;
  for (auto _ : state) {
    malloc_trim(0);
    const double before = ResidentMiB();
    PeakSampler sampler;
    saved = fixture.manager.SaveScene("Memory Bench", path, *scene);
    peak = sampler.Stop() - before;
  }
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const double file_mib = static_cast<double>(file.tellg()) / (1024.0 * 1024.0);
  file.close();
  std::remove(path.c_str());
  fixture.manager.ReleaseScene();
  fixture.curves.Clear();
  if (!saved || file_mib <= 0) {
    state.SkipWithError("the file was not written");
    return;
  }
  state.counters["file_mib"] = file_mib;
  state.counters["peak_mib"] = peak;
  state.counters["peak_per_byte"] = peak / file_mib;
}

}  // namespace

// As the project's GL benchmark main, with one flag of its own: --full reads the files at the
// sizes the comment above gives.
int main(int argc, char** argv) {
  if (TakeFlag(argc, argv, "--full")) scale = 1;
  return RunGLBenchmarks(argc, argv, [&] {
    benchmark::RegisterBenchmark("BM_LoadManyUnknownKeysPeak", BM_LoadManyUnknownKeysPeak)
        ->Iterations(1)
        ->Repetitions(scale == 1 ? 3 : 1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LoadPeakPerByte", BM_LoadPeakPerByte)
        ->DenseRange(0, 3)
        ->Iterations(1)
        ->Repetitions(scale == 1 ? 3 : 1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SavePeakPerByte", BM_SavePeakPerByte)
        ->Iterations(1)
        ->Repetitions(scale == 1 ? 3 : 1)
        ->Unit(benchmark::kMillisecond);
  });
}
