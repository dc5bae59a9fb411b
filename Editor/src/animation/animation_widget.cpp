/*
 * Runs the animation panel: it builds its form, actions and toolbar, wires the controls, and then
 * follows one scene and one shown object at a time. SetScene drops curves no property of the new
 * scene holds, and ShowSceneObject rebuilds the property tree whose selection fills
 * active_curves_, the curves the toolbar commands, keyframing and rectangle selection act on.
 * Playback, the seek bar and the start and end buttons all move the plot's cursor; the plot
 * answers with FrameChanged, and OnFrameChanged syncs elapsed_, the seek bar and the frame counter
 * and emits AnimationUpdate. fps_ and length_ feed the seek bar range, the frame arithmetic and
 * the loop check, and are only changed through SetFPS and SetAnimationLength.
 */
#include "animation/animation_widget.h"

#include <QSignalBlocker>

#include "animation/control_point.h"
#include "animation/curve.h"
#include "animation/curves_plot.h"
#include "animation/q_animatable_widget_item.h"
#include "animation/ui_animation_widget.h"
#include "curve_sampler.h"
#include "properties/animatable.h"
#include "properties/group_property.h"
#include "properties/property.h"
#include "scene/components/component.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "widgets/menu_tool_button.h"
#include "widgets/whole_number_dialog.h"

#include <qcustomplot.h>

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace {

// The dialog windows of the length and FPS commands: title bar, system menu and close button.
constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The property as an animatable that the scene's update evaluates, or null.
Animatable* AnimatedPart(Property* property) {
  // Only an Animatable whose animate_ flag is set counts; any other property, or an Animatable
  // with the flag cleared, gives null and so gets no row in the tree.
  auto* animatable = dynamic_cast<Animatable*>(property);
  return animatable != nullptr && animatable->animate_ ? animatable : nullptr;
}

// Every curve held by an animatable property of the scene's objects (those of groups included).
// The tree is walked on an explicit stack: a scene may be nested as deep as its reader allows.
std::unordered_set<const CurveSampler*> SceneCurves(const Scene& scene) {
  std::unordered_set<const CurveSampler*> curves;
  const auto note = [&curves](Property* property) {
    if (property == nullptr) return;
    // Every Animatable's curve is kept whether or not animate_ is set, so a curve survives a scene
    // hand-over while its property's animation is switched off.
    if (Animatable* animatable = property->AsAnimatable()) {
      if (animatable->curve_ != nullptr) curves.insert(animatable->curve_);
    } else if (GroupProperty* group = property->AsGroup()) {
      // Looks into a group's direct children only, the same depth ShowSceneObject builds rows for.
      for (Property* child : group->GetProperties()) {
        if (child == nullptr) continue;
        if (Animatable* animatable = child->AsAnimatable()) {
          if (animatable->curve_ != nullptr) curves.insert(animatable->curve_);
        }
      }
    }
  };
  // Depth-first from the root; visiting order does not matter since only set membership is
  // returned.
  std::vector<const SceneObject*> pending{scene.GetSceneRoot()};
  while (!pending.empty()) {
    const SceneObject* object = pending.back();
    pending.pop_back();
    for (Component* component : object->GetComponents()) {
      if (component == nullptr) continue;
      for (Property* property : component->GetProperties()) note(property);
    }
    for (const SceneObject* child : object->Children()) pending.push_back(child);
  }
  return curves;
}

}  // namespace

AnimationWidget::AnimationWidget(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui_AnimationWidget>()), clock_(&Clock::now) {
  ui_->setupUi(this);
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(17);
  // clock_ already holds the steady clock here, so the first tick reference is valid before any
  // SetClock.
  previous_tick_ = clock_();

  // Actions first: CreateToolbar places curve_type_button_ and the actions made here, which would
  // still be null otherwise.
  CreateActions();
  CreateToolbar();
  ConnectControls();

  // Through the setters rather than the field defaults, so the plot, the seek bar range and
  // FPSChanged and AnilengthChanged listeners all get the initial 30 FPS and 20 seconds.
  SetFPS(30);
  SetAnimationLength(20);
}

// The plot (and with it every curve) goes with the form's widgets; the rows only point into
// components and are never dereferenced on their way out.
AnimationWidget::~AnimationWidget() {
  // Stopping the timer and cutting the tree's and plot's signals keeps them from calling into this
  // panel while the form's child widgets are torn down after this body.
  timer_.stop();
  QObject::disconnect(ui_->properties_view, nullptr, this, nullptr);
  QObject::disconnect(ui_->curves_plot, nullptr, this, nullptr);
}

void AnimationWidget::CreateActions() {
  auto* curve_type_menu = new QMenu(tr("Curve Type"), this);
  const char* const names[] = {"Linear", "Bezier Spline", "B-Spline", "Catmull-Rom Spline"};
  // The loop index doubles as the CurveType value, so names must stay in CurveType order, the same
  // order curve_type_actions_ is indexed by.
  for (int type = 0; type < 4; ++type) {
    QAction* action = curve_type_menu->addAction(tr(names[type]));
    curve_type_actions_[type] = action;
    connect(action, &QAction::triggered, this, [this, type] {
      // Applies to every active curve, so a selection spanning several rows changes all shown
      // curves at once.
      for (Curve* curve : active_curves_) curve->SetCurveType(static_cast<CurveType>(type));
    });
  }
  curve_type_button_ = new MenuToolButton(this);
  curve_type_button_->setMenu(curve_type_menu);
  // Shows the Linear face until SelectProperty shows the selected curve's own type.
  curve_type_button_->setDefaultAction(curve_type_actions_[0]);

  wrap_action_ = new QAction(tr("Wrap Curve"), this);
  wrap_action_->setCheckable(true);
  connect(wrap_action_, &QAction::triggered, this, [this](bool checked) {
    for (Curve* curve : active_curves_) curve->SetWrap(checked);
  });

  loop_action_ = new QAction(tr("Loop"), this);
  loop_action_->setCheckable(true);
  connect(loop_action_, &QAction::triggered, this, [this](bool checked) { loop_ = checked; });

  keyframe_action_ = new QAction(tr("Keyframe"), this);
  keyframe_action_->setShortcut(QKeySequence(Qt::Key_K));
  // These three shortcuts fire only while focus is in this panel or one of its children.
  keyframe_action_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(keyframe_action_, &QAction::triggered, this,
          [this] { AddKeyframe(ui_->curves_plot->GetCursor(), GetSelectedItem()); });

  remove_keyframe_action_ = new QAction(tr("Remove Keyframe"), this);
  remove_keyframe_action_->setShortcut(QKeySequence(Qt::Key_Delete));
  remove_keyframe_action_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(remove_keyframe_action_, &QAction::triggered, ui_->curves_plot,
          &CurvesPlot::DeleteControlPoints);

  rescale_action_ = new QAction(tr("Rescale"), this);
  rescale_action_->setShortcut(QKeySequence(Qt::Key_F));
  rescale_action_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(rescale_action_, &QAction::triggered, ui_->curves_plot, &CurvesPlot::Rescale);

  set_length_action_ = new QAction(tr("Set Length"), this);
  connect(set_length_action_, &QAction::triggered, this, &AnimationWidget::OnSetAnimationLength);
  set_fps_action_ = new QAction(tr("Set FPS"), this);
  connect(set_fps_action_, &QAction::triggered, this, &AnimationWidget::OnSetFPS);

  // A shortcut needs its action on a widget; Delete and F sit on no toolbar, so the panel itself
  // carries all three.
  addAction(keyframe_action_);
  addAction(remove_keyframe_action_);
  addAction(rescale_action_);
}

void AnimationWidget::CreateToolbar() {
  auto* toolbar = new QToolBar(this);
  toolbar->setStyleSheet(QStringLiteral("QToolBar{spacing:5px;}"));
  toolbar->addWidget(curve_type_button_);
  toolbar->addAction(wrap_action_);
  toolbar->addAction(loop_action_);
  toolbar->addAction(keyframe_action_);
  toolbar->addAction(set_length_action_);
  toolbar->addAction(set_fps_action_);

  // The form's top-level layout is expected to be vertical; the toolbar goes in at index 0, above
  // everything the form placed.
  auto* vbox_layout = qobject_cast<QVBoxLayout*>(layout());
  assert(vbox_layout);
  vbox_layout->insertWidget(0, toolbar);

  // Sized by the toolbar's style now; a later font or style is met by the event filter.
  FitCurveTypeButton();
  curve_type_button_->installEventFilter(this);
}

void AnimationWidget::FitCurveTypeButton() {
  // The button is as wide as its widest face, so that choosing a curve type moves none of the
  // commands beside it. Each face is measured in turn; the face shown and the button's own
  // actions are put back.
  QAction* const shown = curve_type_button_->defaultAction();
  const QList<QAction*> own = curve_type_button_->actions();
  curve_type_button_->setMinimumWidth(0);
  int widest = 0;
  for (QAction* action : curve_type_actions_) {
    // setDefaultAction also adds the action to the button, which is why the loop below removes it
    // again.
    curve_type_button_->setDefaultAction(action);
    widest = std::max(widest, curve_type_button_->sizeHint().width());
  }
  curve_type_button_->setDefaultAction(shown);
  for (QAction* action : curve_type_actions_) {
    // Only actions the button did not own before measuring are removed, so its action list ends as
    // it started.
    if (!own.contains(action)) curve_type_button_->removeAction(action);
  }
  curve_type_button_->setMinimumWidth(widest);
}

bool AnimationWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == curve_type_button_ &&
      (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
    FitCurveTypeButton();
  }
  // Never consumes the event: the button still handles its own font or style change.
  return QWidget::eventFilter(watched, event);
}

void AnimationWidget::ConnectControls() {
  CurvesPlot* plot = ui_->curves_plot;
  connect(plot->selectionRect(), &QCPSelectionRect::accepted, this,
          &AnimationWidget::OnRectangleSelect);
  connect(ui_->properties_view, &QTreeWidget::itemSelectionChanged, this,
          &AnimationWidget::OnItemSelectionChanged);
  connect(&timer_, &QTimer::timeout, this, &AnimationWidget::UpdateAnimation);
  connect(ui_->play_button, &QPushButton::clicked, this, &AnimationWidget::OnPlayClicked);
  connect(ui_->start_button, &QPushButton::clicked, this, [this] {
    ui_->curves_plot->MoveCursor(0.0f, true);
    // AnimationReset follows the cursor move, so listeners see the reset after the FrameChanged
    // update for time 0.
    emit AnimationReset();
  });
  connect(ui_->end_button, &QPushButton::clicked, this,
          [this] { ui_->curves_plot->MoveCursor(static_cast<float>(length_), true); });
  connect(ui_->seekbar, &QSlider::valueChanged, this, [this](int value) {
    // The bar counts frames: value 45 at 30 FPS moves the cursor to 1.5 seconds.
    ui_->curves_plot->MoveCursor(static_cast<float>(value) / static_cast<float>(fps_), true);
  });
  connect(plot, &CurvesPlot::FrameChanged, this, &AnimationWidget::OnFrameChanged);
  connect(plot, &CurvesPlot::KeyframesChanged, this,
          [this] { emit KeyframesChanged(GetCursorTime()); });
}

void AnimationWidget::SetScene(Scene& scene) {
  // Released first, so the tree rows and active_curves_ are gone before DestroyCurvesExcept can
  // destroy the curves they point to.
  ReleaseScene();
  ui_->curves_plot->DestroyCurvesExcept(SceneCurves(scene));
  // Held in a ScopedConnection, so ReleaseScene or the panel's end disconnects it.
  scene_connection_ = scene.object_deleted_.Connect(this, &AnimationWidget::OnObjectDeleted);
  // A scene starts at time 0: the cursor goes back without announcing a time, since this is no
  // playback step (and a length shorter than the old cursor cannot move it either); the main
  // window shows the scene's values there once the hand-over is done.
  {
    const QSignalBlocker blocker(ui_->curves_plot);
    ui_->curves_plot->MoveCursor(0.0f, true);
  }
  // Set by hand because the blocked plot sent no FrameChanged to OnFrameChanged, which would
  // otherwise have reset it.
  elapsed_ = 0.0f;
  // Shows frame 0 on the bar and the counter, again with the bar's own signals blocked.
  UpdateSeekbar();
}

void AnimationWidget::ReleaseScene() {
  scene_connection_.Disconnect();
  // The shown object may be gone already: it is let go without a look.
  shown_object_ = nullptr;
  // With shown_object_ already null, this only clears the tree, the active curves and the header.
  ShowSceneObject(nullptr);
}

void AnimationWidget::OnObjectDeleted(SceneObject& object) {
  // An address comparison only; the object is not read.
  if (&object == shown_object_) ShowSceneObject(nullptr);
}

void AnimationWidget::OnShownObjectRenamed(std::string name) {
  ui_->properties_view->setHeaderLabels({QString::fromStdString(name)});
}

void AnimationWidget::ShowSceneObject(SceneObject* object) {
  QTreeWidget* tree = ui_->properties_view;
  tree->clear();
  // Clearing a selection hides its curves; without one the set is already empty.
  ClearActiveCurves();
  shown_object_ = object;
  // The old object's name connection goes before the new one is made; for null no new one follows.
  name_connection_.Disconnect();
  if (object == nullptr) {
    tree->setHeaderLabels({QString()});
    return;
  }
  name_connection_ = object->name_changed_.Connect(this, &AnimationWidget::OnShownObjectRenamed);
  // The header shows the current name now; the connection reports only later renames.
  OnShownObjectRenamed(object->GetName());

  for (Component* component : object->GetComponents()) {
    const std::vector<Property*> properties = component->GetProperties();
    if (properties.empty()) continue;
    // Held in a unique_ptr until at least one animated child is found; a row dropped by the
    // continue below is freed with all its children.
    auto row = std::make_unique<QAnimatableWidgetItem>(
        Component::TypeToString(component->GetType()), nullptr);
    int counted = 0;
    for (Property* property : properties) {
      // Hidden properties get no row, even when animated.
      if (property == nullptr || property->IsHidden()) continue;
      if (Animatable* animatable = AnimatedPart(property)) {
        row->addChild(new QAnimatableWidgetItem(property->GetName(), animatable));
        ++counted;
      } else if (auto* group = dynamic_cast<GroupProperty*>(property)) {
        auto* group_row = new QAnimatableWidgetItem(group->GetName(), nullptr);
        row->addChild(group_row);
        for (Property* child : group->GetProperties()) {
          if (child == nullptr || child->IsHidden()) continue;
          if (Animatable* animatable = AnimatedPart(child)) {
            group_row->addChild(new QAnimatableWidgetItem(child->GetName(), animatable));
            ++counted;
          }
        }
      }
    }
    if (counted == 0) continue;
    QAnimatableWidgetItem* added = row.release();
    tree->addTopLevelItem(added);
    // Expanded only after adding, since an item outside a tree has no view to expand in.
    added->setExpanded(true);
  }
}

void AnimationWidget::SetFPS(unsigned int fps) {
  // Kept at least 1 because the seek bar handler, GetCursorTime and OnFrameChanged all divide by
  // fps_.
  if (fps == 0) fps = 1;
  fps_ = fps;
  // The plot gets the new rate before UpdateSeekbar reads its cursor.
  ui_->curves_plot->SetFPS(fps);
  UpdateSeekbar();
  emit FPSChanged(fps);
}

void AnimationWidget::SetAnimationLength(unsigned int length) {
  if (length == 0) length = 1;
  length_ = length;
  // The plot passes the length on to its curves, which drop keys beyond it.
  ui_->curves_plot->SetAnimationLength(length);
  UpdateSeekbar();
  emit AnilengthChanged(length);
}

void AnimationWidget::UpdateSeekbar() {
  // Blocked, so that a value the new range cuts does not come back as a seek: the plot has put
  // the cursor in range already. The bar and the counter then show the cursor's frame at the
  // current rate.
  const bool blocked = ui_->seekbar->blockSignals(true);
  // Computed in 64 bits and capped at INT_MAX for the slider; length 20 at 30 FPS gives the range
  // 0 to 600.
  const uint64_t frames = static_cast<uint64_t>(length_) * fps_;
  ui_->seekbar->setRange(0, static_cast<int>(std::min<uint64_t>(frames, INT_MAX)));
  // The cursor's nearest frame: 1.52 seconds at 30 FPS is 45.6, shown as frame 46.
  const double frame = std::round(static_cast<double>(fps_) * ui_->curves_plot->GetCursor());
  const int shown = static_cast<int>(std::min<double>(frame, INT_MAX));
  ui_->seekbar->setValue(shown);
  ui_->frame_display->setValue(shown);
  ui_->seekbar->blockSignals(blocked);
}

float AnimationWidget::GetCursorTime() const {
  // As the plot numbers the cursor's frame in FrameChanged.
  const auto frame = static_cast<unsigned int>(std::round(fps_ * ui_->curves_plot->GetCursor()));
  return static_cast<float>(frame) / static_cast<float>(fps_);
}

CurveSamplerFactory& AnimationWidget::GetCurveFactory() { return *ui_->curves_plot; }

CurvesPlot* AnimationWidget::GetCurvesPlot() const { return ui_->curves_plot; }

QTreeWidget* AnimationWidget::GetPropertiesView() const { return ui_->properties_view; }

void AnimationWidget::SetClock(std::function<Clock::time_point()> clock) {
  // An empty function brings back the steady clock, so clock_ is never empty when a tick calls it.
  clock_ = clock ? std::move(clock) : std::function<Clock::time_point()>(&Clock::now);
}

void AnimationWidget::PlayAnimation() {
  if (IsPlaying()) return;
  // setChecked emits no clicked, so OnPlayClicked does not run and playback is started here
  // directly.
  ui_->play_button->setChecked(true);
  StartPlayback();
}

void AnimationWidget::PauseAnimation() {
  if (!IsPlaying()) return;
  // StopPlayback also releases the play button.
  StopPlayback();
}

void AnimationWidget::SeekAnimation(float t) { ui_->curves_plot->MoveCursor(t, true); }

void AnimationWidget::SetActiveProperty(Property* /*property*/) {}

void AnimationWidget::OnPlayClicked(bool checked) {
  if (checked) {
    StartPlayback();
  } else {
    StopPlayback();
  }
}

void AnimationWidget::StartPlayback() {
  // Resetting the tick reference keeps the time spent paused out of the first tick.
  previous_tick_ = clock_();
  timer_.start(17);
  emit AnimationStart();
}

void AnimationWidget::StopPlayback() {
  timer_.stop();
  emit AnimationStop();
  // setChecked emits no clicked, so this does not come back through OnPlayClicked.
  ui_->play_button->setChecked(false);
}

void AnimationWidget::UpdateAnimation() {
  const Clock::time_point now = clock_();
  const auto nanoseconds =
      std::chrono::duration_cast<std::chrono::nanoseconds>(now - previous_tick_).count();
  // elapsed_ is in milliseconds: a tick 17,000,000 ns after the previous one moves 1000 ms to 1017
  // ms, so t is 1.017 seconds.
  elapsed_ += static_cast<double>(nanoseconds) / 1000000.0;
  previous_tick_ = now;
  const double t = elapsed_ / 1000.0;

  // At or past the length: with loop set the cursor restarts at 0 (OnFrameChanged then resets
  // elapsed_), otherwise playback stops where this tick found it.
  if (t >= static_cast<double>(length_)) {
    if (loop_) {
      ui_->curves_plot->MoveCursor(0.0f, true);
      emit AnimationReset();
    } else {
      StopPlayback();
    }
    return;
  }
  // The plot answers with FrameChanged, whose handler sets elapsed_ from the time it reports.
  ui_->curves_plot->MoveCursor(static_cast<float>(t), true);
}

void AnimationWidget::OnFrameChanged(float t, unsigned int frame) {
  const bool blocked = ui_->seekbar->blockSignals(true);
  // elapsed_ follows every cursor move, so playback resumes from a seek, a reset or a loop rather
  // than from its own last tick.
  elapsed_ = t * 1000.0f;
  const int shown = static_cast<int>(std::min<unsigned int>(frame, INT_MAX));
  ui_->seekbar->setValue(shown);
  ui_->frame_display->setValue(shown);
  // The announced time is the whole frame's: frame 46 at 30 FPS announces about 1.533 seconds, the
  // same value GetCursorTime returns.
  emit AnimationUpdate(static_cast<float>(frame) / static_cast<float>(fps_));
  ui_->seekbar->blockSignals(blocked);
}

QAnimatableWidgetItem* AnimationWidget::GetSelectedItem() const {
  const QList<QTreeWidgetItem*> selected = ui_->properties_view->selectedItems();
  // Only the first selected item counts; an item that is no QAnimatableWidgetItem gives null.
  return selected.isEmpty() ? nullptr : dynamic_cast<QAnimatableWidgetItem*>(selected.first());
}

void AnimationWidget::ClearActiveCurves() {
  // Hidden before being forgotten, so no curve stays drawn without being active.
  for (Curve* curve : active_curves_) curve->SetVisible(false);
  active_curves_.clear();
}

void AnimationWidget::OnItemSelectionChanged() {
  ClearActiveCurves();
  SelectProperty(GetSelectedItem());
  // Refits the axes to the curves just shown.
  ui_->curves_plot->Rescale();
}

void AnimationWidget::SelectProperty(QAnimatableWidgetItem* item) {
  if (item == nullptr) return;
  Animatable* animatable = item->GetAnimatable();
  // A component or group row has no animatable of its own; selecting it selects every property row
  // beneath it.
  if (animatable == nullptr) {
    for (int i = 0; i < item->childCount(); ++i) {
      auto* child = dynamic_cast<QAnimatableWidgetItem*>(item->child(i));
      assert(child != nullptr);
      SelectProperty(child);
    }
    return;
  }

  // A null curve_, or one that is no Curve, gets a new Curve from the plot below.
  auto* curve = dynamic_cast<Curve*>(animatable->curve_);
  if (curve == nullptr) {
    // The property's first selection gives it its curve, which the plot keeps.
    curve = static_cast<Curve*>(ui_->curves_plot->CreateCurveSampler());
    curve->SetVisible(true);
    animatable->curve_ = curve;
  }
  // A set, so a property reached twice through nested selection is held once.
  active_curves_.insert(curve);
  curve->SetVisible(true);
  const int type = static_cast<int>(curve->GetCurveType());
  // Checked against the array before indexing, so an out-of-range type leaves the face unchanged.
  if (type >= 0 && type < static_cast<int>(curve_type_actions_.size())) {
    curve_type_button_->setDefaultAction(curve_type_actions_[type]);
  }
  // setChecked emits no triggered, so this curve's wrap state is shown without being pushed onto
  // the other active curves.
  wrap_action_->setChecked(curve->GetWrap());
}

void AnimationWidget::AddKeyframe(double t, QAnimatableWidgetItem* item) {
  if (item == nullptr) return;
  Animatable* animatable = item->GetAnimatable();
  // Group and component rows key every property beneath them at the same time t.
  if (animatable == nullptr) {
    for (int i = 0; i < item->childCount(); ++i) {
      auto* child = dynamic_cast<QAnimatableWidgetItem*>(item->child(i));
      assert(child != nullptr);
      AddKeyframe(t, child);
    }
    return;
  }
  auto* curve = dynamic_cast<Curve*>(animatable->curve_);
  // SelectProperty gave the selected row's property a Curve, so one is expected here.
  assert(curve != nullptr);
  // A key already at this frame refuses the new one; that is the wanted result.
  curve->AddControlPoint(static_cast<float>(t), static_cast<float>(animatable->GetValue()));
}

void AnimationWidget::OnRectangleSelect(const QRect& rect, QMouseEvent* /*event*/) {
  CurvesPlot* plot = ui_->curves_plot;
  const double t0 = plot->xAxis->pixelToCoord(rect.left());
  // QRect's right() is left + width - 1, so +1 takes in the whole last pixel column; the same
  // holds for bottom().
  const double t1 = plot->xAxis->pixelToCoord(rect.right() + 1);
  const double v0 = plot->yAxis->pixelToCoord(rect.top());
  const double v1 = plot->yAxis->pixelToCoord(rect.bottom() + 1);
  // The y axis grows upward, so the top pixel gives the larger value; area's y is that top value,
  // which Curve::GetControlPoints reads as the upper bound.
  const QRectF area(std::min(t0, t1), std::max(v0, v1), std::fabs(t1 - t0), std::fabs(v1 - v0));

  // A new rectangle replaces the previous selection instead of adding to it.
  plot->deselectAll();
  for (Curve* curve : active_curves_) {
    // Only visible keys of the active curves can be picked.
    for (ControlPoint* point : curve->GetControlPoints(area)) point->setSelected(true);
  }
  plot->Replot();
}

void AnimationWidget::OnSetAnimationLength() {
  bool accepted = false;
  // The dialog allows 1 to 60, so the setters never see 0 here; the current value is capped at
  // INT_MAX to fit the int field.
  const int length = WholeNumberDialog::GetNumber(
      this, tr("Animation Length"), tr("Length of Animation in Seconds"),
      static_cast<int>(std::min<unsigned int>(length_, INT_MAX)), 1, 60, &accepted,
      kDialogFlags);
  // A cancelled dialog changes nothing.
  if (accepted) SetAnimationLength(static_cast<unsigned int>(length));
}

void AnimationWidget::OnSetFPS() {
  bool accepted = false;
  const int fps = WholeNumberDialog::GetNumber(
      this, tr("FPS"), tr("Animation Frames Per Second"),
      static_cast<int>(std::min<unsigned int>(fps_, INT_MAX)), 1, 60, &accepted, kDialogFlags);
  // Same as the length command: only an accepted value reaches SetFPS.
  if (accepted) SetFPS(static_cast<unsigned int>(fps));
}
