// Opening a scene file in the real, shown main window (every panel filled, events processed until
// the window is idle) next to the engine's own LoadScene of the same file, in the same run; the
// resident memory each side keeps per loaded object; the viewport paints and the CPU time of the
// second after an open; and New Scene in the window (four views) next to the engine's NewScene
// building the same default objects.
//
// The scene files are generated with the engine: groups of eight objects, an empty parent with
// spheres, cubes, lights and a collider under it, in one of two layouts (the second argument).
// "packed" (0) puts every object within 5 x 0.4 units, all of it in the view and each pixel of it
// covered by about a hundred shaded layers: the paint is then the software rasterizer's shading
// work. "spread" (1) puts the groups on a grid 3 units apart, as a large scene is laid out, the
// view showing a part of it. The suite runs the 1,000-object cases; pass --with_10k for the
// 10,000-object cases as well, and --with_100k for the "spread" cases at 10,000 and 100,000
// objects, the engine's object limit (run under a display, Release build, with
// --benchmark_repetitions=5 or so; the 100,000-object open keeps several GB resident).
// VORLA_BENCH_TRACE=1 prints the phases of each open.
//
// Counters of BM_OpenScene: "ratio" is the window's open over the engine's load, "ratio_panels"
// the same without the viewport paints ("paint_ms", the renderer's work), "vs_1k" the 10,000-object
// open over the 1,000-object one of the same layout; "share_ms" is the editor's own share of the
// open (the window's open less the engine's load and the viewport paints), "share_vs_10k" the 100,000-object share over
// the 10,000-object one of the same layout (median of the runs so far), "share_cpu_ms" and
// "share_cpu_vs_10k" the same in the process's CPU time; "extra_KB_per_obj" is the resident memory the window keeps per
// object beyond the engine's own ("extra_KB_per_obj_unpainted" before the first paint);
// "view_paints_1s", "paints_1s" and "cpu_pct_1s" cover the second after the open; "peak_MiB" and
// "engine_peak_MiB" are the process's peak resident memory during the window's open (its first
// paint included) and during the engine's load. BM_NewScene's
// "ratio" is the window's New Scene over the engine's. In both, "ratio_command" counts only the
// command itself, before the events it causes (layouts, paints of the window and the views).
// BM_NewScene also counts the window's repaint rounds after the command ("repaint_rounds", their
// time "repaint_ms"), the other widgets' paints, the layout requests and the viewport paints.
#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "animation/curves_plot.h"
#include "mainwindow/main_window.h"
#include "opengl/glsl_shader_factory.h"
#include "opengl/surface_format.h"
#include "scene/components/directional_light.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scenemanager/scene_manager.h"
#include "scenewindow/scene_window.h"
#include "support/paired_times.h"
#include "widgets/file_picker.h"
#include "support/resident_memory.h"

namespace {

double Seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) * 1e-9; }

std::chrono::steady_clock::duration ToDuration(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds));
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Resident bytes after freed heap memory went back to the system.
double TrimmedResidentBytes() {
  malloc_trim(0);
  return ResidentBytes();
}

// Processes events until a few rounds in a row find nothing to do (at most `limit` seconds).
void DrainEvents(double limit = 60.0) {
  QElapsedTimer timer;
  timer.start();
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  int rounds = 0;
  for (int quiet = 0; quiet < 3 && Seconds(timer) < limit; ++rounds) {
    QElapsedTimer round;
    round.start();
    QCoreApplication::sendPostedEvents();
    const double posted = Seconds(round);
    quiet = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : quiet + 1;
    if (qEnvironmentVariableIsSet("VORLA_BENCH_TRACE"))
      std::fprintf(stderr, "  round %d: posted %.1f ms, then %.1f ms\n", rounds, 1e3 * posted,
                   1e3 * (Seconds(round) - posted));
  }
  if (qEnvironmentVariableIsSet("VORLA_BENCH_TRACE"))
    std::fprintf(stderr, "drained in %.3f s, %d rounds, resident %.1f MB\n", Seconds(timer),
                 rounds, TrimmedResidentBytes() / 1048576.0);
}

// Counts the paint events that reach the viewports and any other widget.
class PaintCounter : public QObject {
 public:
  int view_paints = 0;
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      if (qobject_cast<SceneWindow*>(watched) != nullptr) ++view_paints;
    }
    return false;
  }
};

// Times the paints of the viewports: the renderer's share of an open, which the panels do not
// decide. Delivers each viewport paint itself, as the application would next.
class ViewPaintTimer : public QObject {
 public:
  double seconds = 0.0;
  double cpu_seconds = 0.0;  // of the whole process (the renderer's threads included)

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || qobject_cast<SceneWindow*>(watched) == nullptr)
      return false;
    QElapsedTimer timer;
    timer.start();
    const double cpu = CpuSeconds();
    static_cast<QObject*>(watched)->event(event);
    seconds += Seconds(timer);
    cpu_seconds += CpuSeconds() - cpu;
    if (qEnvironmentVariableIsSet("VORLA_BENCH_TRACE"))
      std::fprintf(stderr, "view %p painted in %.3f s\n", static_cast<void*>(watched),
                   Seconds(timer));
    return true;
  }
};

// Counts what a command costs the window after it returns: the repaint rounds of the top-level
// window (each one composes the whole window, viewports included), the time they take, the paint
// events of widgets other than the viewports and the layout requests. With VORLA_BENCH_TRACE set
// it prints each round and, at the end, the receivers of the paints and layout requests.
class RepaintRounds : public QObject {
 public:
  int rounds = 0;
  double round_seconds = 0.0;
  int paints = 0;
  int layouts = 0;

  void Print() const {
    for (const auto& entry : receivers_)
      std::fprintf(stderr, "  %s: %d\n", entry.first.c_str(), entry.second);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool trace = qEnvironmentVariableIsSet("VORLA_BENCH_TRACE");
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    const auto name = [&] {
      std::string text = watched->metaObject()->className();
      if (!watched->objectName().isEmpty()) text += " " + watched->objectName().toStdString();
      return text;
    };
    switch (event->type()) {
      case QEvent::UpdateRequest: {
        if (!widget->isWindow() || in_round_) return false;
        in_round_ = true;
        QElapsedTimer timer;
        timer.start();
        watched->event(event);
        const double seconds = Seconds(timer);
        in_round_ = false;
        ++rounds;
        round_seconds += seconds;
        if (trace) std::fprintf(stderr, "repaint round %d of %s: %.1f ms\n", rounds, name().c_str(),
                                1e3 * seconds);
        return true;
      }
      case QEvent::Paint:
        ++paints;
        if (trace) ++receivers_["paint " + name()];
        return false;
      case QEvent::LayoutRequest:
        ++layouts;
        if (trace) ++receivers_["layout " + name()];
        return false;
      default:
        return false;
    }
  }

 private:
  bool in_round_ = false;
  std::map<std::string, int> receivers_;
};

// The engine side: a scene manager of its own with the window's kind of factories. It works with
// whichever context of the process's one share group is current, as the window's manager does.
class Engine {
 public:
  SceneManager& Manager() { return manager_; }

 private:
  GLSLShaderFactory shaders_;
  CurvesPlot curves_;
  SceneManager manager_{shaders_, curves_};
};

struct Fixture {
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<Engine> engine;
  QTemporaryDir dir;
  std::map<std::pair<int, int>, std::string> files;
  std::map<int, std::vector<double>> editor_1k_seconds;  // by layout
  std::map<int, std::vector<double>> share_10k_seconds;  // by layout
  std::map<int, std::vector<double>> share_cpu_10k_seconds;  // by layout
};

Fixture* the_fixture = nullptr;

Fixture& F() { return *the_fixture; }

MainWindow& Window() { return *F().window; }

// The window's default scene, with the events it caused processed; returns the seconds spent
// painting viewports meanwhile, and adds the CPU time of those paints to `paint_cpu`.
double ResetWindow(double* paint_cpu = nullptr, double* command_seconds = nullptr) {
  ViewPaintTimer paints;
  qApp->installEventFilter(&paints);
  QElapsedTimer timer;
  timer.start();
  Window().NewScene();
  if (command_seconds != nullptr) *command_seconds += Seconds(timer);
  if (qEnvironmentVariableIsSet("VORLA_BENCH_TRACE"))
    std::fprintf(stderr, "new scene in %.3f s\n", Seconds(timer));
  DrainEvents();
  qApp->removeEventFilter(&paints);
  if (paint_cpu != nullptr) *paint_cpu += paints.cpu_seconds;
  return paints.seconds;
}

enum Layout { kPacked = 0, kSpread = 1 };

// The file of `count` objects in `layout`, written once per run.
const std::string& SceneFile(int count, int layout) {
  auto it = F().files.find({count, layout});
  if (it != F().files.end()) return it->second;
  Engine& engine = *F().engine;
  Scene* scene = engine.Manager().NewScene("Generated");
  SceneObject* parent = nullptr;
  for (int i = 0; i < count; ++i) {
    SceneObject* object = nullptr;
    const std::string name = "object " + std::to_string(i);
    switch (i % 8) {
      case 0: object = scene->CreateSceneObject(name); break;
      case 1: case 2: object = scene->CreateSphere(name); break;
      case 3: case 4: object = scene->CreateMesh(name, "Cube"); break;
      case 5: object = scene->CreatePointLight(name); break;
      case 6: object = scene->CreateDirectionalLight(name); break;
      default: object = scene->CreateSphereCollider(name); break;
    }
    glm::vec3 place(0.01f * static_cast<float>(i % 500), 0.02f * static_cast<float>(i / 500),
                    0.0f);
    if (layout == kSpread) {
      // A group's parent on a grid of 40 columns around the origin, its members in a row.
      const int group = i / 8;
      place = i % 8 == 0 ? glm::vec3(3.0f * static_cast<float>(group % 40 - 20),
                                     3.0f * static_cast<float>(group / 40 - 10), 0.0f)
                         : glm::vec3(0.4f * static_cast<float>(i % 8 - 4), 0.0f, 0.0f);
    }
    object->GetTransform()->translation_.Set(place);
    if (i % 8 == 0)
      parent = object;
    else
      object->SetParent(*parent);
  }
  const std::string path =
      QDir(F().dir.path())
          .filePath(QStringLiteral("scene_%1_%2.yaml").arg(count).arg(layout))
          .toStdString();
  engine.Manager().SaveScene("Generated", path, *scene);
  engine.Manager().NewScene("Untitled Scene");
  return F().files.emplace(std::make_pair(count, layout), path).first->second;
}

// Opens `path` through the window's "Open Scene" command, answering its file dialog; returns the
// seconds from the dialog's acceptance until the window is idle again, in `paint_seconds` the
// part of it spent painting viewports, and in `command_bytes` the resident memory when the
// command has returned, before any event (a paint among them) is processed. Reading the memory
// is not timed.
double OpenInWindow(const std::string& path, double& paint_seconds, double& command_bytes,
                    double& command_time, double* paint_cpu = nullptr,
                    double* open_cpu = nullptr) {
  double cpu_start = 0.0;
  ViewPaintTimer paints;
  qApp->installEventFilter(&paints);
  QElapsedTimer timer;
  bool answered = false;
  std::function<void()> answer;
  answer = [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      QTimer::singleShot(5, answer);
      return;
    }
    dialog->selectFile(QString::fromStdString(path));
    answered = true;
    timer.start();
    cpu_start = CpuSeconds();
    static_cast<QDialog*>(dialog)->accept();  // the file dialog's own check runs
  };
  QTimer::singleShot(0, answer);
  Window().GetActions()["Open Scene"]->trigger();
  const double command_seconds = Seconds(timer);
  command_time = command_seconds;
  command_bytes = TrimmedResidentBytes();
  if (qEnvironmentVariableIsSet("VORLA_BENCH_TRACE"))
    std::fprintf(stderr, "opened in %.3f s, resident %.1f MB\n", command_seconds,
                 command_bytes / 1048576.0);
  QElapsedTimer drain;
  drain.start();
  DrainEvents();
  const double seconds = command_seconds + Seconds(drain);
  if (open_cpu != nullptr) *open_cpu = CpuSeconds() - cpu_start;
  qApp->removeEventFilter(&paints);
  paint_seconds = paints.seconds;
  if (paint_cpu != nullptr) *paint_cpu += paints.cpu_seconds;
  if (!answered || Window().GetScenePath() != path) {
    std::fprintf(stderr, "the scene %s was not opened\n", path.c_str());
    return 0.0;
  }
  return seconds;
}

// The paints of the window's viewports that drew a scene, so far.
int ViewPaintCount() {
  int count = 0;
  for (const SceneWindow* view : Window().GetSceneWindows()) count += view->GetPaintCount();
  return count;
}

// Has every viewport painted again at once, nothing changed since the open, and the events it
// causes processed; returns the seconds spent painting viewports, and adds the CPU time of those
// paints (the renderer's threads included) to `paint_cpu`.
double RepaintViews(double& paint_cpu) {
  ViewPaintTimer paints;
  qApp->installEventFilter(&paints);
  for (SceneWindow* view : Window().findChildren<SceneWindow*>()) view->update();
  DrainEvents();
  qApp->removeEventFilter(&paints);
  paint_cpu += paints.cpu_seconds;
  return paints.seconds;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Per repetition: the engine's LoadScene, then the window's open of the same file, each from a
// default scene and timed alone; the resident memory each kept; then one second of the window's
// event loop, with its viewport paints and CPU time. The benchmark's time is the window's open;
// "ratio" is the window's open over the engine's load.
void BM_OpenScene(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int layout = static_cast<int>(state.range(1));
  const std::string& path = SceneFile(count, layout);
  Engine& engine = *F().engine;
  std::chrono::steady_clock::duration engine_total{}, editor_total{};
  double engine_seconds = 0, editor_seconds = 0, engine_bytes = 0, editor_bytes = 0;
  double paints = 0, view_paints = 0, idle_cpu = 0, paint_seconds = 0, command_extra_bytes = 0;
  double command_seconds = 0, repaint_seconds = 0, paint_cpu = 0, repaint_cpu = 0;
  double share_cpu_seconds = 0;
  double engine_peak = 0, editor_peak = 0;
  for (auto _ : state) {
      engine.Manager().NewScene("Untitled Scene");
    const double engine_before = TrimmedResidentBytes();
    ResetPeakResident();
    QElapsedTimer timer;
    timer.start();
    const double engine_cpu_start = CpuSeconds();
    Scene* loaded = engine.Manager().LoadScene(path);
    const double engine_time = Seconds(timer);
    const double engine_cpu = CpuSeconds() - engine_cpu_start;
    engine_peak += PeakResidentBytes();
    engine_bytes += TrimmedResidentBytes() - engine_before;
    engine_seconds += engine_time;
    if (loaded == nullptr) state.SkipWithError("the engine did not load the file");
    engine.Manager().NewScene("Untitled Scene");

    ResetWindow();
    const double editor_before = TrimmedResidentBytes();
    ResetPeakResident();
    double paint_time = 0.0;
    double command_bytes = 0.0;
    double command_time = 0.0;
    double open_cpu = 0.0;
    const double paint_cpu_before = paint_cpu;
    const double editor_time =
        OpenInWindow(path, paint_time, command_bytes, command_time, &paint_cpu, &open_cpu);
    // The same share in CPU time, which a machine busy with other work inflates far less.
    const double share_cpu = open_cpu - (paint_cpu - paint_cpu_before) - engine_cpu;
    share_cpu_seconds += share_cpu;
    if (count == 10000) F().share_cpu_10k_seconds[layout].push_back(share_cpu);
    editor_peak += PeakResidentBytes();
    paint_seconds += paint_time;
    command_extra_bytes += command_bytes - editor_before;
    command_seconds += command_time;
    editor_bytes += TrimmedResidentBytes() - editor_before;
    editor_seconds += editor_time;
    if (editor_time <= 0.0) state.SkipWithError("the window did not open the file");
    state.SetIterationTime(editor_time);
    if (count == 1000) F().editor_1k_seconds[layout].push_back(editor_time);
    if (count == 10000)
      F().share_10k_seconds[layout].push_back(editor_time - paint_time - engine_time);
    engine_total += ToDuration(engine_time);
    editor_total += ToDuration(editor_time);
    repaint_seconds += RepaintViews(repaint_cpu);

    PaintCounter counter;
    qApp->installEventFilter(&counter);
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    wall.start();
    const double cpu_before = CpuSeconds();
    loop.exec();
    idle_cpu += 100.0 * (CpuSeconds() - cpu_before) / Seconds(wall);
    qApp->removeEventFilter(&counter);
    paints += counter.paints;
    view_paints += counter.view_paints;
  }
  const double n = static_cast<double>(state.iterations());
  ReportPairedTimes<std::milli>(state, "engine_ms", engine_total, "editor_ms", editor_total);
  const double share = (editor_seconds - paint_seconds - engine_seconds) / n;
  state.counters["share_ms"] = 1e3 * share;
  if (count == 100000 && !F().share_10k_seconds[layout].empty()) {
    const double share_10k = Median(F().share_10k_seconds[layout]);
    state.counters["share_vs_10k"] = share_10k > 0 ? share / share_10k : 0.0;
  }
  state.counters["share_cpu_ms"] = 1e3 * share_cpu_seconds / n;
  if (count == 100000 && !F().share_cpu_10k_seconds[layout].empty()) {
    const double share_10k = Median(F().share_cpu_10k_seconds[layout]);
    state.counters["share_cpu_vs_10k"] = share_10k > 0 ? share_cpu_seconds / n / share_10k : 0.0;
  }
  // The window's open without its viewport paints (the renderer's work), over the engine's load.
  state.counters["paint_ms"] = 1e3 * paint_seconds / n;
  state.counters["ratio_panels"] =
      engine_seconds > 0 ? (editor_seconds - paint_seconds) / engine_seconds : 0.0;
  state.counters["ratio_command"] = engine_seconds > 0 ? command_seconds / engine_seconds : 0.0;
  // The same views painted again at once, nothing changed: the drawing alone, without what the
  // first paint of a scene makes once.
  state.counters["repaint_ms"] = 1e3 * repaint_seconds / n;
  // The CPU time of the open's viewport paints and of the repaint, over all threads: the
  // renderer's work as such, whatever share of the processors it got.
  state.counters["paint_cpu_ms"] = 1e3 * paint_cpu / n;
  state.counters["repaint_cpu_ms"] = 1e3 * repaint_cpu / n;
  // The process's peak resident memory during the engine's load and during the window's open
  // with its first paint (each measured from the resident memory before it).
  state.counters["engine_peak_MiB"] = engine_peak / n / 1048576.0;
  state.counters["peak_MiB"] = editor_peak / n / 1048576.0;
  state.counters["engine_KB_per_obj"] = engine_bytes / n / count / 1024.0;
  state.counters["editor_KB_per_obj"] = editor_bytes / n / count / 1024.0;
  state.counters["extra_KB_per_obj"] = (editor_bytes - engine_bytes) / n / count / 1024.0;
  // The same when the open command has returned: the panels' share, before the first paint
  // makes the viewports' GPU copies of the meshes.
  state.counters["extra_KB_per_obj_unpainted"] =
      (command_extra_bytes - engine_bytes) / n / count / 1024.0;
  state.counters["view_paints_1s"] = view_paints / n;
  state.counters["paints_1s"] = paints / n;
  state.counters["cpu_pct_1s"] = idle_cpu / n;
  // How the window's open grows from the 1,000-object file (median of the runs so far).
  if (count != 1000 && !F().editor_1k_seconds[layout].empty())
    state.counters["vs_1k"] = editor_seconds / n / Median(F().editor_1k_seconds[layout]);
  ResetWindow();
}

// New Scene in the window (four views, the default objects, the grid, events processed until
// idle) next to the engine's NewScene with the same three objects; "ratio" is the first over the
// second.
void BM_NewScene(benchmark::State& state) {
  Engine& engine = *F().engine;
  double engine_seconds = 0, editor_seconds = 0, engine_cpu = 0, editor_cpu = 0;
  double paint_seconds = 0, paint_cpu = 0, command_seconds = 0;
  double rounds = 0, round_seconds = 0, widget_paints = 0, layouts = 0, view_paints = 0;
  for (auto _ : state) {
      QElapsedTimer timer;
    timer.start();
    double cpu = CpuSeconds();
    Scene* scene = engine.Manager().NewScene("Untitled Scene");
    scene->CreateSphere("Sphere");
    scene->CreateDirectionalLight("Key Light")->GetTransform()->rotation_.Set(glm::vec3(45, 45, 0));
    scene->CreateDirectionalLight("Fill Light")->GetTransform()->rotation_.Set(
        glm::vec3(-135, 45, 0));
    engine_seconds += Seconds(timer);
    engine_cpu += CpuSeconds() - cpu;

    timer.start();
    cpu = CpuSeconds();
    const int view_paints_before = ViewPaintCount();
    RepaintRounds counter;
    qApp->installEventFilter(&counter);
    paint_seconds += ResetWindow(&paint_cpu, &command_seconds);
    qApp->removeEventFilter(&counter);
    const double editor_time = Seconds(timer);
    rounds += counter.rounds;
    round_seconds += counter.round_seconds;
    widget_paints += counter.paints;
    layouts += counter.layouts;
    view_paints += ViewPaintCount() - view_paints_before;
    if (qEnvironmentVariableIsSet("VORLA_BENCH_TRACE")) counter.Print();
    editor_seconds += editor_time;
    editor_cpu += CpuSeconds() - cpu;
    state.SetIterationTime(editor_time);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = 1e3 * engine_seconds / n;
  state.counters["editor_ms"] = 1e3 * editor_seconds / n;
  state.counters["ratio"] = engine_seconds > 0 ? editor_seconds / engine_seconds : 0.0;
  state.counters["paint_ms"] = 1e3 * paint_seconds / n;
  state.counters["ratio_panels"] =
      engine_seconds > 0 ? (editor_seconds - paint_seconds) / engine_seconds : 0.0;
  state.counters["engine_cpu_ms"] = 1e3 * engine_cpu / n;
  state.counters["editor_cpu_ms"] = 1e3 * editor_cpu / n;
  state.counters["cpu_ratio"] = engine_cpu > 0 ? editor_cpu / engine_cpu : 0.0;
  // The command alone, before the events it caused (layouts, the window's and the views' paints).
  state.counters["ratio_command"] = engine_seconds > 0 ? command_seconds / engine_seconds : 0.0;
  state.counters["paint_cpu_ms"] = 1e3 * paint_cpu / n;
  state.counters["cpu_ratio_panels"] =
      engine_cpu > 0 ? (editor_cpu - paint_cpu) / engine_cpu : 0.0;
  // The window's repaint rounds (each composes the whole window), their time, the paints of the
  // other widgets, the layout requests, and the viewport paints that drew the scene.
  state.counters["repaint_rounds"] = rounds / n;
  state.counters["repaint_ms"] = 1e3 * round_seconds / n;
  state.counters["widget_paints"] = widget_paints / n;
  state.counters["layout_requests"] = layouts / n;
  state.counters["view_paints"] = view_paints / n;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "needs a display: run under xvfb-run\n");
    return 1;
  }
  bool with_10k = false;
  bool with_100k = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--with_10k") == 0)
      with_10k = true;
    else if (std::strcmp(argv[i], "--with_100k") == 0)
      with_100k = true;
    else
      args.push_back(argv[i]);
  }
  argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  argv = args.data();

  QSurfaceFormat::setDefaultFormat(DefaultSurfaceFormat());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  auto fixture = std::make_unique<Fixture>();
  the_fixture = fixture.get();
  fixture->window = std::make_unique<MainWindow>();
  fixture->window->resize(1400, 900);
  fixture->window->show();
  if (!QTest::qWaitForWindowExposed(fixture->window.get()))
    std::fprintf(stderr, "the window was not shown\n");
  fixture->engine = std::make_unique<Engine>();
  FilePicker::LastPath = fixture->dir.path();
  DrainEvents();

  auto* open = benchmark::RegisterBenchmark("BM_OpenScene", BM_OpenScene)
                   ->ArgNames({"objects", "spread"})
                   ->Args({1000, kPacked})
                   ->Args({1000, kSpread});
  if (with_10k) open->Args({10000, kPacked})->Args({10000, kSpread});
  if (with_100k) {
    if (!with_10k) open->Args({10000, kSpread});
    open->Args({100000, kSpread});
  }
  open->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
  benchmark::RegisterBenchmark("BM_NewScene", BM_NewScene)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(3);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  fixture->engine.reset();
  fixture->window.reset();
  the_fixture = nullptr;
  return 0;
}
