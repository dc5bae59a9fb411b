#pragma once

#include <QObject>

#include <string>

class QAction;
class SceneObject;
class SceneWindow;

// One entry of a view's "Scene Camera" menu: an action named after a camera object that makes
// the view look through it, renamed whenever the object is.
//
// The action is a Qt child of the view; the item itself is owned by the view. The item follows
// the object's name changes until Detach, which must be called while the object still exists
// (the view detaches before deleting an item of an object that lives on).
class CameraMenuItem : public QObject {
  Q_OBJECT

 public:
  CameraMenuItem(SceneObject& camera, SceneWindow* window);
  ~CameraMenuItem() override;

  // Stops following the object's name.
  void Detach();
  void NameChanged(std::string name);

  QAction* GetAction() const { return action_; }
  SceneObject& GetCamera() const { return camera_; }

 private:
  SceneWindow* window_;
  SceneObject& camera_;
  QAction* action_;
  bool attached_ = true;
};
