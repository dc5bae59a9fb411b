/*
 * Each entry is a menu action named after a camera object; triggering it makes the view look
 * through that object. The item keeps the action's text equal to the object's name through a
 * scoped connection, which Release cuts early.
 */
#include "scenewindow/camera_menu_item.h"

#include "scene/scene_object.h"
#include "scenewindow/scene_window.h"

#include <QAction>
#include <QString>

CameraMenuItem::CameraMenuItem(SceneObject& camera, SceneWindow* window)
    : window_(window),
      camera_(camera),
      action_(new QAction(QString::fromStdString(camera.GetName()), window)) {
  SceneObject* object = &camera_;
  connect(action_, &QAction::triggered, window_, [this, object] { window_->SetRenderCam(object); });
  name_connection_ = camera_.name_changed_.Connect(this, &CameraMenuItem::NameChanged);
}

CameraMenuItem::~CameraMenuItem() { delete action_; }

void CameraMenuItem::Release() { name_connection_.Disconnect(); }

void CameraMenuItem::NameChanged(std::string name) {
  action_->setText(QString::fromStdString(name));
}
