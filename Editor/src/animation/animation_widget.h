#pragma once

#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "callback_set.h"

class Curve;
class CurvesPlot;
class CurveSamplerFactory;
class MenuToolButton;
class Property;
class QAction;
class QAnimatableWidgetItem;
class QMouseEvent;
class QRect;
class QTreeWidget;
class Scene;
class SceneObject;
class Ui_AnimationWidget;

// The dockable animation panel: the animatable properties of the selected scene object as a
// tree, the curve plot with the keyframe curves of the selected rows, the playback controls and
// the animation clock that announces every cursor move as AnimationUpdate.
//
// The tree rows and the active curves point into the components of the shown object only; the
// panel drops them when that object is deleted (it follows the scene handed to SetScene through a
// scoped connection, so the scene may go before or after the panel) and whenever another object
// or none is shown. Curves belong to the plot, which lives as long as
// the panel; a new scene's hand-over destroys those of the scene it replaces. While playing, a 17 ms precise timer advances `elapsed_` by the time the clock
// reports since the previous tick, so slow ticks skip frames instead of slowing the animation.
class AnimationWidget : public QWidget {
  Q_OBJECT

 public:
  using Clock = std::chrono::steady_clock;

  explicit AnimationWidget(QWidget* parent = nullptr);
  ~AnimationWidget() override;

  // Releases the previous scene, then follows this scene's deletions. Every curve of the plot
  // that none of this scene's properties holds is destroyed: the curves of a replaced scene
  // go with it.
  void SetScene(Scene& scene);
  // Lets go of the current scene, alive or already destroyed, and shows no object.
  void ReleaseScene();
  // Fills the property tree for the object; null empties it.
  void ShowSceneObject(SceneObject* object);

  // 0 is taken as 1.
  void SetFPS(unsigned int fps);
  // Whole seconds; 0 is taken as 1. Curves drop their keyframes beyond the new length.
  void SetAnimationLength(unsigned int length);
  unsigned int GetFPS() const { return fps_; }
  unsigned int GetAnimationLength() const { return length_; }

  // The curve plot, which makes and owns every curve.
  CurveSamplerFactory& GetCurveFactory();

  // As if the play button were pressed (nothing when already playing) or released (nothing when
  // stopped).
  void PlayAnimation();
  void PauseAnimation();
  // The cursor to t seconds, snapped to a whole frame.
  void SeekAnimation(float t);
  bool IsPlaying() const { return timer_.isActive(); }
  bool IsLooping() const { return loop_; }
  // Playback time in milliseconds.
  double GetElapsed() const { return elapsed_; }
  // The time of the cursor's whole frame, in seconds: what AnimationUpdate announced for it.
  float GetCursorTime() const;

  void SetActiveProperty(Property* property);

  // The clock playback reads; the steady clock unless replaced (tests drive time with their own).
  void SetClock(std::function<Clock::time_point()> clock);

  CurvesPlot* GetCurvesPlot() const;
  QTreeWidget* GetPropertiesView() const;
  const std::set<Curve*>& GetActiveCurves() const { return active_curves_; }

 signals:
  void AnimationStart();
  void AnimationStop();
  void AnimationReset();
  // The time of the current whole frame, in seconds.
  void AnimationUpdate(float t);
  void FPSChanged(uint fps);
  void AnilengthChanged(uint anilength);
  // The user deleted or merged keyframes: the scene should show the curves' values at t, the
  // cursor's time, again. Not a time step.
  void KeyframesChanged(float t);

 protected:
  // Fits the curve-type button again when its font or style changes.
  bool eventFilter(QObject* watched, QEvent* event) override;

 public slots:
  // One playback tick.
  void UpdateAnimation();

 private slots:
  void OnFrameChanged(float t, unsigned int frame);
  void OnItemSelectionChanged();
  void OnRectangleSelect(const QRect& rect, QMouseEvent* event);
  void OnSetAnimationLength();
  void OnSetFPS();
  void OnPlayClicked(bool checked);

 private:
  QAnimatableWidgetItem* GetSelectedItem() const;
  void ClearActiveCurves();
  void SelectProperty(QAnimatableWidgetItem* item);
  void AddKeyframe(double t, QAnimatableWidgetItem* item);
  void StartPlayback();
  void StopPlayback();
  // Seek bar range [0, length * FPS]; the bar and the frame counter keep showing the cursor.
  void UpdateSeekbar();
  // Scene callback: drops everything that points into the shown object when it goes.
  void OnObjectDeleted(SceneObject& object);
  // Shown object callback: the header follows its name.
  void OnShownObjectRenamed(std::string name);
  void CreateToolbar();
  // Gives the curve-type button the width of its widest face.
  void FitCurveTypeButton();
  void CreateActions();
  void ConnectControls();

  std::unique_ptr<Ui_AnimationWidget> ui_;
  std::set<Curve*> active_curves_;
  MenuToolButton* curve_type_button_ = nullptr;
  // Indexed by CurveType value.
  std::array<QAction*, 4> curve_type_actions_{};
  QAction* wrap_action_ = nullptr;
  bool loop_ = false;
  unsigned int length_ = 20;
  unsigned int fps_ = 30;
  QTimer timer_;
  double elapsed_ = 0.0;
  Clock::time_point previous_tick_;

  QAction* loop_action_ = nullptr;
  QAction* keyframe_action_ = nullptr;
  QAction* remove_keyframe_action_ = nullptr;
  QAction* rescale_action_ = nullptr;
  QAction* set_length_action_ = nullptr;
  QAction* set_fps_action_ = nullptr;
  std::function<Clock::time_point()> clock_;
  // Only compared with the objects the scene announces as deleted; never dereferenced once its
  // scene may be gone.
  SceneObject* shown_object_ = nullptr;
  ScopedConnection scene_connection_;
  // The shown object's name-changed set; its end empties the connection, so letting go of an
  // object that is gone never touches it.
  ScopedConnection name_connection_;
};
