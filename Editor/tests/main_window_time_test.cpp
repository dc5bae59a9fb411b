// The scene's time through the real main window: what an opened or new scene shows, what the
// views and the inspector show after keyframes go and after a movie export, the first steps of
// playback, and the curves a replaced scene leaves behind.
#include <gtest/gtest.h>

#include <QAction>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <chrono>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "animation/animation_widget.h"
#include "animation/control_point.h"
#include "animation/curve.h"
#include "animation/curves_plot.h"
#include "hierarchy/hierarchy_view.h"
#include "main_window_fixture.h"
#include "mainwindow/main_window.h"
#include "properties/vec3_property.h"
#include "scene/components/camera.h"
#include "scene/components/particle_system.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "widgets/double_edit.h"
#include "widgets/inspector.h"
#include "widgets/vec3_edit.h"

namespace {

using Clock = AnimationWidget::Clock;

class MainWindowTime : public MainWindowFileDialogTest {
 protected:
  void SetUp() override {
    MainWindowFileDialogTest::SetUp();
    now_ = Clock::time_point{};
    window_->GetAnimationWidget().SetClock([this] { return now_; });
  }
  void TearDown() override {
    window_->GetAnimationWidget().PauseAnimation();
    window_->GetAnimationWidget().SetClock(nullptr);
    MainWindowFileDialogTest::TearDown();
  }

  std::string PathOf(const std::string& name) const {
    return folder_.path().toStdString() + "/" + name;
  }

  // A scene file with one object "Ball" whose Translation stores x = `stored` and whose X
  // follows a linear curve through `frames` (time, value pairs); 5 s at `fps`.
  std::string WriteBallScene(const std::string& name, float stored, const std::string& frames,
                             int fps = 24) const {
    const std::string path = PathOf(name);
    std::ofstream(path) << "Name: Balls\nAnimation Length: 5\nAnimation FPS: " << fps
                        << "\nHierarchy: {Ball: {Components: {Transform: {Translation: {Value: ["
                        << stored << ", 0, 0], Curves: {X: {Interpolation: Linear, Wrap: false, "
                        << "Frames: [" << frames << "]}}}}}}}\n";
    return path;
  }

  void Open(const std::string& path) {
    Pick("Open Scene", QString::fromStdString(path));
    ASSERT_EQ(window_->GetScenePath(), path);
  }

  static SceneObject* Child(const std::string& name) {
    for (SceneObject* child : window_->GetScene()->GetSceneRoot()->GetChildren()) {
      if (child->GetName() == name) return child;
    }
    return nullptr;
  }

  // The x the inspector's Translation row shows for the selected object.
  static double InspectedX() {
    auto* inspector = window_->findChild<Inspector*>();
    if (inspector == nullptr || inspector->currentWidget() == nullptr) return -12345.0;
    const auto edits = inspector->currentWidget()->findChildren<Vec3Edit*>();
    if (edits.isEmpty()) return -12345.0;
    return edits.front()->GetX()->text().toDouble();
  }

  // One playback tick, `ms` milliseconds after the previous one.
  void Tick(int ms) {
    now_ += std::chrono::milliseconds(ms);
    window_->GetAnimationWidget().UpdateAnimation();
  }

  static std::unordered_set<const CurveSampler*> PlotCurves() {
    std::unordered_set<const CurveSampler*> curves;
    for (const auto& curve : window_->GetAnimationWidget().GetCurvesPlot()->GetCurves())
      curves.insert(curve.get());
    return curves;
  }

  Clock::time_point now_;
};

TEST_F(MainWindowTime, AnOpenedSceneShowsItsValuesAtTheCursor) {
  AnimationWidget& panel = window_->GetAnimationWidget();
  panel.GetCurvesPlot()->MoveCursor(15.0f, true);
  Open(WriteBallScene("ball.yaml", 2.0f, "0, 0, 5, 10"));
  SceneObject* ball = Child("Ball");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(panel.GetCurvesPlot()->GetCursor(), 0.0f);
  EXPECT_EQ(ball->GetTransform()->translation_.Get().x, 0.0f);
  window_->GetHierarchy().SelectObject(*ball);
  EXPECT_EQ(InspectedX(), 0.0);

  // Moving on and opening it again goes back to the start.
  panel.SeekAnimation(2.5f);
  EXPECT_FLOAT_EQ(ball->GetTransform()->translation_.Get().x, 5.0f);
  Open(PathOf("ball.yaml"));
  EXPECT_EQ(Child("Ball")->GetTransform()->translation_.Get().x, 0.0f);
}

TEST_F(MainWindowTime, DeletingAKeyframeShowsTheCurveThatIsLeft) {
  AnimationWidget& panel = window_->GetAnimationWidget();
  Open(WriteBallScene("keys.yaml", 0.0f, "0, 0, 2, 4, 4, 0"));
  SceneObject* ball = Child("Ball");
  ASSERT_NE(ball, nullptr);
  window_->GetHierarchy().SelectObject(*ball);
  panel.SeekAnimation(2.0f);
  ASSERT_FLOAT_EQ(ball->GetTransform()->translation_.Get().x, 4.0f);
  ASSERT_FLOAT_EQ(static_cast<float>(InspectedX()), 4.0f);

  auto* curve = dynamic_cast<Curve*>(ball->GetTransform()->translation_.GetProperties()[0]
                                         ->AsAnimatable()->curve_);
  ASSERT_NE(curve, nullptr);
  ControlPoint* middle = curve->GetControlPoint(2.0f);
  ASSERT_NE(middle, nullptr);
  middle->setSelected(true);
  QAction* remove = nullptr;
  for (QAction* action : panel.actions()) {
    if (action->text() == "Remove Keyframe") remove = action;
  }
  ASSERT_NE(remove, nullptr);
  remove->trigger();
  ASSERT_EQ(curve->GetKeyframeCount(), 2u);
  EXPECT_EQ(ball->GetTransform()->translation_.Get().x, 0.0f);
  EXPECT_EQ(InspectedX(), 0.0);
}

// The curve editor's time axis shows the whole of the scene's animation as soon as the scene is
// there, not only once a curve is shown: 200 frames, 20 s at 10 frames per second, after Open;
// the panel's length after New Scene. A window panned or zoomed before does not stay.
TEST_F(MainWindowTime, TheTimeAxisShowsTheScenesLengthAfterOpenAndNewScene) {
  CurvesPlot& plot = *window_->GetAnimationWidget().GetCurvesPlot();
  const auto expect_axis = [&plot](double length, const char* last_label) {
    EXPECT_DOUBLE_EQ(plot.xAxis->range().lower, 0.0);
    EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, length);
    plot.replot();
    EXPECT_EQ(plot.xAxis->tickVectorLabels().last(), QString(last_label));
  };
  const std::string path = PathOf("long.yaml");
  std::ofstream(path) << "Name: Long\nAnimation Length: 20\nAnimation FPS: 10\n"
                      << "Hierarchy: {Ball: {Components: {Transform: {}}}}\n";
  plot.xAxis->setRange(1.0, 3.0);
  Open(path);
  ASSERT_EQ(window_->GetAnimationWidget().GetAnimationLength(), 20u);
  ASSERT_EQ(window_->GetAnimationWidget().GetFPS(), 10u);
  {
    SCOPED_TRACE("Open");
    expect_axis(20.0, "200");
  }

  window_->GetAnimationWidget().SetAnimationLength(4);
  plot.xAxis->setRange(1.0, 3.0);
  window_->NewScene();
  SCOPED_TRACE("New Scene");
  expect_axis(4.0, "40");
}

TEST_F(MainWindowTime, AfterAMovieExportTheSceneShowsTheCursorsTime) {
  Open(WriteBallScene("movie.yaml", 0.0f, "0, 0, 1, 10", 4));
  SceneObject* ball = Child("Ball");
  ASSERT_NE(ball, nullptr);
  window_->GetHierarchy().SelectObject(*ball);
  Transform& transform = *ball->GetTransform();

  // Refused (no camera): a value put over the curve's goes back to the curve's at the cursor.
  transform.translation_.Set(glm::vec3(99, 0, 0));
  EXPECT_FALSE(AsksForAFile("Save Movie Frames"));
  EXPECT_EQ(transform.translation_.Get().x, 0.0f);
  EXPECT_EQ(InspectedX(), 0.0);

  // Run: the frames end at 0.75 s, the cursor is still at 0.
  SceneObject* camera = window_->GetScene()->CreateCamera("Shot");
  camera->GetComponent<Camera>(ComponentType::Camera)->render_width_.Set(16);
  camera->GetComponent<Camera>(ComponentType::Camera)->render_height_.Set(16);
  window_->GetAnimationWidget().SetAnimationLength(1);
  Pick("Save Movie Frames", folder_.path() + "/shot.png");
  EXPECT_EQ(transform.translation_.Get().x, 0.0f);
  EXPECT_EQ(InspectedX(), 0.0);
}

// After nine seconds of playback in one scene, a particle system of the next one runs from its
// first frame: its first step is the first tick, not the time since the old scene's last frame.
TEST_F(MainWindowTime, PlaybackStepsStartAtTheNewScenesFirstFrame) {
  AnimationWidget& panel = window_->GetAnimationWidget();
  panel.SetAnimationLength(20);
  panel.PlayAnimation();
  for (int i = 0; i < 9; ++i) Tick(1000);
  ASSERT_NEAR(panel.GetCursorTime(), 9.0f, 1e-3f);
  panel.PauseAnimation();

  for (const char* command : {"New Scene", "Open Scene"}) {
    SCOPED_TRACE(command);
    if (std::string(command) == "New Scene") {
      window_->GetActions()["New Scene"]->trigger();
    } else {
      Open(WriteBallScene("next.yaml", 0.0f, "0, 0, 5, 10"));
    }
    SceneObject* object = window_->GetScene()->CreateParticleSystem("Sparks");
    auto* particles = object->GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
    const double period = particles->period_.Get();
    panel.PlayAnimation();
    Tick(34);
    // Frame 1 of 24 or 30 per second: the step is that frame's time.
    EXPECT_NEAR(particles->GetCountdown(), period - panel.GetCursorTime(), 1e-6);
    for (int i = 0; i < 10; ++i) Tick(17);
    EXPECT_GE(particles->GetEmittedCount(), 1u);

    // A seek back while playing is no step; the next tick is one again.
    for (int i = 0; i < 60; ++i) Tick(17);
    const double countdown = particles->GetCountdown();
    const uint32_t emitted = particles->GetEmittedCount();
    panel.SeekAnimation(0.2f);
    EXPECT_EQ(particles->GetCountdown(), countdown);
    EXPECT_EQ(particles->GetEmittedCount(), emitted);
    const float from = panel.GetCursorTime();
    Tick(50);
    const double left = countdown - (panel.GetCursorTime() - from);
    // An emission on this step starts the next period.
    EXPECT_NEAR(particles->GetCountdown(), left > 0.0 ? left : period, 1e-5);

    // Stopped, moved on, played again: the first step is the first tick again.
    panel.PauseAnimation();
    panel.SeekAnimation(3.0f);
    panel.PlayAnimation();
    Tick(50);
    EXPECT_NEAR(particles->GetCountdown(), period - (panel.GetCursorTime() - 3.0f), 1e-5);
    panel.PauseAnimation();
  }
}

TEST_F(MainWindowTime, APlotHoldsNoCurveOfAReplacedScene) {
  CurvesPlot& plot = *window_->GetAnimationWidget().GetCurvesPlot();
  // A curve the panel made for a property of the new default scene.
  SceneObject* sphere = Child("Sphere");
  ASSERT_NE(sphere, nullptr);
  window_->GetHierarchy().SelectObject(*sphere);
  QTreeWidget* rows = window_->GetAnimationWidget().GetPropertiesView();
  ASSERT_GT(rows->topLevelItemCount(), 0);
  rows->topLevelItem(0)->setSelected(true);
  ASSERT_FALSE(plot.GetCurves().empty());

  const std::string path = WriteBallScene("curves.yaml", 0.0f, "0, 0, 5, 10");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Open(path);
    const auto* x = window_->GetScene()
                        ->GetSceneRoot()
                        ->GetChildren()
                        .front()
                        ->GetTransform()
                        ->translation_.GetProperties()[0]
                        ->AsAnimatable();
    EXPECT_EQ(PlotCurves(), std::unordered_set<const CurveSampler*>{x->curve_});
    EXPECT_EQ(plot.length_changed_.Size(), 1u);
  }
  window_->GetActions()["New Scene"]->trigger();
  EXPECT_TRUE(plot.GetCurves().empty());
  EXPECT_EQ(plot.length_changed_.Size(), 0u);
  // Only the cursor line is left on the plot.
  EXPECT_EQ(plot.graphCount(), 0);
  EXPECT_EQ(plot.itemCount(), 1);
}

}  // namespace
