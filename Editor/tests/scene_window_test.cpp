#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QWindow>

#include <cstdint>
#include <cstring>
#include <vector>

#include <glm/vec3.hpp>

#include "gizmomanager/gizmo_manager.h"
#include "scene/components/camera.h"
#include "scene_view_fixture.h"

namespace {

// Counts the expose events a window receives while installed on it.
class ExposeCounter : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Expose) ++count;
    return false;
  }
};

uint32_t Bits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float FromBits(uint32_t bits) {
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

using SceneWindowTest = SceneViewTest;

TEST_F(SceneWindowTest, ClickOnProjectedCentreSelectsAndBeginsWithViewSpacePoint) {
  SceneObject* sphere = MakeSphere("Ball", glm::vec3(0.0f));
  view_->SetMouseMode(MouseMode::Translate);
  const QImage image = Paint();
  const QPoint centre = MouseAt(glm::vec3(0.0f));
  const QPoint corner(2, 2);
  // Drawn over the background colour the renderer clears to.
  EXPECT_NE(image.pixelColor(centre), image.pixelColor(corner));

  QSignalSpy selected(view_, &SceneWindow::ObjectSelected);
  QSignalSpy began(view_, &SceneWindow::ObjectTranslationBegin);
  Press(centre);
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.at(0).at(0).value<uint64_t>(), sphere->GetUID());
  ASSERT_EQ(began.count(), 1);
  EXPECT_EQ(began.at(0).at(0).value<const SceneCamera*>(), view_->GetSceneCamera());
  const glm::vec3 point = began.at(0).at(1).value<glm::vec3>();
  EXPECT_LT(point.z, 0.0f);
  // The front of a radius-0.5 sphere 10 units in front of the camera.
  EXPECT_NEAR(point.z, -9.5f, 0.05f);
  EXPECT_NEAR(point.x, 0.0f, 0.05f);
  EXPECT_NEAR(point.y, 0.0f, 0.05f);
  EXPECT_EQ(began.at(0).at(2).value<uint64_t>(), sphere->GetUID());

  Release(centre);
  EXPECT_EQ(selected.count(), 1);  // a hit is no deselection
}

TEST_F(SceneWindowTest, ClickOnBackgroundSelectsNothingAndReleaseDeselects) {
  MakeSphere("Ball", glm::vec3(0.0f));
  view_->SetMouseMode(MouseMode::Translate);
  Paint();
  QSignalSpy selected(view_, &SceneWindow::ObjectSelected);
  QSignalSpy began(view_, &SceneWindow::ObjectTranslationBegin);
  const QPoint background(3, 3);
  EXPECT_EQ(view_->PickPixel(background).a, 0.0f);
  Press(background);
  EXPECT_EQ(selected.count(), 0);
  EXPECT_EQ(began.count(), 0);
  Release(background);
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.at(0).at(0).value<uint64_t>(), 0u);
}

TEST_F(SceneWindowTest, ObjectInTheLowerHalfIsHitOnlyThere) {
  SceneObject* sphere = MakeSphere("Low", glm::vec3(0.0f, -2.5f, 0.0f));
  Paint();
  const QPoint low = MouseAt(glm::vec3(0.0f, -2.5f, 0.0f));
  ASSERT_GT(low.y(), kHeight / 2);
  struct Case {
    const char* what;
    QPoint pos;
    bool hit;
  };
  const Case cases[] = {
      {"projected centre", low, true},
      {"mirrored into the upper half", QPoint(low.x(), kHeight - 1 - low.y()), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QSignalSpy selected(view_, &SceneWindow::ObjectSelected);
    Press(c.pos);
    Release(c.pos);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<uint64_t>(), c.hit ? sphere->GetUID() : 0u);
  }
}

TEST_F(SceneWindowTest, PickRowsRunFromTheBottom) {
  // A sphere filling the bottom-left corner only.
  SceneObject* sphere = scene_->CreateSphere("Corner");
  Transform* transform = sphere->GetTransform();
  transform->scale_.Set(glm::vec3(3.0f));
  Paint();
  const glm::vec3 far_corner = glm::vec3(-4.6f, -3.8f, 0.0f);
  transform->translation_.Set(far_corner);
  Paint();
  const QPoint bottom_left(0, kHeight - 1);
  const QPoint top_left(0, 0);
  EXPECT_EQ(SceneWindow::DecodePickId(view_->PickPixel(bottom_left).a), sphere->GetUID());
  EXPECT_EQ(view_->PickPixel(top_left).a, 0.0f);
  // Outside the image: nothing, never a read past it.
  EXPECT_EQ(view_->PickPixel(QPoint(kWidth, 0)).a, 0.0f);
  EXPECT_EQ(view_->PickPixel(QPoint(-1, kHeight - 1)).a, 0.0f);
  EXPECT_EQ(view_->PickPixel(QPoint(0, kHeight)).a, 0.0f);
}

TEST_F(SceneWindowTest, PickAlphaCarriesTheUidBits) {
  SceneObject* sphere = MakeSphere("Ball", glm::vec3(0.0f));
  Paint();
  const glm::vec4 pick = view_->PickPixel(MouseAt(glm::vec3(0.0f)));
  EXPECT_EQ(Bits(pick.a), static_cast<uint32_t>(sphere->GetUID()) + 0x800001u);

  const uint64_t uids[] = {0u, 5u, 1234567u, 2130706430u};
  for (uint64_t uid : uids) {
    SCOPED_TRACE(uid);
    const float alpha = FromBits(static_cast<uint32_t>(uid) + 0x800001u);
    EXPECT_GT(alpha, 0.0f);
    EXPECT_EQ(SceneWindow::DecodePickId(alpha), uid);
  }
  EXPECT_FLOAT_EQ(FromBits(0x800001u), 1.1754945e-38f);
}

TEST_F(SceneWindowTest, PressesSelectAndBeginOnlyForPlainLeftButton) {
  SceneObject* sphere = MakeSphere("Ball", glm::vec3(0.0f));
  const QPoint centre = MouseAt(glm::vec3(0.0f));
  struct Case {
    const char* what;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    MouseMode mode;
    bool selects;
    bool begins;
  };
  const Case cases[] = {
      {"left, translate", Qt::LeftButton, Qt::NoModifier, MouseMode::Translate, true, true},
      {"left, select", Qt::LeftButton, Qt::NoModifier, MouseMode::Select, true, false},
      {"left with Shift", Qt::LeftButton, Qt::ShiftModifier, MouseMode::Translate, true, true},
      {"left with Alt", Qt::LeftButton, Qt::AltModifier, MouseMode::Translate, false, false},
      {"right", Qt::RightButton, Qt::NoModifier, MouseMode::Translate, false, false},
      {"middle", Qt::MiddleButton, Qt::NoModifier, MouseMode::Translate, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view_->SetMouseMode(c.mode);
    Paint();
    QSignalSpy selected(view_, &SceneWindow::ObjectSelected);
    QSignalSpy began(view_, &SceneWindow::ObjectTranslationBegin);
    QSignalSpy moved(view_, &SceneWindow::ObjectTranslated);
    Press(centre, c.button, c.modifiers);
    Move(centre + QPoint(0, 5), c.button, c.modifiers);
    Release(centre + QPoint(0, 5), c.button, c.modifiers);
    ASSERT_EQ(selected.count(), c.selects ? 1 : 0);
    if (c.selects) {
      EXPECT_EQ(selected.at(0).at(0).value<uint64_t>(), sphere->GetUID());
    }
    EXPECT_EQ(began.count(), c.begins ? 1 : 0);
    // Drags without navigation report in every manipulation mode, never in select mode.
    const bool navigating = c.modifiers.testFlag(Qt::AltModifier) || c.button != Qt::LeftButton;
    EXPECT_EQ(moved.count(), !navigating && c.mode == MouseMode::Translate ? 1 : 0);
  }
}

TEST_F(SceneWindowTest, MoveSignalsCountRowsFromTheBottom) {
  MakeSphere("Ball", glm::vec3(0.0f));
  const QPoint centre = MouseAt(glm::vec3(0.0f));
  struct Case {
    MouseMode mode;
    void (SceneWindow::*signal)(int, int);
  };
  const Case cases[] = {{MouseMode::Translate, &SceneWindow::ObjectTranslated},
                        {MouseMode::Rotate, &SceneWindow::ObjectRotated},
                        {MouseMode::Scale, &SceneWindow::ObjectScaled}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    view_->SetMouseMode(c.mode);
    Paint();
    QSignalSpy moved(view_, c.signal);
    Press(centre);
    const QPoint to(17, 0);  // the top row
    Move(to);
    Release(to);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 17);
    EXPECT_EQ(moved.at(0).at(1).toInt(), kHeight - 1);
  }
}

// Stands for the inspector: echoes every change of a property with a redraw request.
struct RedrawEcho {
  void OnInt(int) {
    ++notices;
    view->update();
  }
  SceneWindow* view = nullptr;
  int notices = 0;
};

TEST_F(SceneWindowTest, RenderCameraKeepsItsSizeAndAnIdleViewPaintsNothing) {
  SceneObject* object = scene_->CreateCamera("Shot");
  object->GetTransform()->translation_.Set(glm::vec3(0.0f, 0.0f, 6.0f));
  auto* camera = object->GetComponent<Camera>(ComponentType::Camera);
  ASSERT_NE(camera, nullptr);
  camera->render_width_.Set(1920);
  camera->render_height_.Set(1080);
  const glm::mat4 projection = camera->projection_;
  SceneObject* sphere = MakeSphere("Ball", glm::vec3(0.0f));

  RedrawEcho echo;
  echo.view = view_;
  camera->render_width_.value_changed_.Add(&echo, &RedrawEcho::OnInt);
  camera->render_height_.value_changed_.Add(&echo, &RedrawEcho::OnInt);

  view_->SetRenderCam(object);
  Paint();
  EXPECT_EQ(camera->render_width_.Get(), 1920);
  EXPECT_EQ(camera->render_height_.Get(), 1080);
  EXPECT_EQ(camera->projection_, projection);
  EXPECT_EQ(echo.notices, 0);
  // Looked at through the render camera: the sphere sits in the middle of the view.
  EXPECT_EQ(SceneWindow::DecodePickId(view_->PickPixel(QPoint(kWidth / 2, kHeight / 2)).a),
            sphere->GetUID());

  // After one requested paint, the view stays quiet.
  QSignalSpy frames(view_, &QOpenGLWidget::frameSwapped);
  view_->update();
  // The requested frame may come late on a loaded machine; wait for it.
  for (int i = 0; i < 500 && frames.count() == 0; ++i) QTest::qWait(10);
  QTest::qWait(50);
  frames.clear();
  ExposeCounter exposes;
  QWindow* window = view_->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  window->installEventFilter(&exposes);
  QTest::qWait(300);
  window->removeEventFilter(&exposes);
  // A repaint loop swaps a frame every few milliseconds. Windows of other tests on the same X
  // server may expose this one meanwhile, and each expose may bring one frame, which is no loop.
  EXPECT_LE(frames.count(), 1 + exposes.count);
  EXPECT_EQ(echo.notices, 0);
}

TEST_F(SceneWindowTest, ViewGivenNoCameraSettlesAfterItsFocusAnimation) {
  view_->SetScene(*scene_, nullptr);
  QSignalSpy frames(view_, &QOpenGLWidget::frameSwapped);
  QTest::qWait(400);  // ten 17 ms focus steps
  EXPECT_GT(frames.count(), 0);
  // A loaded machine may stretch the ten steps; the view must fall quiet
  // within a few seconds and then stay quiet.
  bool quiet = false;
  for (int attempt = 0; attempt < 10 && !quiet; ++attempt) {
    frames.clear();
    QTest::qWait(300);
    quiet = frames.count() <= 1;  // one expose by another test's window is no animation
  }
  EXPECT_TRUE(quiet);
  // Focused on the origin from 3 units away.
  EXPECT_NEAR(NavCamera().GetDistance(glm::vec3(0.0f)), 3.0f, 1e-4f);
}

// A view given a scene already looks at the origin it focuses on: it takes the focus at once and
// paints once, rather than animating ten identical steps.
TEST_F(SceneWindowTest, FocusOnThePointAlreadyInViewTakesNoAnimation) {
  view_->SetScene(*scene_, nullptr);
  EXPECT_NEAR(NavCamera().GetDistance(glm::vec3(0.0f)), 3.0f, 1e-4f);
  // No step is scheduled. (Counting frames can't tell: on a shared display the windows of other
  // tests expose this one as often as ten steps would paint it.)
  for (const QTimer* timer : view_->findChildren<QTimer*>())
    EXPECT_FALSE(timer->isActive()) << "a timer of " << timer->interval() << " ms still runs";

  // A focus elsewhere still moves there step by step.
  view_->SetFocus(glm::vec3(10.0f, 0.0f, 0.0f));
  EXPECT_NEAR(NavCamera().GetDistance(glm::vec3(0.0f)), 3.0f, 1e-4f) << "no step taken yet";
  // A loaded machine may stretch the ten steps.
  for (int attempt = 0; attempt < 100 && NavCamera().pivot_.translation_.Get().x < 9.999f;
       ++attempt)
    QTest::qWait(20);
  EXPECT_NEAR(NavCamera().GetDistance(glm::vec3(10.0f, 0.0f, 0.0f)), 3.0f, 1e-3f);
}

TEST_F(SceneWindowTest, PressBeforeTheFirstPaintFindsNothing) {
  SceneObject* sphere = MakeSphere("Ball", glm::vec3(0.0f));
  QWidget container;
  auto* layout = new QVBoxLayout(&container);
  auto* fresh = new SceneWindow(*layout, &container);
  layout->addWidget(fresh);
  fresh->setFixedSize(kWidth, kHeight);
  SceneCamera camera;
  camera.eye_.translation_.Set(glm::vec3(0.0f, 0.0f, 10.0f));
  fresh->SetScene(*scene_, &camera);
  fresh->SetMouseMode(MouseMode::Translate);
  // Not shown yet, so never painted.

  QSignalSpy selected(fresh, &SceneWindow::ObjectSelected);
  QSignalSpy began(fresh, &SceneWindow::ObjectTranslationBegin);
  const QPoint centre(kWidth / 2, kHeight / 2);
  EXPECT_EQ(fresh->PickPixel(centre), glm::vec4(0.0f));
  QMouseEvent press(QEvent::MouseButtonPress, centre, fresh->mapToGlobal(centre),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(fresh, &press);
  EXPECT_EQ(began.count(), 0);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, fresh->mapToGlobal(centre),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(fresh, &release);
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.at(0).at(0).value<uint64_t>(), 0u);

  // Once painted, the same press finds the sphere.
  container.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
  fresh->grabFramebuffer();
  QCoreApplication::sendEvent(fresh, &press);
  ASSERT_EQ(selected.count(), 2);
  EXPECT_EQ(selected.at(1).at(0).value<uint64_t>(), sphere->GetUID());
}

// The picking image in main memory is the view's own size, made by its first read-back, and it
// is made anew only when the view grows.
TEST_F(SceneWindowTest, PickingImageIsMadeAtTheViewsSizeByTheFirstPaint) {
  SceneObject* sphere = MakeSphere("Ball", glm::vec3(0.0f));
  EXPECT_EQ(view_->GetPickBufferCapacity(), 0);
  Paint();
  EXPECT_EQ(view_->GetPickBufferCapacity(), 4 * kWidth * kHeight);

  const struct {
    int w, h, capacity;
  } sizes[] = {
      {kWidth + 40, kHeight + 30, 4 * (kWidth + 40) * (kHeight + 30)},  // grows with the view
      {kWidth, kHeight, 4 * (kWidth + 40) * (kHeight + 30)},            // kept when it shrinks
      {kWidth + 80, kHeight + 40, 4 * (kWidth + 80) * (kHeight + 40)},  // larger than before
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.w);
    view_->setFixedSize(size.w, size.h);
    container_->resize(size.w, size.h);
    QCoreApplication::processEvents();
    Paint();
    EXPECT_EQ(view_->GetPickBufferCapacity(), size.capacity);
    EXPECT_EQ(SceneWindow::DecodePickId(view_->PickPixel(QPoint(size.w / 2, size.h / 2)).a),
              sphere->GetUID());
    EXPECT_EQ(view_->PickPixel(QPoint(size.w - 1, 0)).a, 0.0f);
  }
}

TEST_F(SceneWindowTest, ViewLargerThanTheDesktopReadsBackWithinItsBuffer) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect desktop = screen->availableGeometry();
  SceneObject* sphere = MakeSphere("Ball", glm::vec3(0.0f));
  const int w = desktop.width() + 64;
  const int h = desktop.height() + 48;
  view_->setFixedSize(w, h);
  container_->resize(w, h);
  QCoreApplication::processEvents();
  Paint();
  ASSERT_EQ(view_->width(), w);
  ASSERT_EQ(view_->height(), h);
  EXPECT_GE(view_->GetPickBufferCapacity(), 4 * w * h);
  EXPECT_EQ(SceneWindow::DecodePickId(view_->PickPixel(QPoint(w / 2, h / 2)).a),
            sphere->GetUID());
  EXPECT_EQ(view_->PickPixel(QPoint(w - 1, 0)).a, 0.0f);
  EXPECT_EQ(view_->PickPixel(QPoint(w - 1, h - 1)).a, 0.0f);
}

TEST_F(SceneWindowTest, SelectedObjectIsOutlinedOnlyWhenAsked) {
  SceneObject* sphere = MakeSphere("Ball", glm::vec3(0.0f));
  const QImage plain = Paint();
  Select(sphere);
  const QImage outlined = Paint();
  EXPECT_NE(plain, outlined);
  view_->ShowSelected(false);
  EXPECT_EQ(Paint(), plain);
}

}  // namespace

namespace {

TEST_F(SceneWindowTest, WheelZoomsAndRightDragPansOnlyWithoutARenderCamera) {
  const float eye = NavCamera().eye_.translation_.Get().z;
  QWheelEvent wheel(QPointF(10, 10), QPointF(view_->mapToGlobal(QPoint(10, 10))), QPoint(0, 0),
                    QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view_, &wheel);
  EXPECT_NEAR(NavCamera().eye_.translation_.Get().z, eye - 0.12f, 1e-5f);

  // A right drag on the background pans the pivot (perspective: by the mouse travel).
  Paint();
  const glm::vec3 pivot = NavCamera().pivot_.translation_.Get();
  Press(QPoint(5, 5), Qt::RightButton);
  Move(QPoint(25, 5), Qt::RightButton);
  Release(QPoint(25, 5), Qt::RightButton);
  EXPECT_NEAR(NavCamera().pivot_.translation_.Get().x, pivot.x - 0.2f, 1e-5f);

  // Looking through a render camera, gestures leave the navigation camera alone.
  view_->SetRenderCam(scene_->CreateCamera("Shot"));
  const glm::vec3 before = NavCamera().eye_.translation_.Get();
  QCoreApplication::sendEvent(view_, &wheel);
  EXPECT_EQ(NavCamera().eye_.translation_.Get(), before);
}

}  // namespace
