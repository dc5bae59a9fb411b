// The views and the exported frames are opaque, through the real window: a texture's fully
// transparent texels neither make holes nor let the background show where a mesh lies behind.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QOpenGLContext>
#include <QSurface>
#include <QStringList>
#include <QTest>
#include <QColor>

#include <glm/vec3.hpp>

#include <string>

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

class MainWindowOpaque : public MainWindowShownTest {
 protected:
  // In the new scene, seen by a camera on the Z axis: a textured plane filling the view in
  // front, whose texture is transparent everywhere, and a mesh behind it drawn after it (created
  // later). Returns the camera.
  SceneObject* BuildScene() {
    // Green, and fully transparent, in every texel.
    QImage clear(8, 8, QImage::Format_ARGB32);
    clear.fill(QColor(0, 255, 0, 0));
    const QString file = folder_.filePath("clear.png");
    EXPECT_TRUE(clear.save(file));
    Pick("Texture", file);
    Scene& scene = *window_->GetScene();
    AssetManager& assets = scene.GetAssetManager();
    Texture* texture = assets.GetTexture("clear");
    EXPECT_NE(texture, nullptr);
    Material* textured = assets.GetMaterial("Textured Material");
    EXPECT_NE(textured, nullptr);
    if (texture == nullptr || textured == nullptr) return nullptr;
    SetChildValue(textured->GetInputs(), "DiffuseMap", texture);

    // Only the two objects and the lights: the default sphere goes.
    for (SceneObject* child : scene.GetSceneRoot()->GetChildren()) {
      if (child->GetName() == "Sphere") {
        scene.DeleteSceneObject(child->GetUID());
        break;
      }
    }
    SceneObject* plane = scene.CreatePlane("Screen");
    plane->GetTransform()->translation_.Set(glm::vec3(0, 0, 1));
    plane->GetTransform()->scale_.Set(glm::vec3(20, 20, 1));
    plane->GetComponent<MeshRenderer>(ComponentType::MeshRenderer)->material_.Set(textured);
    SceneObject* behind = scene.CreateSphere("Behind");
    behind->GetTransform()->translation_.Set(glm::vec3(0, 0, -1));
    behind->GetTransform()->scale_.Set(glm::vec3(3, 3, 3));

    SceneObject* camera = scene.CreateCamera("Shot");
    camera->GetTransform()->translation_.Set(glm::vec3(0, 0, 5));
    auto* lens = camera->GetComponent<Camera>(ComponentType::Camera);
    lens->render_width_.Set(32);
    lens->render_height_.Set(32);
    return camera;
  }

  // The plane's colour where it is drawn opaque: its green texel, lit.
  static bool IsThePlane(QRgb pixel) {
    return qAlpha(pixel) == 255 && qGreen(pixel) > 0 && qRed(pixel) == 0 && qBlue(pixel) == 0;
  }
};

TEST_F(MainWindowOpaque, TransparentTexelsShowThePlaneInTheView) {
  SceneObject* camera = BuildScene();
  ASSERT_NE(camera, nullptr);
  SceneWindow* view = ShownView();
  ASSERT_NE(view, nullptr);
  const QImage shown = ThroughView(*view, camera);
  ASSERT_FALSE(shown.isNull());
  // Off the middle row, where the editor's grid is seen edge on, and the corners, where the
  // camera's own frustum lines run.
  const int w = shown.width();
  const int h = shown.height();
  for (const QPoint& at : {QPoint(w / 2, h / 4), QPoint(w / 4, 3 * h / 4), QPoint(3 * w / 4, h / 3)}) {
    SCOPED_TRACE(testing::Message() << "at " << at.x() << ", " << at.y());
    const QRgb pixel = shown.pixel(at);
    EXPECT_TRUE(IsThePlane(pixel)) << std::hex << pixel;
  }
}

TEST_F(MainWindowOpaque, TransparentTexelsShowThePlaneInTheExportedFrame) {
  SceneObject* camera = BuildScene();
  ASSERT_NE(camera, nullptr);
  window_->GetAnimationWidget().SetAnimationLength(1);
  window_->GetAnimationWidget().SetFPS(1);
  Pick("Save Movie Frames", folder_.filePath("shot"));
  const QImage frame(folder_.filePath("shot_00000.png"));
  ASSERT_FALSE(frame.isNull());
  ASSERT_EQ(frame.size(), QSize(32, 32));
  for (const QPoint& at : {QPoint(16, 16), QPoint(2, 2), QPoint(29, 29)}) {
    SCOPED_TRACE(testing::Message() << "at " << at.x() << ", " << at.y());
    const QRgb pixel = frame.pixel(at);
    EXPECT_TRUE(IsThePlane(pixel)) << std::hex << pixel;
  }
}

// Where nothing is drawn the frame holds the background, opaque as well: frames are written
// without an alpha channel.
TEST_F(MainWindowOpaque, TheExportedBackgroundIsOpaque) {
  SceneObject* camera = window_->GetScene()->CreateCamera("Empty Shot");
  camera->GetTransform()->translation_.Set(glm::vec3(0, 100, 5));
  auto* lens = camera->GetComponent<Camera>(ComponentType::Camera);
  lens->render_width_.Set(16);
  lens->render_height_.Set(16);
  window_->GetAnimationWidget().SetAnimationLength(1);
  window_->GetAnimationWidget().SetFPS(1);
  Pick("Save Movie Frames", folder_.filePath("empty"));
  const QImage frame(folder_.filePath("empty_00000.png"));
  ASSERT_FALSE(frame.isNull());
  EXPECT_FALSE(frame.hasAlphaChannel());
  const QRgb pixel = frame.pixel(8, 8);
  EXPECT_EQ(qAlpha(pixel), 255);
  EXPECT_EQ(QColor(pixel), QColor(0, 0, 51)) << std::hex << pixel;
}

}  // namespace
