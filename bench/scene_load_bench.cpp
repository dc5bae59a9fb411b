// Saving (BM_SaveRatio, below) and reading a scene file of 1,000 and 10,000 objects (and
// 100,000 with --with_100k, five times for the save) with SceneManager::LoadScene, against the
// least work any reader of the same file needs: the file read and its events parsed by libfyaml
// (the scene reader's parser), each event freed at once ("fy_ratio" is the load's time over
// it). yaml-cpp's event parser (YAML::Parser) with a handler that does nothing and its node
// tree (YAML::LoadFile, the tree built and freed) are timed too, in the same iterations.
// The files are made by the engine itself and saved once per run: groups of ten objects under an
// empty parent, holding spheres, rings, planes, cylinders, cones and cubes with eight materials
// of their own, and a point or directional light. BM_LoadRatio times all four in turn within every
// iteration; its "ratio" is the load's time over yaml-cpp's event parse's, "tree_ratio" over the
// node tree's. Every timed part starts with the
// allocator settled (see SettleAllocator), so that neither pays for the other's freeing.
// BM_HostileLoad reads files made to cost far more than they hold (records repeated by alias, a
// long ignored list) and reports the load's time, the event parse's and the load's peak memory.
#include <benchmark/benchmark.h>

#include <QDir>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <libfyaml.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include "curve_sampler.h"
#include "file_writer.h"
#include "opengl/glsl_shader_factory.h"
#include "properties/choice_property.h"
#include "properties/group_property.h"
#include "properties/range_property.h"
#include "properties/resource_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/plane.h"
#include "scene/components/ring.h"
#include "scene/components/sphere.h"
#include "scene/components/cone.h"
#include "scene/components/cylinder.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scenemanager/scene_manager.h"
#include "support/gl_bench_main.h"
#include "support/paired_times.h"
#include "support/peak_sampler.h"
#include "support/resident_memory.h"
#include "support/scene_manager_fixture.h"

namespace {

constexpr int kMaterials = 8;

void GiveMaterial(SceneObject& object, Material* material) {
  if (auto* renderer = object.GetComponent<MeshRenderer>(ComponentType::MeshRenderer)) {
    renderer->material_.Set(material);
  }
}

// Builds the current scene of `count` objects. With `precise`, positions carry values that need
// all of a float's digits (as typed or dragged ones do), not only five.
Scene* BuildScene(int count, bool precise = false) {
  SceneManagerFixture& fixture = TheFixture();
  Scene* scene = fixture.manager.NewScene("Load Bench");
  AssetManager& assets = scene->GetAssetManager();
  Material* materials[kMaterials];
  for (int m = 0; m < kMaterials; ++m) {
    Material* material = assets.CreateMaterial("Paint " + std::to_string(m), false);
    material->GetShaderProperty()->Set(assets.GetShaderProgram("Blinn-Phong Shader"));
    SetChildValue(material->GetInputs(), "DiffuseColor",
                  glm::vec3(0.1f * m, 0.5f, 1.0f - 0.1f * m));
    SetChildValue(material->GetInputs(), "Shininess", 8.0 + m);
    materials[m] = material;
  }
  SceneObject* group = nullptr;
  for (int i = 0; i < count; ++i) {
    const std::string name = "object " + std::to_string(i);
    SceneObject* object = nullptr;
    switch (i % 10) {
      case 0: object = scene->CreateSceneObject(name); break;
      case 1:
      case 2: {
        object = scene->CreateSphere(name);
        auto* sphere = object->GetComponent<Sphere>(ComponentType::Geometry);
        sphere->subdivisions_.Set(2 + i % 3);
        sphere->roundness_.Set(0.1 + 0.04 * (i % 10));
        break;
      }
      case 3: {
        object = scene->CreateRing(name);
        auto* ring = object->GetComponent<Ring>(ComponentType::Geometry);
        ring->subdivisions_.Set(3 + i % 2);
        ring->width_.Set(0.2);
        break;
      }
      case 4:
        object = scene->CreatePlane(name);
        object->GetComponent<Plane>(ComponentType::Geometry)->subdivisions_.Set(1 + i % 3);
        break;
      case 5:
        object = scene->CreateCylinder(name);
        object->GetComponent<Cylinder>(ComponentType::Geometry)->subdivisions_.Set(3);
        break;
      case 6:
        object = scene->CreateCone(name);
        object->GetComponent<Cone>(ComponentType::Geometry)->subdivisions_.Set(2);
        break;
      case 7:
      case 8: object = scene->CreateMesh(name, "Cube"); break;
      default:
        object = i % 20 == 9 ? scene->CreatePointLight(name) : scene->CreateDirectionalLight(name);
        break;
    }
    GiveMaterial(*object, materials[i % kMaterials]);
    Transform* t = object->GetTransform();
    t->translation_.Set(precise ? glm::vec3(0.1234567f * i, 98.765432f / (i + 1), 1.0f / 3 * i)
                                : glm::vec3(0.5f * (i % 37), 0.25f * (i % 11), -0.5f * (i % 23)));
    t->rotation_.Set(glm::vec3(3.0f * (i % 120), 7.0f * (i % 50), 0.0f));
    t->scale_.Set(glm::vec3(1.0f + 0.01f * (i % 30)));
    if (i % 10 == 0) {
      group = object;
    } else {
      object->SetParent(*group);
    }
  }
  return scene;
}

// Builds a scene of `count` objects and saves it beside the program; returns the file's path.
std::string MakeSceneFile(int count) {
  SceneManagerFixture& fixture = TheFixture();
  Scene* scene = BuildScene(count);
  const std::string path =
      QDir::current().absoluteFilePath(QString("scene_load_bench_%1.yaml").arg(count))
          .toStdString();
  fixture.manager.SaveScene("Load Bench", path, *scene);
  fixture.manager.ReleaseScene();
  return path;
}

const std::string& SceneFile(int count) {
  static std::map<int, std::string> files;
  std::string& path = files[count];
  if (path.empty()) path = MakeSceneFile(count);
  return path;
}

using Clock = std::chrono::steady_clock;

// glibc keeps small freed blocks aside and sorts them into its free lists only at the next
// larger request, whoever makes it. Both timed parts end by freeing a node tree of some hundred
// thousand blocks; without this, the part timed next would pay for sorting them. One request of
// that size, untimed, does it.
void SettleAllocator() {
  // Through a volatile pointer, so that the compiler cannot drop the pair of calls.
  static void* volatile block = nullptr;
  block = std::malloc(4096);
  std::free(block);
  block = nullptr;
}

// Takes every event of a document and does nothing with it.
class IgnoreEvents : public YAML::EventHandler {
 public:
  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
  void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t,
                const std::string& value) override {
    benchmark::DoNotOptimize(value.data());
  }
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                       YAML::EmitterStyle::value) override {}
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                  YAML::EmitterStyle::value) override {}
  void OnMapEnd() override {}
};

// One event parse of the file: the floor of any reader built on yaml-cpp.
Clock::duration TimeEvents(const std::string& path) {
  SettleAllocator();
  const Clock::time_point start = Clock::now();
  {
    std::ifstream input(path, std::ios::binary);
    YAML::Parser parser(input);
    IgnoreEvents handler;
    benchmark::DoNotOptimize(parser.HandleNextDocument(handler));
  }
  return Clock::now() - start;
}

// The file read and its events parsed by libfyaml, each freed at once: the floor of any reader
// of the file built on the scene reader's parser.
Clock::duration TimeFyEvents(const std::string& path) {
  SettleAllocator();
  const Clock::time_point start = Clock::now();
  {
    std::ifstream input(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    fy_parse_cfg cfg{};
    cfg.flags = static_cast<fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_DISABLE_DEPTH_LIMIT);
    fy_parser* parser = fy_parser_create(&cfg);
    fy_parser_set_string(parser, text.data(), text.size());
    std::size_t count = 0;
    while (fy_event* event = fy_parser_parse(parser)) {
      ++count;
      fy_parser_event_free(parser, event);
    }
    benchmark::DoNotOptimize(count);
    fy_parser_destroy(parser);
  }
  return Clock::now() - start;
}

// One raw parse of the file, the node tree freed.
Clock::duration TimeParse(const std::string& path) {
  SettleAllocator();
  const Clock::time_point start = Clock::now();
  {
    YAML::Node document = YAML::LoadFile(path);
    benchmark::DoNotOptimize(document.size());
  }
  return Clock::now() - start;
}

// One load; the scene is destroyed outside the measured time.
Clock::duration TimeLoad(benchmark::State& state, const std::string& path) {
  SceneManager& manager = TheFixture().manager;
  SettleAllocator();
  const Clock::time_point start = Clock::now();
  Scene* scene = manager.LoadScene(path);
  const Clock::time_point end = Clock::now();
  if (scene == nullptr) state.SkipWithError("the scene did not load");
  manager.ReleaseScene();
  return end - start;
}

void ReportPerObject(benchmark::State& state) {
  state.counters["per_object"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate |
                             benchmark::Counter::kInvert);
}

void BM_RawParse(benchmark::State& state) {
  const std::string& path = SceneFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.SetIterationTime(std::chrono::duration<double>(TimeParse(path)).count());
  }
  ReportPerObject(state);
}

void BM_LoadScene(benchmark::State& state) {
  const std::string& path = SceneFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.SetIterationTime(std::chrono::duration<double>(TimeLoad(state, path)).count());
  }
  ReportPerObject(state);
}

// Both in turn within every iteration, so that drift of the machine's speed falls on both alike.
void BM_LoadRatio(benchmark::State& state) {
  const std::string& path = SceneFile(static_cast<int>(state.range(0)));
  Clock::duration fy_events_time{};
  Clock::duration events_time{};
  Clock::duration parse_time{};
  Clock::duration load_time{};
  for (auto _ : state) {
    const Clock::duration fy_events = TimeFyEvents(path);
    const Clock::duration events = TimeEvents(path);
    const Clock::duration parse = TimeParse(path);
    const Clock::duration load = TimeLoad(state, path);
    fy_events_time += fy_events;
    events_time += events;
    parse_time += parse;
    load_time += load;
    state.SetIterationTime(
        std::chrono::duration<double>(fy_events + events + parse + load).count());
  }
  const double iterations = static_cast<double>(state.iterations());
  const auto millis = [iterations](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() / iterations;
  };
  const auto ratio = [](Clock::duration compared, Clock::duration baseline) {
    return baseline.count() > 0
               ? static_cast<double>(compared.count()) / static_cast<double>(baseline.count())
               : 0.0;
  };
  state.counters["fy_events_ms"] = millis(fy_events_time);
  state.counters["fy_ratio"] = ratio(load_time, fy_events_time);
  state.counters["events_ms"] = millis(events_time);
  state.counters["parse_ms"] = millis(parse_time);
  state.counters["load_ms"] = millis(load_time);
  state.counters["ratio"] = ratio(load_time, events_time);
  state.counters["tree_ratio"] = ratio(load_time, parse_time);
}

// The events of a document, kept to be emitted again.
class RecordEvents : public YAML::EventHandler {
 public:
  enum class Kind { Null, Scalar, SequenceStart, SequenceEnd, MapStart, MapEnd };
  struct Event {
    Kind kind;
    YAML::EmitterStyle::value style;
    std::string value;
  };

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t) override {
    events.push_back({Kind::Null, YAML::EmitterStyle::Default, {}});
  }
  void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t,
                const std::string& value) override {
    events.push_back({Kind::Scalar, YAML::EmitterStyle::Default, value});
  }
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                       YAML::EmitterStyle::value style) override {
    events.push_back({Kind::SequenceStart, style, {}});
  }
  void OnSequenceEnd() override { events.push_back({Kind::SequenceEnd, {}, {}}); }
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                  YAML::EmitterStyle::value style) override {
    events.push_back({Kind::MapStart, style, {}});
  }
  void OnMapEnd() override { events.push_back({Kind::MapEnd, {}, {}}); }

  std::vector<Event> events;
};

// Appends what is written through it to a text.
class TextSink : public std::streambuf {
 public:
  explicit TextSink(std::string& text) : text_(text) {}

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    text_.append(bytes, static_cast<std::size_t>(count));
    return count;
  }
  int_type overflow(int_type byte) override {
    if (!traits_type::eq_int_type(byte, traits_type::eof())) {
      text_.push_back(traits_type::to_char_type(byte));
    }
    return traits_type::not_eof(byte);
  }

 private:
  std::string& text_;
};

// The text of the recorded events, emitted with the save's settings: the least work that gives
// the bytes of a save (no scene is walked, no value formatted).
std::string EmitEvents(const std::vector<RecordEvents::Event>& events) {
  std::string text;
  TextSink sink(text);
  std::ostream stream(&sink);
  YAML::Emitter emitter(stream);
  SceneManager::ConfigureEmitter(emitter);
  using Kind = RecordEvents::Kind;
  const auto style = [](YAML::EmitterStyle::value value) {
    return value == YAML::EmitterStyle::Flow ? YAML::Flow : YAML::Block;
  };
  for (std::size_t i = 0; i < events.size(); ++i) {
    const RecordEvents::Event& event = events[i];
    // The save writes an empty map in block style, which the emitter shows as "{}" on a line
    // of its own, and the parser reports as a flow map.
    if (event.kind == Kind::MapStart && i + 1 < events.size() &&
        events[i + 1].kind == Kind::MapEnd) {
      emitter << YAML::Block << YAML::BeginMap << YAML::EndMap;
      ++i;
      continue;
    }
    switch (event.kind) {
      case Kind::Null: emitter << YAML::Null; break;
      case Kind::Scalar: emitter << event.value; break;
      case Kind::SequenceStart: emitter << style(event.style) << YAML::BeginSeq; break;
      case Kind::SequenceEnd: emitter << YAML::EndSeq; break;
      case Kind::MapStart: emitter << style(event.style) << YAML::BeginMap; break;
      case Kind::MapEnd: emitter << YAML::EndMap; break;
    }
  }
  return text;
}

// Saving: SceneManager::SaveScene of a scene of range(0) objects (range(1): precise values)
// against its floor, the events of the saved file emitted again with the save's settings (the
// same bytes: "same_text" is 1 when they are) and the text written by the same WriteToFile, in
// turn within every iteration. The file goes to memory (/dev/shm) where there is one, so that
// the disk's flushes do not hide the difference.
void BM_SaveRatio(benchmark::State& state) {
  SceneManager& manager = TheFixture().manager;
  Scene* scene = BuildScene(static_cast<int>(state.range(0)), state.range(1) != 0);
  const QString folder = QDir("/dev/shm").exists() ? QString("/dev/shm") : QDir::currentPath();
  const std::string path =
      QDir(folder).absoluteFilePath(QString("scene_save_bench_%1.yaml").arg(::getpid()))
          .toStdString();
  manager.SaveScene("Save Bench", path, *scene);
  RecordEvents recorded;
  std::string saved;
  {
    std::ifstream input(path, std::ios::binary);
    saved.assign(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    std::istringstream text(saved);
    YAML::Parser parser(text);
    parser.HandleNextDocument(recorded);
  }
  state.counters["same_text"] = EmitEvents(recorded.events) + "\n" == saved ? 1 : 0;
  saved.clear();
  saved.shrink_to_fit();
  Clock::duration floor_time{};
  Clock::duration save_time{};
  for (auto _ : state) {
    SettleAllocator();
    Clock::time_point start = Clock::now();
    WriteToFile(path, EmitEvents(recorded.events));
    const Clock::duration floor = Clock::now() - start;
    SettleAllocator();
    start = Clock::now();
    if (!manager.SaveScene("Save Bench", path, *scene)) state.SkipWithError("the save failed");
    const Clock::duration save = Clock::now() - start;
    floor_time += floor;
    save_time += save;
    state.SetIterationTime(std::chrono::duration<double>(floor + save).count());
  }
  std::remove(path.c_str());
  manager.ReleaseScene();
  ReportPairedTimes<std::milli>(state, "floor_ms", floor_time, "save_ms", save_time);
}

}  // namespace

BENCHMARK(BM_SaveRatio)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_RawParse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LoadScene)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();

namespace {

// What every load starts with: a new scene with the built-in assets and an empty root.
void BM_NewScene(benchmark::State& state) {
  SceneManagerFixture& fixture = TheFixture();
  for (auto _ : state) {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>("Untitled Scene", fixture.shaders);
    benchmark::DoNotOptimize(scene.get());
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}

// --- Files that cost far more to read than they hold ---------------------------------------------

// 0: one "Components" map of 1,000 unknown component keys shared by alias across 100,000
// objects (1.3 MB); 8 and 60: a sound scene with an ignored top-level key holding a flow list
// "[0,0,...]" that fills the file to that many MiB.
std::string MakeHostileFile(int kind) {
  std::string text = "Name: Hostile\nAnimation Length: 5\nAnimation FPS: 24\n";
  if (kind == 0) {
    text += "Parts: &p {";
    for (int i = 0; i < 1000; ++i) text += (i > 0 ? ", U" : "U") + std::to_string(i) + ": {}";
    text += "}\nHierarchy:\n";
    for (int i = 0; i < 100000; ++i) text += "  o" + std::to_string(i) + ": {Components: *p}\n";
  } else {
    const std::size_t size = static_cast<std::size_t>(kind) << 20;
    text.reserve(size + 64);
    text += "Ignored: [0";
    while (text.size() + 48 < size) text += ",0";
    text += "]\nHierarchy: {a: {Components: {Transform: {}}}}\n";
  }
  const std::string path =
      QDir::current().absoluteFilePath(QString("scene_load_bench_hostile_%1.yaml").arg(kind))
          .toStdString();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The load of each file (refused or not) against the event parse of the same file, with the
// peak resident memory during the load over the memory before it ("peak_mib").
void BM_HostileLoad(benchmark::State& state) {
  static std::map<int, std::string> files;
  std::string& path = files[static_cast<int>(state.range(0))];
  if (path.empty()) path = MakeHostileFile(static_cast<int>(state.range(0)));
  SceneManager& manager = TheFixture().manager;
  Clock::duration events_time{};
  Clock::duration load_time{};
  double peak = 0.0;
  bool loaded = false;
  for (auto _ : state) {
    events_time += TimeEvents(path);
    SettleAllocator();
    malloc_trim(0);
    const double before = ResidentMiB();
    PeakSampler sampler;
    const Clock::time_point start = Clock::now();
    loaded = manager.LoadScene(path) != nullptr;
    const Clock::duration load = Clock::now() - start;
    peak = std::max(peak, sampler.Stop() - before);
    manager.ReleaseScene();
    load_time += load;
    state.SetIterationTime(std::chrono::duration<double>(load).count());
  }
  ReportPairedTimes<std::milli>(state, "events_ms", events_time, "load_ms", load_time);
  state.counters["peak_mib"] = peak;
  state.counters["loaded"] = loaded ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_NewScene)->Unit(benchmark::kMillisecond);

// As the project's GL benchmark main, with one flag of its own: --with_100k adds the
// 100,000-object ratio (a 55 MB file, some seconds per iteration) and the 60 MiB hostile file.
int main(int argc, char** argv) {
  const bool with_100k = TakeFlag(argc, argv, "--with_100k");
  return RunGLBenchmarks(argc, argv, [&] {
    benchmark::RegisterBenchmark("BM_LoadRatio", BM_LoadRatio)
        ->Arg(1000)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    auto* hostile = benchmark::RegisterBenchmark("BM_HostileLoad", BM_HostileLoad)->Arg(0)->Arg(8);
    if (with_100k) hostile->Arg(60);
    hostile->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
    if (with_100k) {
      // A few repetitions, for the median and spread of the ratio.
      benchmark::RegisterBenchmark("BM_SaveRatio", BM_SaveRatio)
          ->Args({100000, 0})
          ->Iterations(1)
          ->Repetitions(5)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime();
      benchmark::RegisterBenchmark("BM_LoadRatio", BM_LoadRatio)
          ->Arg(100000)
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime();
    }
  });
}
