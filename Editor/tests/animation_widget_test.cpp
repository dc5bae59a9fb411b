/*
 * Tests AnimationWidget through its widgets, actions and signals: the tree of a SceneObject's
 * animatable real-valued properties, curves attached when rows are selected, keyframing, curve
 * type and wrap, playback on an injected clock, seeking, frame rate and length with their dialogs,
 * header renames, rubber-band selection, and clean-up when a Scene deletes the shown object. The
 * fixture replaces the panel's clock with now_, which moves only through Advance, so each Tick has
 * an exact elapsed time, and logs every panel signal in emission order. AnimationWidgetSceneTest
 * runs a real Scene in an offscreen GL context and destroys the scene before the panel.
 */
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "animation/animation_widget.h"
#include "animation/control_point.h"
#include "animation/curve.h"
#include "animation/curves_plot.h"
#include "animation/custom_ticker.h"
#include "animation/q_animatable_widget_item.h"
#include "curve_sampler.h"
#include "offscreen_context.h"
#include "opengl/glsl_shader_factory.h"
#include "program_directory.h"
#include "properties/double_property.h"
#include "properties/range_property.h"
#include "properties/vec3_property.h"
#include "scene/components/camera.h"
#include "scene/components/component.h"
#include "scene/components/geometry.h"
#include "scene/components/point_light.h"
#include "scene/components/sphere.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "widget_test_support.h"
#include "widgets/menu_tool_button.h"

namespace {

using Clock = AnimationWidget::Clock;
using std::chrono::milliseconds;

// The property tree as indented lines: two spaces per level, "*" after a row that carries an
// animatable.
std::string DumpTree(const QTreeWidget& tree) {
  std::string out;
  // A std::function lets the lambda call itself for each child, one level deeper, so the output is
  // a depth-first walk in tree order.
  std::function<void(QTreeWidgetItem*, int)> dump = [&](QTreeWidgetItem* item, int depth) {
    auto* row = dynamic_cast<QAnimatableWidgetItem*>(item);
    out += std::string(2 * depth, ' ') + item->text(0).toStdString();
    // A row gets no star when it is not a QAnimatableWidgetItem or when it carries no animatable,
    // as the group rows do.
    if (row != nullptr && row->GetAnimatable() != nullptr) out += "*";
    out += "\n";
    for (int i = 0; i < item->childCount(); ++i) dump(item->child(i), depth + 1);
  };
  for (int i = 0; i < tree.topLevelItemCount(); ++i) dump(tree.topLevelItem(i), 0);
  return out;
}

// A curve sampler of another kind, as a property may carry before the panel sees it.
class ForeignSampler : public CurveSampler {
 public:
  // The answers are inert; the tests only need a sampler that is not one of the plot's Curves, so
  // that the panel has to replace it.
  float SampleAt(float) const override { return 0.0f; }
  std::vector<Keyframe*> GetKeyframes() const override { return {}; }
  unsigned int GetKeyframeCount() override { return 0; }
  void SetKeyframes(const std::vector<float>&, const std::vector<float>&) override {}
  CurveType GetCurveType() override { return CurveType::Linear; }
  void SetCurveType(CurveType) override {}
  bool GetWrap() override { return false; }
  void SetWrap(bool) override {}
};

// A shown panel (30 FPS, 20 s) driven by a hand-set clock, and a free-standing object with a
// Transform, a Sphere and a record of every signal of the panel in emission order.
class AnimationWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    object_ = std::make_unique<SceneObject>("Ball");
    sphere_ = object_->AddComponent<Sphere>();
    transform_ = object_->GetTransform();

    panel_ = std::make_unique<AnimationWidget>();
    // With this clock the panel reads now_, which only the test moves, so elapsed times are exact
    // sums of Advance calls.
    panel_->SetClock([this] { return now_; });
    panel_->resize(1000, 600);
    // The panel is shown and exposed before any test runs, so mouse clicks and key presses reach
    // real, laid-out widgets.
    panel_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
    plot_ = panel_->GetCurvesPlot();
    tree_ = panel_->GetPropertiesView();
    // The controls are found by object name; the ASSERTs below stop the fixture at once if a name
    // no longer matches.
    play_ = panel_->findChild<QPushButton*>("play_button");
    seekbar_ = panel_->findChild<QSlider*>("seekbar");
    frame_display_ = panel_->findChild<QSpinBox*>("frame_display");
    ASSERT_NE(play_, nullptr);
    ASSERT_NE(seekbar_, nullptr);
    ASSERT_NE(frame_display_, nullptr);

    AnimationWidget* panel = panel_.get();
    // The signals are connected only after the panel is built and shown, so events_ holds nothing
    // from construction.
    QObject::connect(panel, &AnimationWidget::AnimationStart, [this] { Record("start"); });
    QObject::connect(panel, &AnimationWidget::AnimationStop, [this] { Record("stop"); });
    QObject::connect(panel, &AnimationWidget::AnimationReset, [this] { Record("reset"); });
    // Each update also keeps its time in seconds, so tests can compare the emitted values and not
    // only the order of events.
    QObject::connect(panel, &AnimationWidget::AnimationUpdate, [this](float t) {
      Record("update");
      updates_.push_back(t);
    });
    QObject::connect(panel, &AnimationWidget::FPSChanged,
                     [this](uint fps) { Record("fps " + std::to_string(fps)); });
    QObject::connect(panel, &AnimationWidget::AnilengthChanged,
                     [this](uint length) { Record("length " + std::to_string(length)); });
  }

  // The panel goes before the object, as the rows point into its components.
  void TearDown() override { panel_.reset(); }

  void Record(const std::string& event) { events_.push_back(event); }
  // Both logs are cleared together, so later counts and comparisons cover only what happens after
  // this call.
  void ClearRecord() {
    events_.clear();
    updates_.clear();
  }

  // This moves only the fake clock; nothing in the panel runs until the next UpdateAnimation.
  void Advance(int ms) { now_ += milliseconds(ms); }
  // One tick after `ms` milliseconds of the clock.
  void Tick(int ms) {
    Advance(ms);
    panel_->UpdateAnimation();
  }

  // Every QAction under the panel is searched by its text and the first match is returned; when
  // none matches, a failure is recorded and null is returned.
  QAction* Action(const QString& text) const {
    for (QAction* action : panel_->findChildren<QAction*>()) {
      if (action->text() == text) return action;
    }
    ADD_FAILURE() << "no action " << text.toStdString();
    return nullptr;
  }
  // Returns null when no push button under the panel has that object name.
  QPushButton* Button(const char* name) const { return panel_->findChild<QPushButton*>(name); }

  // The row at a path of names from the top level.
  QAnimatableWidgetItem* Row(const std::vector<std::string>& path) const {
    // The walk goes one level per name, starting from the top-level items, and at each level takes
    // the first row whose text matches.
    QTreeWidgetItem* item = nullptr;
    for (const std::string& name : path) {
      QTreeWidgetItem* next = nullptr;
      const int count = item == nullptr ? tree_->topLevelItemCount() : item->childCount();
      for (int i = 0; i < count && next == nullptr; ++i) {
        QTreeWidgetItem* candidate = item == nullptr ? tree_->topLevelItem(i) : item->child(i);
        if (candidate->text(0).toStdString() == name) next = candidate;
      }
      if (next == nullptr) {
        ADD_FAILURE() << "no row " << name;
        return nullptr;
      }
      item = next;
    }
    // The result is null when the row that is found is not a QAnimatableWidgetItem.
    return dynamic_cast<QAnimatableWidgetItem*>(item);
  }
  void Select(const std::vector<std::string>& path) {
    QAnimatableWidgetItem* row = Row(path);
    ASSERT_NE(row, nullptr);
    // Making the row current is what the panel reacts to. A failed ASSERT above returns only from
    // this helper, so the caller goes on.
    tree_->setCurrentItem(row);
  }

  // Key presses go to the tree, as when the user works in the panel.
  void PressKey(Qt::Key key) {
    // Without a window manager the X focus may sit in another test's window;
    // shortcuts follow Qt's own active window, so that is set directly.
    QApplication::setActiveWindow(panel_.get());
    // Without this check a shortcut could go to another window, and the test would fail later
    // without a clear cause.
    ASSERT_EQ(QApplication::activeWindow(), panel_.get());
    tree_->setFocus();
    QTest::keyClick(tree_, key);
  }

  // Presses the button, which opens its menu, and clicks the entry of that text in it.
  static void ChooseFromMenu(QToolButton& button, const QString& text) {
    // The timer is started before the click, so it can find the popup while the menu is open and
    // click the entry there.
    auto* timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // Polling goes on every 10 ms until a visible popup menu is active.
      if (menu == nullptr || !menu->isVisible()) return;
      timer->stop();
      // deleteLater is used instead of delete because the timer is still inside its own timeout
      // slot.
      timer->deleteLater();
      for (QAction* action : menu->actions()) {
        if (action->text() == text) {
          QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
          return;
        }
      }
      // When no entry has that text, the menu is closed so the click returns, and the caller's own
      // checks then fail.
      menu->close();
    });
    timer->start();
    QTest::mouseClick(&button, Qt::LeftButton);
  }

  // Returns null when the property has no sampler or has one that is not a Curve.
  static Curve* CurveOf(Animatable* animatable) { return dynamic_cast<Curve*>(animatable->curve_); }

  // Tests only advance this value, so the panel's elapsed time after play is the sum of the
  // advances since then.
  Clock::time_point now_ = Clock::time_point(std::chrono::seconds(1000));
  std::unique_ptr<SceneObject> object_;
  Sphere* sphere_ = nullptr;
  Transform* transform_ = nullptr;
  std::unique_ptr<AnimationWidget> panel_;
  CurvesPlot* plot_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QPushButton* play_ = nullptr;
  QSlider* seekbar_ = nullptr;
  QSpinBox* frame_display_ = nullptr;
  std::vector<std::string> events_;
  std::vector<float> updates_;
};

TEST_F(AnimationWidgetTest, StartsAtThirtyFramesAndTwentySecondsWithTheFormInPlace) {
  EXPECT_EQ(panel_->GetFPS(), 30u);
  EXPECT_EQ(panel_->GetAnimationLength(), 20u);
  EXPECT_EQ(plot_->GetFPS(), 30u);
  EXPECT_EQ(plot_->GetAnimationLength(), 20u);
  // 600 = 30 FPS × 20 s, so the seek bar counts frames and not seconds.
  EXPECT_EQ(seekbar_->maximum(), 600);
  // The plot itself serves as the panel's curve factory.
  EXPECT_EQ(&panel_->GetCurveFactory(), static_cast<CurveSamplerFactory*>(plot_));
  EXPECT_FALSE(panel_->IsPlaying());
  EXPECT_FALSE(panel_->IsLooping());
  EXPECT_TRUE(play_->isCheckable());
  EXPECT_FALSE(frame_display_->isEnabled());
  EXPECT_EQ(frame_display_->maximum(), 1000000);
  EXPECT_EQ(panel_->windowTitle(), "Form");

  // The toolbar sits first in the panel's layout, in the stated order.
  auto* toolbar = panel_->findChild<QToolBar*>();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(panel_->layout()->itemAt(0)->widget(), toolbar);
  QStringList entries;
  for (QAction* action : toolbar->actions()) {
    // Widget actions here are tool buttons, such as the curve-type button, and their default
    // action gives the shown text; "?" marks any other widget.
    if (auto* widget_action = qobject_cast<QWidgetAction*>(action)) {
      auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(widget_action));
      entries << (button != nullptr ? button->defaultAction()->text() : QString("?"));
    } else {
      entries << action->text();
    }
  }
  EXPECT_EQ(entries, QStringList({"Linear", "Wrap Curve", "Loop", "Keyframe", "Set Length",
                                  "Set FPS"}));
  // Remove Keyframe and Rescale are not among the toolbar entries, yet they still carry shortcuts.
  EXPECT_EQ(Action("Keyframe")->shortcut(), QKeySequence(Qt::Key_K));
  EXPECT_EQ(Action("Remove Keyframe")->shortcut(), QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(Action("Rescale")->shortcut(), QKeySequence(Qt::Key_F));
}

TEST_F(AnimationWidgetTest, ListsRealValuedPropertiesAndTheirVectorAndColourParts) {
  object_->AddComponent<PointLight>();
  Camera* camera = object_->AddComponent<Camera>();
  // Point Light and Camera are added before the object is shown, so their rows appear after
  // Sphere, in the order the components were added.
  panel_->ShowSceneObject(object_.get());

  EXPECT_EQ(tree_->headerItem()->text(0), "Ball");
  // Integer, choice and boolean properties never appear; the colours' "A" is a part too.
  EXPECT_EQ(DumpTree(*tree_),
            "Transform (Local)\n"
            "  Translation\n    X*\n    Y*\n    Z*\n"
            "  Rotation\n    X*\n    Y*\n    Z*\n"
            "  Scale\n    X*\n    Y*\n    Z*\n"
            "Sphere\n"
            "  Roundness*\n"
            "Camera\n"
            "  Near Plane*\n  Far Plane*\n  FOV*\n  Orthographic View Width*\n"
            "Point Light\n"
            "  Diffuse\n    R*\n    G*\n    B*\n    A*\n"
            "  Specular\n    R*\n    G*\n    B*\n    A*\n"
            "  Ambient\n    R*\n    G*\n    B*\n    A*\n"
            "  Quad Atten*\n  Linear Atten*\n  Const Atten*\n");

  // Rows carry the properties themselves.
  EXPECT_EQ(Row({"Transform (Local)", "Scale", "Y"})->GetAnimatable(),
            static_cast<Animatable*>(transform_->scale_.GetPropertyY()));
  EXPECT_EQ(Row({"Sphere", "Roundness"})->GetAnimatable(),
            static_cast<Animatable*>(&sphere_->roundness_));
  EXPECT_EQ(Row({"Camera", "FOV"})->GetAnimatable(), static_cast<Animatable*>(&camera->fov_));
  // Component and vector rows are groups and carry no animatable.
  EXPECT_EQ(Row({"Transform (Local)"})->GetAnimatable(), nullptr);
  EXPECT_EQ(Row({"Transform (Local)", "Rotation"})->GetAnimatable(), nullptr);

  // Showing nothing empties the tree and its header.
  panel_->ShowSceneObject(nullptr);
  EXPECT_EQ(tree_->topLevelItemCount(), 0);
  EXPECT_EQ(tree_->headerItem()->text(0), "");
}

TEST_F(AnimationWidgetTest, LeavesOutHiddenAndUnanimatedPropertiesAndEmptyComponents) {
  // Hiding one part of a vector removes only that part's row.
  transform_->scale_.GetPropertyY()->SetHidden(true);
  for (DoubleProperty* part : {transform_->rotation_.GetPropertyX(),
                               transform_->rotation_.GetPropertyY(),
                               transform_->rotation_.GetPropertyZ()}) {
    part->SetHidden(true);
  }
  // With all three parts hidden the vector itself counts as hidden, so the whole Rotation row
  // goes.
  ASSERT_TRUE(transform_->rotation_.IsHidden());
  // A part whose animate_ is false is dropped just like a hidden one.
  transform_->translation_.GetPropertyZ()->animate_ = false;
  // The only listed Sphere property is hidden, so the Sphere row goes as well.
  sphere_->roundness_.SetHidden(true);
  panel_->ShowSceneObject(object_.get());
  EXPECT_EQ(DumpTree(*tree_),
            "Transform (Local)\n"
            "  Translation\n    X*\n    Y*\n"
            "  Scale\n    X*\n    Z*\n");

  // A vector whose parts are all unanimated keeps its row while its component is listed.
  for (DoubleProperty* part : {transform_->translation_.GetPropertyX(),
                               transform_->translation_.GetPropertyY()}) {
    part->animate_ = false;
  }
  panel_->ShowSceneObject(object_.get());
  EXPECT_EQ(DumpTree(*tree_),
            "Transform (Local)\n"
            "  Translation\n"
            "  Scale\n    X*\n    Z*\n");

  // An object whose one component has nothing to animate: an empty tree under its name.
  SceneObject bare("Bare");
  // Removing the Transform and adding a Geometry leaves an object with no listed properties at
  // all.
  bare.RemoveComponent(ComponentType::Transform);
  bare.AddComponent<Geometry>();
  // This confirms the Transform is really gone, so the empty tree comes from the Geometry alone.
  ASSERT_EQ(bare.GetComponents().size(), 1u);
  panel_->ShowSceneObject(&bare);
  EXPECT_EQ(tree_->topLevelItemCount(), 0);
  EXPECT_EQ(tree_->headerItem()->text(0), "Bare");
  panel_->ShowSceneObject(nullptr);
}

TEST_F(AnimationWidgetTest, SelectingAPropertyAttachesOneCurveThatStaysItsOwn) {
  panel_->ShowSceneObject(object_.get());
  DoubleProperty* x = transform_->translation_.GetPropertyX();
  // A property has no sampler until its row is selected.
  ASSERT_EQ(x->curve_, nullptr);

  Select({"Transform (Local)", "Translation", "X"});
  Curve* curve = CurveOf(x);
  ASSERT_NE(curve, nullptr);
  EXPECT_TRUE(curve->IsVisible());
  EXPECT_EQ(panel_->GetActiveCurves(), std::set<Curve*>({curve}));
  // One row selected gives one curve in the plot.
  EXPECT_EQ(plot_->GetCurves().size(), 1u);

  // Another row hides the first curve; coming back shows the same curve, no new one.
  Select({"Sphere", "Roundness"});
  Curve* roundness = CurveOf(&sphere_->roundness_);
  ASSERT_NE(roundness, nullptr);
  EXPECT_FALSE(curve->IsVisible());
  EXPECT_EQ(panel_->GetActiveCurves(), std::set<Curve*>({roundness}));
  Select({"Transform (Local)", "Translation", "X"});
  EXPECT_EQ(CurveOf(x), curve);
  EXPECT_TRUE(curve->IsVisible());
  EXPECT_FALSE(roundness->IsVisible());
  // There are two curves in the plot now, one for each property ever selected; hiding a curve does
  // not drop it.
  EXPECT_EQ(plot_->GetCurves().size(), 2u);

  // Showing the object again drops the selection and hides its curves; the curves stay.
  panel_->ShowSceneObject(object_.get());
  EXPECT_TRUE(panel_->GetActiveCurves().empty());
  EXPECT_FALSE(curve->IsVisible());
  EXPECT_EQ(CurveOf(x), curve);
}

TEST_F(AnimationWidgetTest, AGroupRowShowsTheCurvesOfEverythingBeneathIt) {
  ForeignSampler foreign;
  DoubleProperty* y = transform_->scale_.GetPropertyY();
  // The property already carries a sampler the plot did not make before the panel ever shows it.
  y->curve_ = &foreign;
  panel_->ShowSceneObject(object_.get());

  Select({"Transform (Local)"});
  // 9 = three vectors of three parts, all beneath the Transform row.
  EXPECT_EQ(panel_->GetActiveCurves().size(), 9u);
  // A sampler the plot did not make is replaced by one of its curves.
  EXPECT_NE(CurveOf(y), nullptr);
  // The replacement adds to the plot's curves like any other, so the count matches the active
  // ones.
  EXPECT_EQ(plot_->GetCurves().size(), 9u);
  for (Curve* curve : panel_->GetActiveCurves()) EXPECT_TRUE(curve->IsVisible());

  Select({"Transform (Local)", "Rotation"});
  // A vector row covers just its own three parts, and the plot keeps all nine curves.
  EXPECT_EQ(panel_->GetActiveCurves(),
            std::set<Curve*>({CurveOf(transform_->rotation_.GetPropertyX()),
                              CurveOf(transform_->rotation_.GetPropertyY()),
                              CurveOf(transform_->rotation_.GetPropertyZ())}));
  EXPECT_EQ(plot_->GetCurves().size(), 9u);
}

TEST_F(AnimationWidgetTest, KeyframeKeysEverySelectedPropertyOncePerFrameWithItsValue) {
  transform_->translation_.Set(glm::vec3(1.5f, -2.0f, 0.25f));
  sphere_->roundness_.Set(0.3);
  panel_->ShowSceneObject(object_.get());
  // Keys are set at the cursor, here at 1.0 s.
  panel_->SeekAnimation(1.0f);

  Select({"Transform (Local)", "Translation"});
  PressKey(Qt::Key_K);
  PressKey(Qt::Key_K);  // the same frame again: refused quietly
  struct Expected {
    DoubleProperty* part;
    float value;
  };
  // The keyed values are the property values read as floats, one for each part under the selected
  // vector row.
  const Expected keyed[] = {{transform_->translation_.GetPropertyX(), 1.5f},
                            {transform_->translation_.GetPropertyY(), -2.0f},
                            {transform_->translation_.GetPropertyZ(), 0.25f}};
  for (const Expected& e : keyed) {
    SCOPED_TRACE(e.part->GetName());
    Curve* curve = CurveOf(e.part);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->GetKeyframeCount(), 1u);
    EXPECT_FLOAT_EQ(curve->GetKeyframes()[0]->t_, 1.0f);
    EXPECT_FLOAT_EQ(curve->GetKeyframes()[0]->value_, e.value);
  }
  // Rows that were not selected got no curve.
  EXPECT_EQ(transform_->rotation_.GetPropertyX()->curve_, nullptr);
  EXPECT_EQ(sphere_->roundness_.curve_, nullptr);

  // A component row keys all of its properties at the cursor; the toolbar button does the same.
  panel_->SeekAnimation(2.0f);
  Select({"Sphere"});
  // Triggering the action reaches the same code as the K shortcut without needing focus.
  Action("Keyframe")->trigger();
  Curve* roundness = CurveOf(&sphere_->roundness_);
  ASSERT_NE(roundness, nullptr);
  ASSERT_EQ(roundness->GetKeyframeCount(), 1u);
  EXPECT_FLOAT_EQ(roundness->GetKeyframes()[0]->t_, 2.0f);
  EXPECT_FLOAT_EQ(roundness->GetKeyframes()[0]->value_, 0.3f);

  // Without a selection nothing is keyed.
  tree_->clearSelection();
  Action("Keyframe")->trigger();
  // The count is still 1, so nothing was added.
  EXPECT_EQ(roundness->GetKeyframeCount(), 1u);
}

TEST_F(AnimationWidgetTest, DeleteRemovesTheSelectedKeyframes) {
  panel_->ShowSceneObject(object_.get());
  Select({"Sphere", "Roundness"});
  Curve* curve = CurveOf(&sphere_->roundness_);
  ASSERT_NE(curve, nullptr);
  // The keyframes are added straight on the curve; the returned control points are the curve's
  // keyframes.
  ControlPoint* first = curve->AddControlPoint(1.0f, 0.2f);
  ControlPoint* second = curve->AddControlPoint(3.0f, 0.4f);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Only the selected point should go; Delete reaches the panel through PressKey's focus on the
  // tree.
  first->setSelected(true);
  PressKey(Qt::Key_Delete);
  ASSERT_EQ(curve->GetKeyframeCount(), 1u);
  EXPECT_EQ(curve->GetKeyframes()[0], static_cast<Keyframe*>(second));
}

TEST_F(AnimationWidgetTest, CurveTypeAndWrapFollowTheSelectionAndReachItsCurves) {
  panel_->ShowSceneObject(object_.get());
  // The first MenuToolButton found under the panel is taken as the curve-type button.
  auto* button = panel_->findChild<MenuToolButton*>();
  ASSERT_NE(button, nullptr);
  QAction* wrap = Action("Wrap Curve");

  Select({"Transform (Local)", "Translation"});
  // Chosen from the button's menu, as the user does.
  ChooseFromMenu(*button, "Catmull-Rom Spline");
  // Wrap is checkable, and one trigger turns it on for every active curve.
  wrap->trigger();
  for (Curve* curve : panel_->GetActiveCurves()) {
    EXPECT_EQ(curve->GetCurveType(), CurveType::CatmullRom);
    EXPECT_TRUE(curve->GetWrap());
  }
  // The button's default action follows the last choice.
  EXPECT_EQ(button->defaultAction()->text(), "Catmull-Rom Spline");

  // A fresh curve shows its own type and wrap flag on the toolbar.
  Select({"Sphere", "Roundness"});
  // The toolbar follows the newly shown curve, which starts as Linear with no wrap.
  EXPECT_EQ(button->defaultAction()->text(), "Linear");
  EXPECT_FALSE(wrap->isChecked());
  EXPECT_EQ(CurveOf(&sphere_->roundness_)->GetCurveType(), CurveType::Linear);

  Select({"Transform (Local)", "Translation", "Y"});
  // Coming back to a curve that was changed shows its type and wrap again.
  EXPECT_EQ(button->defaultAction()->text(), "Catmull-Rom Spline");
  EXPECT_TRUE(wrap->isChecked());

  const struct {
    const char* action;
    CurveType type;
  } types[] = {{"Linear", CurveType::Linear},
               {"Bezier Spline", CurveType::Bezier},
               {"B-Spline", CurveType::BSpline},
               {"Catmull-Rom Spline", CurveType::CatmullRom}};
  // Each action sets the type of the shown curve only, here Y.
  for (const auto& c : types) {
    SCOPED_TRACE(c.action);
    Action(c.action)->trigger();
    EXPECT_EQ(CurveOf(transform_->translation_.GetPropertyY())->GetCurveType(), c.type);
    // X and Z are not shown now and keep their type.
    EXPECT_EQ(CurveOf(transform_->translation_.GetPropertyX())->GetCurveType(),
              CurveType::CatmullRom);
  }
}

TEST_F(AnimationWidgetTest, PlayButtonStartsAndPausesPlayback) {
  QTest::mouseClick(play_, Qt::LeftButton);
  EXPECT_TRUE(panel_->IsPlaying());
  EXPECT_TRUE(play_->isChecked());
  QTest::mouseClick(play_, Qt::LeftButton);
  EXPECT_FALSE(panel_->IsPlaying());
  EXPECT_FALSE(play_->isChecked());
  // Each click toggles the checkable button and emits exactly one signal.
  EXPECT_EQ(events_, std::vector<std::string>({"start", "stop"}));

  // The operations do the same, once each however often they are called.
  ClearRecord();
  panel_->PlayAnimation();
  panel_->PlayAnimation();
  // A second play or pause emits nothing more, as the event list below shows.
  EXPECT_TRUE(play_->isChecked());
  EXPECT_TRUE(panel_->IsPlaying());
  panel_->PauseAnimation();
  panel_->PauseAnimation();
  EXPECT_FALSE(play_->isChecked());
  EXPECT_FALSE(panel_->IsPlaying());
  EXPECT_EQ(events_, std::vector<std::string>({"start", "stop"}));
}

TEST_F(AnimationWidgetTest, TheRealTimerTicksWhilePlaying) {
  // nullptr restores the steady clock, so real time drives the ticks here.
  panel_->SetClock(nullptr);  // the steady clock
  panel_->PlayAnimation();
  // The loop waits up to about 2 s (200 × 10 ms) for a first update.
  for (int i = 0; i < 200 && updates_.empty(); ++i) QTest::qWait(10);
  EXPECT_FALSE(updates_.empty());
  panel_->PauseAnimation();
  // Elapsed is in milliseconds, and it is positive once real time has passed.
  EXPECT_GT(panel_->GetElapsed(), 0.0);
}

TEST_F(AnimationWidgetTest, EachTickEmitsTheTimeOfTheCurrentWholeFrame) {
  panel_->PlayAnimation();
  // Clearing after play drops the start event, so updates_ holds only the ticks.
  ClearRecord();
  struct Step {
    int ms;          // clock advance before the tick
    unsigned frame;  // frame shown afterwards
  };
  // 1020 ms is frame 31 at 30 FPS; the clock, not the number of ticks, decides the frame.
  const Step steps[] = {{1020, 31}, {17, 31}, {17, 32}, {500, 47}, {3000, 137}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.frame);
    Tick(step.ms);
    ASSERT_FALSE(updates_.empty());
    // Each emitted time is the frame divided by 30. The clock sums 1020, 1037, 1054, 1554 and 4554
    // ms give 30.6, 31.11, 31.62, 46.62 and 136.62 frames, which round to 31, 31, 32, 47 and 137.
    EXPECT_FLOAT_EQ(updates_.back(), static_cast<float>(step.frame) / 30.0f);
    EXPECT_EQ(seekbar_->value(), static_cast<int>(step.frame));
    EXPECT_EQ(frame_display_->value(), static_cast<int>(step.frame));
    EXPECT_FLOAT_EQ(plot_->GetCursor(), static_cast<float>(step.frame) / 30.0f);
  }
  EXPECT_EQ(updates_.size(), 5u);
  EXPECT_FLOAT_EQ(updates_.front(), 31.0f / 30.0f);
  // 4554 = 1020 + 17 + 17 + 500 + 3000, the whole clock advance since play.
  EXPECT_NEAR(panel_->GetElapsed(), 4554.0, 1e-2);
  EXPECT_TRUE(panel_->IsPlaying());
}

TEST_F(AnimationWidgetTest, WithoutLoopPlaybackStopsAtTheEnd) {
  panel_->SetAnimationLength(2);
  panel_->PlayAnimation();
  ClearRecord();
  Tick(1990);
  EXPECT_FLOAT_EQ(plot_->GetCursor(), 60.0f / 30.0f);  // frame 59.7 rounds to 60
  ClearRecord();
  Tick(10);  // exactly 2 s
  // At the end only stop is emitted, with no update, and the cursor stays on the length.
  EXPECT_EQ(events_, std::vector<std::string>({"stop"}));
  EXPECT_FALSE(panel_->IsPlaying());
  EXPECT_FALSE(play_->isChecked());
  EXPECT_FLOAT_EQ(plot_->GetCursor(), 2.0f);
}

TEST_F(AnimationWidgetTest, WithLoopPlaybackJumpsToTheStartAndGoesOn) {
  panel_->SetAnimationLength(2);
  // Loop is a checkable action, so one trigger turns it on.
  Action("Loop")->trigger();
  EXPECT_TRUE(panel_->IsLooping());
  panel_->PlayAnimation();
  Tick(1900);
  ClearRecord();
  Tick(250);  // 2.15 s: the time beyond the end is dropped
  // The loop emits an update at 0 first and then reset.
  EXPECT_EQ(events_, std::vector<std::string>({"update", "reset"}));
  EXPECT_EQ(updates_, std::vector<float>({0.0f}));
  EXPECT_TRUE(panel_->IsPlaying());
  EXPECT_TRUE(play_->isChecked());
  EXPECT_FLOAT_EQ(plot_->GetCursor(), 0.0f);
  Tick(100);
  // 100 ms after the restart is 3 frames, so the clock restarted at 0. Had the 0.15 s overrun been
  // kept, 0.25 s would give frame 8.
  EXPECT_FLOAT_EQ(updates_.back(), 3.0f / 30.0f);

  // Loop off again: the next end stops.
  Action("Loop")->trigger();
  EXPECT_FALSE(panel_->IsLooping());
  // 0.1 s + 2 s passes the 2 s end, which now stops playback.
  Tick(2000);
  EXPECT_FALSE(panel_->IsPlaying());
}

TEST_F(AnimationWidgetTest, SeekingMovesTheCursorOnceAndPlaybackGoesOnFromThere) {
  struct Seek {
    const char* how;
    std::function<void()> seek;
    float t;
    int frame;
    int resets;
  };
  QPushButton* end = Button("end_button");
  QPushButton* start = Button("start_button");
  // The seek bar value 45 gives 45/30 = 1.5 s. A seek to 2.51 s is 75.3 frames, so it lands on
  // frame 75 at 2.5 s. 33 s is clamped to the 20 s end, frame 600.
  const Seek seeks[] = {
      {"seek bar", [this] { seekbar_->setValue(45); }, 1.5f, 45, 0},
      {"operation", [this] { panel_->SeekAnimation(2.51f); }, 2.5f, 75, 0},
      {"end", [end] { QTest::mouseClick(end, Qt::LeftButton); }, 20.0f, 600, 0},
      {"start", [start] { QTest::mouseClick(start, Qt::LeftButton); }, 0.0f, 0, 1},
      {"beyond the end", [this] { panel_->SeekAnimation(33.0f); }, 20.0f, 600, 0},
  };
  for (const Seek& s : seeks) {
    SCOPED_TRACE(s.how);
    ClearRecord();
    s.seek();
    ASSERT_EQ(updates_.size(), 1u);  // no echo through the seek bar
    EXPECT_NEAR(updates_[0], s.t, 1e-5);
    EXPECT_NEAR(plot_->GetCursor(), s.t, 1e-5);
    EXPECT_EQ(seekbar_->value(), s.frame);
    EXPECT_EQ(frame_display_->value(), s.frame);
    // Of these seeks, only the start button emits reset.
    EXPECT_EQ(std::count(events_.begin(), events_.end(), "reset"), s.resets);
  }

  // A seek while playing: the next tick continues from the sought time.
  panel_->PlayAnimation();
  Tick(500);
  panel_->SeekAnimation(1.0f);
  // Elapsed becomes the sought time in milliseconds: 1.0 s gives 1000.
  EXPECT_NEAR(panel_->GetElapsed(), 1000.0, 1e-3);
  ClearRecord();
  Tick(100);
  // 1000 + 100 ms = 1.1 s, which is frame 33.
  EXPECT_FLOAT_EQ(updates_.back(), 33.0f / 30.0f);
}

TEST_F(AnimationWidgetTest, FrameRateAndLengthReachThePlotAndTheSeekBar) {
  SceneObject keyed("Keyed");
  panel_->ShowSceneObject(&keyed);
  Select({"Transform (Local)", "Translation", "X"});
  Curve* curve = CurveOf(keyed.GetTransform()->translation_.GetPropertyX());
  ASSERT_NE(curve, nullptr);
  // Keys at 3, 5 and 7 s.
  for (float t : {3.0f, 5.0f, 7.0f}) ASSERT_NE(curve->AddControlPoint(t, t), nullptr);
  // The cursor sits at 8 s, past the length set next.
  panel_->SeekAnimation(8.0f);

  ClearRecord();
  // Shortening to 5 s drops the key at 7 s and keeps the ones at 3 and 5 s, the latter on the end.
  // The cursor moves to 5 s, and 150 = 5 s × 30.
  panel_->SetAnimationLength(5);
  EXPECT_EQ(panel_->GetAnimationLength(), 5u);
  EXPECT_EQ(plot_->GetAnimationLength(), 5u);
  EXPECT_EQ(curve->GetKeyframeCount(), 2u);
  EXPECT_FLOAT_EQ(plot_->GetCursor(), 5.0f);
  EXPECT_EQ(seekbar_->maximum(), 150);
  EXPECT_EQ(seekbar_->value(), 150);
  // The cursor's update comes before the length signal.
  EXPECT_EQ(events_, std::vector<std::string>({"update", "length 5"}));

  ClearRecord();
  panel_->SetFPS(24);
  EXPECT_EQ(plot_->GetFPS(), 24u);
  EXPECT_FLOAT_EQ(plot_->GetStep(), 1.0f / 24.0f);
  EXPECT_EQ(plot_->GetTicker().GetFPS(), 24u);
  // 120 = 5 s × 24 FPS.
  EXPECT_EQ(seekbar_->maximum(), 120);
  // The cursor stays; the bar and the counter show its frame at the new rate.
  EXPECT_FLOAT_EQ(plot_->GetCursor(), 5.0f);
  EXPECT_EQ(seekbar_->value(), 120);
  EXPECT_EQ(frame_display_->value(), 120);
  EXPECT_EQ(events_, std::vector<std::string>({"fps 24"}));

  ClearRecord();
  // Zero is raised to 1 for both settings, and each emits its change once.
  panel_->SetFPS(0);
  panel_->SetAnimationLength(0);
  EXPECT_EQ(panel_->GetFPS(), 1u);
  EXPECT_EQ(plot_->GetFPS(), 1u);
  EXPECT_EQ(panel_->GetAnimationLength(), 1u);
  EXPECT_EQ(plot_->GetAnimationLength(), 1u);
  // 1 = 1 FPS × 1 s.
  EXPECT_EQ(seekbar_->maximum(), 1);
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "fps 1"), 1);
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "length 1"), 1);
  panel_->ShowSceneObject(nullptr);
}

// One run of a dialog: typed -1 cancels it, and fps and length are the panel's values expected
// afterwards.
struct DialogCase {
  const char* action;
  const char* title;
  const char* label;
  int typed;  // the value entered; -1: cancel
  unsigned fps;
  unsigned length;
};

TEST_F(AnimationWidgetTest, LengthAndFpsDialogsTakeOneToSixty) {
  // The cases run in order on one panel, so each expects what the earlier ones left. The cancelled
  // length stays 12, and the FPS cases keep that length of 12.
  const DialogCase cases[] = {
      {"Set Length", "Animation Length", "Length of Animation in Seconds", 61, 30, 60},
      {"Set Length", "Animation Length", "Length of Animation in Seconds", 0, 30, 1},
      {"Set Length", "Animation Length", "Length of Animation in Seconds", 12, 30, 12},
      {"Set Length", "Animation Length", "Length of Animation in Seconds", -1, 30, 12},
      {"Set FPS", "FPS", "Animation Frames Per Second", 61, 60, 12},
      {"Set FPS", "FPS", "Animation Frames Per Second", 0, 1, 12},
      {"Set FPS", "FPS", "Animation Frames Per Second", 24, 24, 12},
      {"Set FPS", "FPS", "Animation Frames Per Second", -1, 24, 12},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.typed));
    QString title;
    QString label;
    int shown = -1;
    int minimum = -1;
    int maximum = -1;
    const int current = std::string(c.action) == "Set FPS"
                            ? static_cast<int>(panel_->GetFPS())
                            : static_cast<int>(panel_->GetAnimationLength());
    // The handler is set before the trigger that opens the modal dialog, and it runs while that
    // dialog is open.
    RunOnNextModal([&](QDialog& dialog) {
      title = dialog.windowTitle();
      if (auto* text = dialog.findChild<QLabel*>()) label = text->text();
      auto* spin = dialog.findChild<QSpinBox*>();
      // When there is no spin box, or the case cancels, the dialog is rejected and the values are
      // left as they were.
      if (spin == nullptr || c.typed < 0) {
        dialog.reject();
        return;
      }
      shown = spin->value();
      minimum = spin->minimum();
      maximum = spin->maximum();
      spin->setValue(c.typed);  // out of range: held at the nearest bound
      dialog.accept();
    });
    Action(c.action)->trigger();
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(label, c.label);
    // The spin box is read only in the runs that accept.
    if (c.typed >= 0) {
      EXPECT_EQ(shown, current);
      EXPECT_EQ(minimum, 1);
      EXPECT_EQ(maximum, 60);
    }
    EXPECT_EQ(panel_->GetFPS(), c.fps);
    EXPECT_EQ(panel_->GetAnimationLength(), c.length);
    EXPECT_EQ(plot_->GetFPS(), c.fps);
    EXPECT_EQ(plot_->GetAnimationLength(), c.length);
  }
}

// A text that is not one whole number from 1 to 60 keeps the dialog open with the text as typed
// and the range shown under the field; the value stays until a number in range is given. In a
// locale whose group separator is a point, "1.0" is not one whole number either (Qt's own spin
// box takes it as 10).
TEST_F(AnimationWidgetTest, LengthAndFpsDialogsStayOpenOnATextTheyCannotTake) {
  // The guard puts the default locale back when the test ends, as QLocale::setDefault changes it
  // for the whole process.
  struct DefaultLocaleKept {
    QLocale saved;
    ~DefaultLocaleKept() { QLocale::setDefault(saved); }
  } locale_guard;
  struct Case {
    const char* action;
    const char* typed;
    bool taken;
  };
  // 100 and 0 are out of range, 2.5 and 2,5 carry a separator, abc is no number, and 1.0 is
  // refused in every locale; 12 and 7 are taken.
  const Case cases[] = {
      {"Set FPS", "100", false},   {"Set FPS", "0", false},     {"Set FPS", "2.5", false},
      {"Set FPS", "abc", false},   {"Set FPS", "1.0", false},   {"Set FPS", "2,5", false},
      {"Set FPS", "12", true},     {"Set Length", "100", false}, {"Set Length", "0", false},
      {"Set Length", "2.5", false}, {"Set Length", "abc", false}, {"Set Length", "7", true},
  };
  for (const char* locale : {"en_US", "de_DE", "ja_JP"}) {
    QLocale::setDefault(QLocale(locale));
    // Both ways of accepting are tried: the OK button and Return in the field.
    for (const bool ok_button : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(locale) + " " + c.action + " typing " + c.typed +
                     (ok_button ? " then OK" : " then Return"));
        // Each case starts from 30 FPS and 10 s, so the expected values stay fixed whatever the
        // previous case did.
        panel_->SetFPS(30);
        panel_->SetAnimationLength(10);
        bool stayed_open = false;
        QString hint;
        QString text_after;
        RunOnNextModal([&](QDialog& dialog) {
          auto* spin = dialog.findChild<QSpinBox*>();
          ASSERT_NE(spin, nullptr);
          // The dialog is made active and the spin box focused, so the keystrokes reach the field.
          QApplication::setActiveWindow(&dialog);
          spin->setFocus();
          // Ctrl+A selects the shown value, so the typed text replaces it.
          QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClicks(spin, c.typed);
          // The field shows exactly what was typed, not a corrected form.
          EXPECT_EQ(spin->text(), QString(c.typed));
          if (ok_button) {
            auto* buttons = dialog.findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
          } else {
            QTest::keyClick(spin, Qt::Key_Return);
          }
          // These are read before the reject below, which would close the dialog.
          stayed_open = dialog.isVisible();
          text_after = spin->text();
          for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // The hint is the visible label whose text starts with "From".
            if (label->isVisible() && label->text().startsWith("From")) hint = label->text();
          }
          // Only a dialog that is still open is rejected, so that the trigger can return.
          if (dialog.isVisible()) dialog.reject();
        });
        Action(c.action)->trigger();
        EXPECT_EQ(stayed_open, !c.taken);
        const bool fps = std::string(c.action) == "Set FPS";
        // toUInt gives the number for the cases that are taken, 12 and 7.
        const unsigned number = QString(c.typed).toUInt();
        EXPECT_EQ(panel_->GetFPS(), fps && c.taken ? number : 30u);
        EXPECT_EQ(panel_->GetAnimationLength(), !fps && c.taken ? number : 10u);
        if (!c.taken) {
          EXPECT_EQ(text_after, QString(c.typed));
          EXPECT_EQ(hint, "From 1 to 60");
        }
      }
    }
  }
}

// The panel's header follows a rename of the object it shows, and only of that object.
TEST_F(AnimationWidgetTest, TheHeaderFollowsARenameOfTheShownObject) {
  SceneObject other("Cube 1");
  panel_->ShowSceneObject(&other);
  // A rename changes only the header, not the rows.
  const int rows = tree_->topLevelItemCount();
  other.SetName("Cube 2");
  EXPECT_EQ(tree_->headerItem()->text(0), "Cube 2");
  EXPECT_EQ(tree_->topLevelItemCount(), rows);
  panel_->ShowSceneObject(object_.get());
  // Renaming an object that is no longer shown leaves the header alone.
  other.SetName("Cube 3");
  EXPECT_EQ(tree_->headerItem()->text(0), "Ball");
  object_->SetName("Sphere");
  EXPECT_EQ(tree_->headerItem()->text(0), "Sphere");
  panel_->ShowSceneObject(nullptr);
  // With nothing shown the header stays empty through a rename.
  object_->SetName("Ball");
  EXPECT_EQ(tree_->headerItem()->text(0), "");
}

TEST_F(AnimationWidgetTest, RubberBandSelectsTheShownKeyframesInsideIt) {
  panel_->ShowSceneObject(object_.get());
  Select({"Sphere", "Roundness"});
  Curve* hidden = CurveOf(&sphere_->roundness_);
  ASSERT_NE(hidden, nullptr);
  // This key lies inside the band's area but is on a curve that the next selection hides.
  ControlPoint* unseen = hidden->AddControlPoint(5.0f, 0.0f);
  Select({"Transform (Local)", "Translation"});
  Curve* x = CurveOf(transform_->translation_.GetPropertyX());
  Curve* y = CurveOf(transform_->translation_.GetPropertyY());
  ControlPoint* inside_x = x->AddControlPoint(5.0f, 0.0f);
  ControlPoint* inside_y = y->AddControlPoint(6.0f, 1.0f);
  ControlPoint* outside_time = x->AddControlPoint(15.0f, 0.0f);
  ControlPoint* outside_value = y->AddControlPoint(5.0f, 8.0f);
  ControlPoint* earlier = x->AddControlPoint(10.0f, 2.0f);
  earlier->setSelected(true);  // replaced by the rubber band's selection
  // Fixed axis ranges make the mapping from data to pixels known.
  plot_->xAxis->setRange(0.0, 20.0);
  plot_->yAxis->setRange(-10.0, 10.0);
  plot_->replot();

  // Data coordinates become widget pixels through the plot's axes.
  auto pixel = [this](double t, double v) {
    return QPoint(qRound(plot_->xAxis->coordToPixel(t)), qRound(plot_->yAxis->coordToPixel(v)));
  };
  // The mouse events are sent straight to the plot, with no window system in between.
  auto send = [this](QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                     Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, plot_->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(plot_, &event);
  };
  // From (3, 4) down to (8, -3), over empty plot area.
  const QPoint from = pixel(3.0, 4.0);
  const QPoint to = pixel(8.0, -3.0);
  send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  // The moves with the left button held make the press a drag that ends at the release.
  send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);

  EXPECT_TRUE(inside_x->selected());
  EXPECT_TRUE(inside_y->selected());
  EXPECT_FALSE(outside_time->selected());
  EXPECT_FALSE(outside_value->selected());
  EXPECT_FALSE(earlier->selected());
  EXPECT_FALSE(unseen->selected());
  // Exactly the two shown points inside the band are selected.
  EXPECT_EQ(plot_->GetSelectedPoints().size(), 2u);
}

// A panel following a real scene: deleting the shown object drops every row and curve that
// points into it; handing over a new scene after the old one is gone touches nothing of it.
class AnimationWidgetSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The GL context and the program directory are set up before the Scene is made with the shader
    // factory.
    ASSERT_TRUE(context_.Create(OffscreenContext::Sharing::kGlobal));
    directory_.Enter();
    scene_ = std::make_unique<Scene>("Animated", factory_);
    panel_ = std::make_unique<AnimationWidget>();
    // SetScene lets the panel follow the deletions of this scene.
    panel_->SetScene(*scene_);
  }

  void TearDown() override {
    // As in the main window: the scene goes first.
    context_.MakeCurrent();
    scene_.reset();
    panel_.reset();
    // The directory is restored only after both the scene and the panel are gone.
    directory_.Restore();
    context_.DoneCurrent();
  }

  OffscreenContext context_;
  ProgramDirectory directory_;
  GLSLShaderFactory factory_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<AnimationWidget> panel_;
};

TEST_F(AnimationWidgetSceneTest, DeletingTheShownObjectEmptiesThePanel) {
  SceneObject* ball = scene_->CreateSphere("Ball");
  SceneObject* other = scene_->CreateSphere("Other");
  SceneObject* child = scene_->CreateSphere("Child");
  // Child sits under ball, so deleting ball also deletes child.
  child->SetParent(*ball);
  QTreeWidget* tree = panel_->GetPropertiesView();

  panel_->ShowSceneObject(child);
  // Selecting the first top-level row makes that component's curves active.
  tree->setCurrentItem(tree->topLevelItem(0));
  ASSERT_FALSE(panel_->GetActiveCurves().empty());
  std::set<Curve*> shown = panel_->GetActiveCurves();

  // Another object going leaves the panel alone.
  scene_->DeleteSceneObject(other->GetUID());
  EXPECT_GT(tree->topLevelItemCount(), 0);

  // Deleting the parent deletes the shown child first.
  scene_->DeleteSceneObject(ball->GetUID());
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  EXPECT_EQ(tree->headerItem()->text(0), "");
  EXPECT_TRUE(panel_->GetActiveCurves().empty());
  // The curves are still there, and all of them are hidden.
  for (Curve* curve : shown) EXPECT_FALSE(curve->IsVisible());

  // Keys and selection commands now find nothing to touch.
  panel_->SeekAnimation(1.0f);
  // Keyframe is triggered with no rows left, so it must find nothing to key.
  for (QAction* action : panel_->findChildren<QAction*>()) {
    if (action->text() == "Keyframe") action->trigger();
  }
}

TEST_F(AnimationWidgetSceneTest, ANewSceneReplacesTheOneThatWentAway) {
  SceneObject* ball = scene_->CreateSphere("Ball");
  panel_->ShowSceneObject(ball);
  QTreeWidget* tree = panel_->GetPropertiesView();
  tree->setCurrentItem(tree->topLevelItem(0));

  // The scene manager destroys the old scene before the new one is handed over.
  scene_.reset();
  scene_ = std::make_unique<Scene>("Next", factory_);
  // After SetScene with the new scene, the old rows and curves are gone.
  panel_->SetScene(*scene_);
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  EXPECT_TRUE(panel_->GetActiveCurves().empty());

  SceneObject* next = scene_->CreateSphere("Next Ball");
  panel_->ShowSceneObject(next);
  EXPECT_GT(tree->topLevelItemCount(), 0);
  // Deletions in the new scene reach the panel too, and they empty the tree.
  scene_->DeleteSceneObject(next->GetUID());
  EXPECT_EQ(tree->topLevelItemCount(), 0);
}

}  // namespace
