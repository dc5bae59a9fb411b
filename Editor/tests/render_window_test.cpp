/*
 * Tests movie-frame export: first the helpers that name frame files, then RenderWindow::exec,
 * which checks a scene's render camera and the animation settings, renders every frame through its
 * RenderView and writes one PNG per frame. The fixture makes an offscreen GL context current,
 * enters the program directory so built-in assets load, builds a scene with a 64 x 48 camera and a
 * sphere, and records every log line. Rebuild replaces the scene and window, so every case of a
 * table starts fresh. Tests then read back the files, pixels, window title and log to check
 * counts, sizes, messages, stopping, refusals and the state left behind.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QOpenGLContext>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "logger.h"
#include "offscreen_context.h"
#include "opengl/gl_renderer.h"
#include "opengl/glsl_shader_factory.h"
#include "opengl/render_target.h"
#include "program_directory.h"
#include "renderwindow/animation_settings.h"
#include "renderwindow/movie_frame_name.h"
#include "renderwindow/render_view.h"
#include "renderwindow/render_window.h"
#include "scene/components/camera.h"
#include "scene/components/component.h"
#include "scene/components/particle_system.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"

namespace {

TEST(MovieFrameNameTest, PadsToFiveDigitsAndFrameNamesWidenBeyond) {
  struct Case {
    int number;
    int digits;
    const char* padded;
  };
  // ZeroPadNumber keeps only the last `digits` characters: 123456 in five becomes 23456, 100000
  // becomes 00000 and -12345 in three loses its sign, while -7 in four keeps it as -007 and zero
  // digits gives an empty string.
  const Case pads[] = {
      {7, 5, "00007"},     {0, 5, "00000"},     {99999, 5, "99999"},
      {123456, 5, "23456"}, {100000, 5, "00000"}, {42, 0, ""},
      {42, 2, "42"},        {-7, 4, "-007"},    {-12345, 3, "345"},
  };
  for (const Case& c : pads) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(ZeroPadNumber(c.number, c.digits), c.padded);
  }

  struct Frame {
    uint64_t frame;
    const char* name;
  };
  // Frame names pad to five digits but widen past 99999, so 100000 stays distinct from frame 0;
  // 4294967296 is 2^32 and must not wrap to 0.
  const Frame frames[] = {
      {0, "shots/walk_00000.png"},
      {47, "shots/walk_00047.png"},
      {99999, "shots/walk_99999.png"},
      {100000, "shots/walk_100000.png"},
      {4294967296ull, "shots/walk_4294967296.png"},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.frame);
    EXPECT_EQ(MovieFrameName("shots/walk", f.frame), f.name);
    // The stem is the name without ".png", so the two helpers must agree on every frame.
    EXPECT_EQ(MovieFrameStem("shots/walk", f.frame) + ".png", f.name);
  }
  // Frame 100000 must never overwrite frame 0.
  EXPECT_NE(MovieFrameName("a", 100000), MovieFrameName("a", 0));
}

// A current context shared with the views, the working directory where the built-in assets are,
// a scene with a 64 x 48 render camera at (0, 0, 3) looking at a sphere at the origin, a folder
// for the frames, the render window and a record of the log.
class RenderWindowTest : public ::testing::Test {
 protected:
  // The context comes first because everything after it, down to Rebuild's scene, is made with it
  // current.
  void SetUp() override {
    ASSERT_TRUE(context_.Create(OffscreenContext::Sharing::kGlobal));
    directory_.Enter();
    ASSERT_TRUE(frames_dir_.isValid());
    // Attached before Rebuild, which clears log_ at its end, so each case starts with an empty
    // record.
    Debug::Log.AttachListener("RenderWindowTest", [this](std::string message, Priority priority) {
      log_.emplace_back(std::move(message), priority);
    });
    Rebuild();
  }

  // The listener is detached first so nothing logs into log_ while the scene and window go; Drop
  // runs before DoneCurrent because it makes the context current to destroy the scene.
  void TearDown() override {
    Debug::Log.DetachListener("RenderWindowTest");
    Drop();
    directory_.Restore();
    context_.DoneCurrent();
  }

  // A fresh scene and render window, for each case of a table.
  void Rebuild() {
    // The old window goes before anything new is made, since its view may still point at the old
    // scene.
    Drop();
    // An ASSERT here only returns from Rebuild, so callers in loops check HasFatalFailure after
    // calling it.
    ASSERT_TRUE(context_.MakeCurrent());
    scene_ = std::make_unique<Scene>("Export Test", factory_);
    camera_ = scene_->CreateCamera("Render Cam");
    SetRenderSize(*camera_, 64, 48);
    camera_->GetTransform()->translation_.Set(glm::vec3(0, 0, 3));
    scene_->CreateSphere("Ball");
    scene_->CreateDirectionalLight("Key Light");
    window_ = std::make_unique<RenderWindow>();
    // The view belongs to the window and dies with window_; view_ is only a lookup of it.
    view_ = window_->findChild<RenderView*>();
    ASSERT_NE(view_, nullptr);
    // Lines logged while the scene was built are dropped, so tests count only what the export
    // logs.
    log_.clear();
  }

  // Window first, since its view may point at the scene; the context is made current before the
  // scene is destroyed.
  void Drop() {
    window_.reset();
    view_ = nullptr;
    context_.MakeCurrent();
    scene_.reset();
    camera_ = nullptr;
  }

  // The render size lives in the Camera component; 0 or oversized values are set here on purpose
  // for the refusal cases.
  static void SetRenderSize(SceneObject& object, int width, int height) {
    Camera* camera = object.GetComponent<Camera>(ComponentType::Camera);
    camera->render_width_.Set(width);
    camera->render_height_.Set(height);
  }

  // With the default stem this gives <frames folder>/walk, to which MovieFrameName adds _00000.png
  // and so on.
  std::string Base(const QString& stem = "walk") const {
    return frames_dir_.filePath(stem).toStdString();
  }

  // Sorted by name; zero padding makes name order match frame order for frames up to 99999.
  QStringList Files() const {
    return QDir(frames_dir_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  }

  // The expected file names for frames 0 to count - 1.
  static QStringList Names(const QString& stem, int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) {
      names << QString::fromStdString(MovieFrameName(stem.toStdString(), i));
    }
    return names;
  }

  // Runs `action` once, right after the title reports the frame of that index.
  void AfterFrame(int frame, std::function<void()> action) {
    // The prefix stops after "of " so it matches whatever the total is, and the trailing space
    // keeps frame 4 from matching "(47 of".
    const QString title = QString("Saving frames (%1 of ").arg(frame);
    // window_ is the context object, so the connection ends when Rebuild or Drop destroys that
    // window.
    QObject::connect(window_.get(), &QWidget::windowTitleChanged, window_.get(),
                     [title, action](const QString& shown) {
                       if (shown.startsWith(title)) action();
                     });
  }

  // The lines logged at `priority`.
  std::vector<std::pair<std::string, Priority>> Logged(Priority priority) const {
    // Keeps the matching lines in the order they were logged.
    std::vector<std::pair<std::string, Priority>> lines;
    for (const auto& line : log_) {
      if (line.second == priority) lines.push_back(line);
    }
    return lines;
  }
  std::vector<std::pair<std::string, Priority>> Errors() const { return Logged(Priority::Error); }

  OffscreenContext context_;
  ProgramDirectory directory_;
  QTemporaryDir frames_dir_;
  GLSLShaderFactory factory_;
  std::unique_ptr<Scene> scene_;
  SceneObject* camera_ = nullptr;
  std::unique_ptr<RenderWindow> window_;
  RenderView* view_ = nullptr;
  std::vector<std::pair<std::string, Priority>> log_;
};

TEST_F(RenderWindowTest, WritesOneImagePerFrameThroughTheRenderCamera) {
  // Placed at x = 100, far to the side of the camera, so the sparks keep clear of the sphere
  // pixels checked below.
  SceneObject* emitter = scene_->CreateParticleSystem("Sparks");
  emitter->GetTransform()->translation_.Set(glm::vec3(100, 0, 0));
  auto* sparks = emitter->GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
  bool running_seen = false;
  size_t particles_at_end = 0;
  // With a period of 0.1 s and steps of 1/24 s, frames 2, 5, ..., 47 each emit one particle.
  AfterFrame(47, [&] {
    // Checked from inside the export, where the window is shown and running.
    running_seen = window_->IsRunning() && window_->isVisible();
    particles_at_end = sparks->GetParticles().size();
  });

  // 24 frames per second for 2 seconds gives 48 frames, numbered 0 to 47.
  EXPECT_EQ(window_->exec(*scene_, AnimationSettings{24, 2, Base()}), RenderWindow::Ran);

  EXPECT_EQ(Files(), Names("walk", 48));
  for (const QString& name : Files()) {
    SCOPED_TRACE(name.toStdString());
    const QImage image(frames_dir_.filePath(name));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(64, 48));
    // The sphere fills the middle of the camera's view; the corner shows the background.
    EXPECT_NE(image.pixel(32, 24), image.pixel(0, 0));
  }
  EXPECT_TRUE(running_seen);
  // Frames 2, 5, ..., 47 are (47 - 2) / 3 + 1 = 16 emissions.
  EXPECT_EQ(particles_at_end, 16u);
  EXPECT_EQ(window_->windowTitle(), QString("Saving frames (47 of 48)"));
  EXPECT_TRUE(Errors().empty());
  // A finished export has no stop to report.
  EXPECT_TRUE(Logged(Priority::Status).empty());
  // Afterwards: hidden, no longer running, the simulation stopped and cleared, the view detached.
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(window_->IsRunning());
  EXPECT_FALSE(sparks->IsSimulating());
  EXPECT_TRUE(sparks->GetParticles().empty());
  // Detached, the view keeps no pointer to the scene or its camera once exec returns.
  EXPECT_EQ(view_->GetScene(), nullptr);
  EXPECT_EQ(view_->GetRenderCamera(), nullptr);
}

TEST_F(RenderWindowTest, FramesShowNoCameraLightOrColliderGizmos) {
  // The flags are read from the window's own renderer, the one that draws the saved frames.
  const GLRenderer& renderer = view_->GetRenderer();
  EXPECT_FALSE(renderer.show_cameras_);
  EXPECT_FALSE(renderer.show_lights_);
  EXPECT_FALSE(renderer.show_colliders_);

  // Only gizmo-drawn objects in front of the camera: every pixel must be background.
  for (SceneObject* child : scene_->GetSceneRoot()->GetChildren()) {
    if (child->GetName() == "Ball") scene_->DeleteSceneObject(child->GetUID());
  }
  // A point light, two colliders and a second camera are all objects drawn only as gizmos, as the
  // comment above states.
  scene_->CreatePointLight("Lamp");
  scene_->CreateSphereCollider("Bumper")->GetTransform()->translation_.Set(glm::vec3(0.5, 0, 0));
  scene_->CreatePlaneCollider("Floor");
  // Whichever camera renders, the other one stands in front of it or out of its view.
  SceneObject* other = scene_->CreateCamera("Other Cam");
  // Moved to x = 0.5 so it does not sit on the axis of the render camera.
  other->GetTransform()->translation_.Set(glm::vec3(0.5, 0, 4));
  SetRenderSize(*other, 64, 48);

  // 1 frame per second for 1 second writes exactly one frame.
  EXPECT_EQ(window_->exec(*scene_, AnimationSettings{1, 1, Base()}), RenderWindow::Ran);
  ASSERT_EQ(Files(), Names("walk", 1));
  const QImage image(frames_dir_.filePath(Files().front()));
  ASSERT_EQ(image.size(), QSize(64, 48));
  // The corner serves as the background; any pixel unlike it would be a drawn gizmo, so drawn must
  // stay 0.
  const QRgb background = image.pixel(0, 0);
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) drawn += image.pixel(x, y) != background ? 1 : 0;
  }
  EXPECT_EQ(drawn, 0);
}

TEST_F(RenderWindowTest, RefusesWhenThereIsNothingToExportOrTheSizeCannotBeDrawn) {
  // The limit the GL reports; the too-large message quotes it, and the cases go one pixel past it.
  const RenderSizeLimit limit = MaxRenderSize();
  ASSERT_TRUE(limit.IsKnown());
  const auto too_large = [limit](int width, int height) {
    return "Cannot save movie frames. The render size " + std::to_string(width) + " x " +
           std::to_string(height) + " is larger than this GL can draw (" +
           std::to_string(limit.width) + " x " + std::to_string(limit.height) + ").";
  };
  struct Case {
    const char* name;
    std::function<void(Scene&, SceneObject& camera)> prepare;
    uint32_t fps;
    uint32_t length;
    std::string message;
  };
  // Each case must log exactly its message once, both from CanExport and from exec.
  const Case cases[] = {
      {"no camera",
       [](Scene& scene, SceneObject& camera) { scene.DeleteSceneObject(camera.GetUID()); }, 24, 2,
       "Cannot save movie frames. No Render Cam found."},
      {"fps 0", [](Scene&, SceneObject&) {}, 0, 2,
       "Cannot save movie frames. FPS or Animation Length cannot be 0."},
      {"length 0", [](Scene&, SceneObject&) {}, 24, 0,
       "Cannot save movie frames. FPS or Animation Length cannot be 0."},
      {"width 0", [](Scene&, SceneObject& camera) { SetRenderSize(camera, 0, 48); }, 24, 2,
       "Cannot save movie frames. Width or Height cannot be 0."},
      {"height 0", [](Scene&, SceneObject& camera) { SetRenderSize(camera, 64, 0); }, 24, 2,
       "Cannot save movie frames. Width or Height cannot be 0."},
      {"one wider than the GL can draw",
       [=](Scene&, SceneObject& camera) { SetRenderSize(camera, limit.width + 1, 48); }, 24, 2,
       too_large(limit.width + 1, 48)},
      {"one higher than the GL can draw",
       [=](Scene&, SceneObject& camera) { SetRenderSize(camera, 64, limit.height + 1); }, 24, 2,
       too_large(64, limit.height + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rebuild();
    // Stops the loop if the ASSERT inside Rebuild failed.
    ASSERT_FALSE(HasFatalFailure());
    c.prepare(*scene_, *camera_);
    // A running simulation is left exactly as it was.
    SceneObject* emitter = scene_->CreateParticleSystem("Sparks");
    auto* sparks = emitter->GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
    // Start, the prepass and one update get the system simulating with one particle, which the
    // refused export must leave exactly as it is.
    scene_->Start();
    scene_->UpdatePrepass();
    scene_->Update(0.0f, 0.2f);
    ASSERT_EQ(sparks->GetParticles().size(), 1u);
    log_.clear();

    // Asked before the export, the answer is the same.
    EXPECT_FALSE(window_->CanExport(*scene_, AnimationSettings{c.fps, c.length, ""}));
    // CanExport gets an empty path because its checks do not depend on one, and it logs the same
    // single line as exec.
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].first, c.message);
    log_.clear();

    EXPECT_EQ(window_->exec(*scene_, AnimationSettings{c.fps, c.length, Base()}),
              RenderWindow::Refused);

    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].first, c.message);
    EXPECT_EQ(log_[0].second, Priority::Error);
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(window_->IsRunning());
    // "Dialog" is the window's title before any export, so a refusal never set a saving title.
    EXPECT_EQ(window_->windowTitle(), QString("Dialog"));
    EXPECT_TRUE(sparks->IsSimulating());
    EXPECT_EQ(sparks->GetParticles().size(), 1u);
  }
}

// The largest size the GL takes is drawn, one way at a time (a frame one pixel high or wide).
TEST_F(RenderWindowTest, DrawsFramesAsLargeAsTheGLCanDraw) {
  const RenderSizeLimit limit = MaxRenderSize();
  ASSERT_TRUE(limit.IsKnown());
  // One side at the limit and the other at one pixel keeps each frame small while still reaching
  // the limit.
  const QSize sizes[] = {{limit.width, 1}, {1, limit.height}};
  for (const QSize& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
    Rebuild();
    ASSERT_FALSE(HasFatalFailure());
    SetRenderSize(*camera_, size.width(), size.height());
    EXPECT_TRUE(window_->CanExport(*scene_, AnimationSettings{1, 1, ""}));

    EXPECT_EQ(window_->exec(*scene_, AnimationSettings{1, 1, Base()}), RenderWindow::Ran);

    EXPECT_TRUE(Errors().empty());
    ASSERT_EQ(Files(), Names("walk", 1));
    const QImage image(frames_dir_.filePath(Files().front()));
    EXPECT_EQ(image.size(), size);
    // Removed so the next size again finds exactly one file.
    QFile::remove(frames_dir_.filePath(Files().front()));
  }
}

// A frame the GL cannot draw (the export refuses such a size before it starts) is named as that,
// not as a file that could not be written, and no file is written for it.
TEST_F(RenderWindowTest, AFrameTheGLCannotDrawSaysSo) {
  const RenderSizeLimit limit = MaxRenderSize();
  ASSERT_TRUE(limit.IsKnown());
  const int width = limit.width + 1;
  SetRenderSize(*camera_, width, 1);
  // The view is set up by hand so SaveFrame runs directly, past the size check that exec would
  // refuse at.
  view_->SetSource(scene_.get(), camera_);
  window_->show();
  view_->setFixedSize(width, 1);

  // SaveFrame returns a text naming the problem rather than logging it.
  const std::string problem = view_->SaveFrame(*scene_, *camera_, Base());

  window_->hide();
  view_->SetSource(nullptr, nullptr);
  // rfind with position 0 equals 0 only when the message starts with this prefix; what follows it
  // is not fixed.
  EXPECT_EQ(problem.rfind("The GL could not make a framebuffer of " + std::to_string(width) +
                              " x 1 to draw the frame in",
                          0),
            0u)
      << problem;
  EXPECT_TRUE(Files().isEmpty());
}

TEST_F(RenderWindowTest, StopsAtTheFirstFrameThatCannotBeWrittenAndSaysWhy) {
  // A folder and a regular file in place give the failure cases their causes.
  ASSERT_TRUE(QDir(frames_dir_.path()).mkdir("taken"));
  {
    QFile file(frames_dir_.filePath("plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  struct Case {
    const char* name;
    QString base;  // relative to the frames folder
    const char* reason;
  };
  const Case cases[] = {
      {"folder that does not exist", "missing/walk", "No such file or directory"},
      {"parent is a regular file", "plain.txt/walk", "Not a directory"},
      {"the frame's name is a folder", "taken/x", "Is a directory"},
  };
  // A folder named exactly like frame 0 of "taken/x" makes writing that frame fail.
  ASSERT_TRUE(QDir(frames_dir_.filePath("taken")).mkdir("x_00000.png"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    const std::string base = Base(c.base);
    // The error must name frame 0, the first frame and the one that fails.
    const std::string first = MovieFrameName(base, 0);

    // Each export stops at frame 0, so frame 1 must never be written.
    EXPECT_EQ(window_->exec(*scene_, AnimationSettings{24, 2, base}), RenderWindow::WriteFailed);

    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, "Cannot save movie frames. Could not write \"" + first + "\": " +
                                   c.reason + ".");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(MovieFrameName(base, 1))));
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(window_->IsRunning());
    EXPECT_EQ(view_->GetScene(), nullptr);
  }
  // "taken" and its folder are not files, so only plain.txt is listed: no frame was written in any
  // case.
  EXPECT_EQ(Files(), QStringList{"plain.txt"});
}

TEST_F(RenderWindowTest, EscapeOrCloseStopsAfterTheCurrentFrame) {
  struct Case {
    const char* name;
    std::function<void(RenderWindow&, RenderView&)> stop;
  };
  const Case cases[] = {
      {"Escape in the view",
       [](RenderWindow&, RenderView& view) { QTest::keyClick(&view, Qt::Key_Escape); }},
      {"Escape in the dialog",
       [](RenderWindow& window, RenderView&) { QTest::keyClick(&window, Qt::Key_Escape); }},
      {"close", [](RenderWindow& window, RenderView&) { window.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rebuild();
    ASSERT_FALSE(HasFatalFailure());
    SceneObject* emitter = scene_->CreateParticleSystem("Sparks");
    auto* sparks = emitter->GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
    // Stopping during frame 2 lets that frame finish, so frames 0, 1 and 2 give three files and
    // the title stays at 2 of 48.
    AfterFrame(2, [&] { c.stop(*window_, *view_); });

    // A stopped export still returns Ran; the stop is reported on the status line instead.
    EXPECT_EQ(window_->exec(*scene_, AnimationSettings{24, 2, Base()}), RenderWindow::Ran);

    EXPECT_EQ(Files(), Names("walk", 3));
    EXPECT_EQ(window_->windowTitle(), QString("Saving frames (2 of 48)"));
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(window_->IsRunning());
    EXPECT_FALSE(sparks->IsSimulating());
    EXPECT_TRUE(sparks->GetParticles().empty());
    EXPECT_TRUE(Errors().empty());
    // The frames written stay, and the status line says how many and where.
    const auto status = Logged(Priority::Status);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].first, "Saving movie frames stopped: 3 of 48 frames written, from \"" +
                                   MovieFrameName(Base(), 0) + "\" to \"" +
                                   MovieFrameName(Base(), 2) + "\".");
    // Cleared so the next case finds its own three files only.
    for (const QString& name : Files()) QFile::remove(frames_dir_.filePath(name));
  }
}

TEST_F(RenderWindowTest, ExportsAgainAfterItsSceneIsGone) {
  // 2 frames per second for 1 second writes first_00000 and first_00001.
  ASSERT_EQ(window_->exec(*scene_, AnimationSettings{2, 1, Base("first")}), RenderWindow::Ran);
  // The view must hold nothing of the finished export: painting it or showing it for the next
  // export with another scene must not reach the destroyed one.
  scene_.reset();
  window_->show();
  // Painting the view while the first scene is gone must not touch it.
  view_->grabFramebuffer();
  window_->hide();
  // The next scene is made with the fixture's context current, as Rebuild does.
  context_.MakeCurrent();
  scene_ = std::make_unique<Scene>("Second Scene", factory_);
  SceneObject* camera = scene_->CreateCamera("Cam");
  SetRenderSize(*camera, 40, 30);

  EXPECT_EQ(window_->exec(*scene_, AnimationSettings{2, 1, Base("second")}), RenderWindow::Ran);

  // Files sorts by name, so the "first" frames come before the "second" ones.
  QStringList expected = Names("first", 2) + Names("second", 2);
  EXPECT_EQ(Files(), expected);
  // The last file is frame 1 of the second scene, drawn at that scene's 40 x 30 camera.
  EXPECT_EQ(QImage(frames_dir_.filePath(Files().back())).size(), QSize(40, 30));
  // The caller's context is current again.
  EXPECT_EQ(QOpenGLContext::currentContext(), context_.context());
}

TEST_F(RenderWindowTest, UsesTheFirstRenderCameraOfTheScene) {
  SceneObject* other = scene_->CreateCamera("Other Cam");
  SetRenderSize(*other, 32, 16);
  // GetRenderCam gives "Render Cam", made first; the expected size comes from it, not from the 32
  // x 16 camera made later.
  SceneObject* first = scene_->GetRenderCam();
  ASSERT_NE(first, nullptr);
  const Camera* lens = first->GetComponent<Camera>(ComponentType::Camera);
  // Every written frame must match this size, so a frame from the other camera would show as 32 x
  // 16.
  const QSize expected(lens->render_width_.Get(), lens->render_height_.Get());

  EXPECT_EQ(window_->exec(*scene_, AnimationSettings{1, 2, Base()}), RenderWindow::Ran);

  ASSERT_EQ(Files(), Names("walk", 2));
  for (const QString& name : Files()) {
    EXPECT_EQ(QImage(frames_dir_.filePath(name)).size(), expected);
  }
}

}  // namespace
