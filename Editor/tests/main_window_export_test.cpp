// The exported frames against the views, through the real window: what a view shows through the
// render camera, a frame shows too.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QPoint>
#include <QSurface>
#include <QTest>

#include <glm/vec3.hpp>

#include "animation/animation_widget.h"
#include "main_window_fixture.h"
#include "mainwindow/main_window.h"
#include "properties/group_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/texture.h"
#include "scene/components/camera.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scenewindow/scene_window.h"

namespace {

class MainWindowExport : public MainWindowShownTest {};

// A material whose texture input names no texture: the views show the missing-texture pattern
// (magenta and black texels), and so must the frames.
TEST_F(MainWindowExport, AMissingTextureLooksInTheFrameAsInTheView) {
  Scene& scene = *window_->GetScene();
  AssetManager& assets = scene.GetAssetManager();
  Material* textured = assets.GetMaterial("Textured Material");
  ASSERT_NE(textured, nullptr);
  SetChildValue(textured->GetInputs(), "DiffuseMap", static_cast<Texture*>(nullptr));
  for (SceneObject* child : scene.GetSceneRoot()->GetChildren()) {
    if (child->GetName() == "Sphere") {
      scene.DeleteSceneObject(child->GetUID());
      break;
    }
  }
  // A plane filling the camera's view with one of the pattern's magenta texels.
  SceneObject* plane = scene.CreatePlane("Screen");
  plane->GetTransform()->translation_.Set(glm::vec3(-5, 5, 1));
  plane->GetTransform()->scale_.Set(glm::vec3(20, 20, 1));
  plane->GetComponent<MeshRenderer>(ComponentType::MeshRenderer)->material_.Set(textured);
  SceneObject* camera = scene.CreateCamera("Shot");
  camera->GetTransform()->translation_.Set(glm::vec3(0, 0, 5));
  auto* lens = camera->GetComponent<Camera>(ComponentType::Camera);
  lens->render_width_.Set(32);
  lens->render_height_.Set(32);

  SceneWindow* view = ShownView();
  ASSERT_NE(view, nullptr);
  const QImage shown = ThroughView(*view, camera);
  ASSERT_FALSE(shown.isNull());
  window_->GetAnimationWidget().SetAnimationLength(1);
  window_->GetAnimationWidget().SetFPS(1);
  Pick("Save Movie Frames", folder_.filePath("shot"));
  const QImage frame(folder_.filePath("shot_00000.png"));
  ASSERT_FALSE(frame.isNull());
  ASSERT_EQ(frame.size(), QSize(32, 32));

  // Off the view's middle row, where the editor's grid is seen edge on, and its corners, where
  // the camera's own frustum lines run.
  const int w = shown.width();
  const int h = shown.height();
  const QRgb texel = shown.pixel(w / 2, h / 4);
  EXPECT_TRUE(qRed(texel) > 0 && qGreen(texel) == 0 && qBlue(texel) > 0) << std::hex << texel;
  for (const QPoint& at : {QPoint(w / 4, 3 * h / 4), QPoint(3 * w / 4, h / 3)}) {
    EXPECT_EQ(QColor(shown.pixel(at)).name(), QColor(texel).name())
        << "view at " << at.x() << ", " << at.y();
  }
  for (const QPoint& at : {QPoint(16, 16), QPoint(4, 4), QPoint(27, 27), QPoint(4, 27)}) {
    EXPECT_EQ(QColor(frame.pixel(at)).name(), QColor(texel).name())
        << "frame at " << at.x() << ", " << at.y();
  }
}

}  // namespace
