#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMetaType>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <memory>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "opengl/glsl_shader_factory.h"
#include "project_to_screen.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_camera.h"
#include "scene/scene_object.h"
#include "scenewindow/scene_window.h"

Q_DECLARE_METATYPE(glm::vec3)
Q_DECLARE_METATYPE(const SceneCamera*)

// A real viewport of kWidth x kHeight in a shown container, with a scene made while the view's
// context is current and a perspective camera 10 units up the z axis looking down -z at the
// origin. Paint() renders synchronously (and refreshes the picking image).
class SceneViewTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 200;

  void SetUp() override {
    qRegisterMetaType<uint64_t>("uint64_t");
    qRegisterMetaType<glm::vec3>("glm::vec3");
    qRegisterMetaType<const SceneCamera*>("const SceneCamera*");
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    container_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(container_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new SceneWindow(*layout, container_.get());
    layout->addWidget(view_);
    view_->setFixedSize(kWidth, kHeight);
    container_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(container_.get()));
    view_->grabFramebuffer();  // initialises the context without a scene
    view_->makeCurrent();
    scene_ = std::make_unique<Scene>("Test Scene", factory_);

    SceneCamera camera;
    camera.eye_.translation_.Set(glm::vec3(0.0f, 0.0f, 10.0f));
    view_->SetScene(*scene_, &camera);
  }

  void TearDown() override {
    if (view_ != nullptr) view_->makeCurrent();
    scene_.reset();
    container_.reset();
  }

  QImage Paint() { return view_->grabFramebuffer(); }

  SceneCamera& NavCamera() { return *view_->GetSceneCamera(); }

  glm::vec3 ViewPoint(glm::vec3 world) {
    return glm::vec3(glm::inverse(NavCamera().GetTransform()) * glm::vec4(world, 1.0f));
  }

  // The pixel of a world point, counted from the bottom-left pixel.
  QPoint BottomLeftPixel(glm::vec3 world) {
    const glm::vec2 s = ProjectToScreen(NavCamera(), ViewPoint(world));
    return QPoint(static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y)));
  }

  // The mouse position (from the top-left) over a world point.
  QPoint MouseAt(glm::vec3 world) {
    const QPoint p = BottomLeftPixel(world);
    return QPoint(p.x(), kHeight - 1 - p.y());
  }

  void Press(QPoint pos, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(QEvent::MouseButtonPress, pos, view_->mapToGlobal(pos), button, button,
                      modifiers);
    QCoreApplication::sendEvent(view_, &event);
  }

  void Move(QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(QEvent::MouseMove, pos, view_->mapToGlobal(pos), Qt::NoButton, buttons,
                      modifiers);
    QCoreApplication::sendEvent(view_, &event);
  }

  void Release(QPoint pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(QEvent::MouseButtonRelease, pos, view_->mapToGlobal(pos), button,
                      Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(view_, &event);
  }

  // A sphere of radius 0.5 at a world position.
  SceneObject* MakeSphere(const char* name, glm::vec3 position) {
    SceneObject* sphere = scene_->CreateSphere(name);
    sphere->GetTransform()->translation_.Set(position);
    return sphere;
  }

  // Selects the object the way the hierarchy's echo does.
  void Select(SceneObject* object) { view_->OnObjectSelected(object->GetUID()); }

  GLSLShaderFactory factory_;
  std::unique_ptr<QWidget> container_;
  SceneWindow* view_ = nullptr;  // owned by container_
  std::unique_ptr<Scene> scene_;
};
