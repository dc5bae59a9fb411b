#pragma once

#include <QObject>

#include <string>

#include "callback_set.h"

class QAction;
class SceneObject;
class SceneWindow;

// One entry of a view's "Scene Camera" menu: an action named after a camera object that makes
// the view look through it, renamed whenever the object is.
//
// The action is a Qt child of the view; the item itself is owned by the view. The item follows
// the object's name changes through a scoped connection until Release or its destruction, which
// may come before or after the object's.
class CameraMenuItem : public QObject {
  Q_OBJECT

 public:
  CameraMenuItem(SceneObject& camera, SceneWindow* window);
  ~CameraMenuItem() override;

  // Stops following the object's name.
  void Release();
  void NameChanged(std::string name);

  QAction* GetAction() const { return action_; }
  SceneObject& GetCamera() const { return camera_; }

 private:
  SceneWindow* window_;
  SceneObject& camera_;
  QAction* action_;
  ScopedConnection name_connection_;
};
