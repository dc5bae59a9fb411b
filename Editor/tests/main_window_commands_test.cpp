/*
 * Drives the main window's import, filter, save and open commands and checks what they do to the
 * scene's assets. Each test triggers a registry action and answers the dialog it opens: Pick is
 * handed a file path, or an empty one for a cancelled import, and Filter answers the filter
 * dialog. Results are read back through the current scene's AssetManager and the Geometry
 * component of scene objects, by pointer where an asset must stay the same object. Receivers
 * counts signal connections, so reopening a scene can be checked for duplicated handlers.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "logger.h"
#include "main_window_fixture.h"
#include "mainwindow/main_window.h"
#include "mesh_processing.h"
#include "properties/group_property.h"
#include "properties/resource_property.h"
#include "resource/asset_manager.h"
#include "resource/asset_path.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/texture.h"
#include "scene/components/geometry.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "widget_test_support.h"
#include "widgets/file_picker.h"
#include "widgets/filter_dialog.h"
#include "widgets/ui_filter_dialog.h"

namespace {

// Reads QObject's protected receiver count without casting the object to a type it is not.
struct SignalPeek : QObject {
  using QObject::receivers;
};
// receivers is protected in QObject; the using-declaration makes it public in SignalPeek, and
// &SignalPeek::receivers is still a pointer to QObject's own member, so it applies to any QObject.
// The signal string must be in the SIGNAL() form, as in the tables below.
int Receivers(const QObject& sender, const char* signal) {
  return (sender.*(&SignalPeek::receivers))(signal);
}

class MainWindowCommands : public MainWindowFileDialogTest {
 protected:
  // Triggers "Filter Selected" and answers the dialog with weight `a` and `iterations`, or
  // cancels it.
  static void Filter(double a, int iterations, bool ok = true) {
    // The answer is registered before the trigger, because the dialog is handled during the
    // trigger call.
    RunOnNextModal([=](QDialog& dialog) {
      // The modal dialog is taken to be the FilterDialog; its form gives direct access to the
      // weight and iteration spin boxes.
      const Ui_FilterDialog& form = static_cast<FilterDialog&>(dialog).GetForm();
      form.a_spinbox->setValue(a);
      form.it_spinbox->setValue(iterations);
      form.button_box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    window_->GetActions()["Filter Selected"]->trigger();
  }

  QString WriteTriangle(const QString& name) const {
    const QString path = folder_.filePath(name);
    QFile file(path);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Three vertices and one face: the imported mesh then has 9 position floats, 3 per vertex.
    file.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    return path;
  }

  static AssetManager& Assets() { return window_->GetScene()->GetAssetManager(); }
  static Mesh* ShownMesh(SceneObject* object) {
    auto* geometry = object->GetComponent<Geometry>(ComponentType::Geometry);
    return geometry != nullptr ? geometry->GetMesh() : nullptr;
  }
  static std::vector<std::string> MeshNames() {
    std::vector<std::string> names;
    for (Mesh* mesh : Assets().GetMeshes()) names.push_back(mesh->GetName());
    // Sorted so that comparisons do not depend on the order in which the manager lists its meshes.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// An imported file is named after its base name (case-sensitive, up to the first dot), stored
// with its path relative to the working directory, and replaces only an asset of exactly that
// name.
TEST_F(MainWindowCommands, ImportedMeshesAreNamedAfterTheirFiles) {
  Mesh* built_in_teapot = Assets().GetMesh("Teapot");
  ASSERT_NE(built_in_teapot, nullptr);
  const std::size_t teapot_floats = built_in_teapot->GetPositions().size();
  // More than 9 floats tells the built-in teapot apart from any imported triangle.
  ASSERT_GT(teapot_floats, 9u);
  struct Case {
    const char* file;
    const char* name;
  };
  // The lower-case "teapot" becomes a new asset beside "Teapot", and "tri.v2.obj" stops at its
  // first dot, giving "tri".
  for (const Case& c : {Case{"teapot.obj", "teapot"}, Case{"tri.v2.obj", "tri"}}) {
    SCOPED_TRACE(c.file);
    const std::size_t meshes = Assets().GetMeshes().size();
    const QString path = WriteTriangle(c.file);
    QString caption;
    Pick("Import Mesh", path, &caption);
    EXPECT_EQ(caption, QString("Open File"));
    Mesh* mesh = Assets().GetMesh(c.name);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetPositions().size(), 9u);
    // Outside the working directory the path is kept whole; a scene file names it relative to
    // its own folder.
    EXPECT_EQ(mesh->GetPath(), QFileInfo(path).canonicalFilePath().toStdString());
    EXPECT_EQ(Assets().GetMeshes().size(), meshes + 1);
    EXPECT_EQ(FilePicker::LastPath, folder_.path());
  }
  // The built-in "Teapot" is still there, untouched.
  EXPECT_EQ(Assets().GetMesh("Teapot"), built_in_teapot);
  EXPECT_EQ(built_in_teapot->GetPositions().size(), teapot_floats);

  // A file inside the working directory is named relative to it, as the built-in assets are.
  {
    // The template puts the folder in the working directory; QTemporaryDir replaces the Xs and
    // removes the folder when the block ends.
    QTemporaryDir inside(QDir::current().filePath("import-XXXXXX"));
    ASSERT_TRUE(inside.isValid());
    const QString path = inside.filePath("inside.obj");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    file.close();
    Pick("Import Mesh", path);
    Mesh* mesh = Assets().GetMesh("inside");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetPath(), QDir::current().relativeFilePath(path).toStdString());
    // rfind with position 0 is a starts-with test: the stored path begins with the folder's name,
    // with no leading "./" or "../".
    EXPECT_EQ(mesh->GetPath().rfind("import-", 0), 0u);
  }

  // Exactly "Teapot" replaces the built-in mesh.
  const std::size_t meshes = Assets().GetMeshes().size();
  Pick("Import Mesh", WriteTriangle("Teapot.obj"));
  ASSERT_NE(Assets().GetMesh("Teapot"), nullptr);
  EXPECT_EQ(Assets().GetMesh("Teapot")->GetPositions().size(), 9u);
  // The count stays the same while the positions drop to the triangle's 9 floats, so the asset was
  // replaced, not added.
  EXPECT_EQ(Assets().GetMeshes().size(), meshes);
}

TEST_F(MainWindowCommands, ImportedTextureIsNamedAfterItsFile) {
  // Two dots in the name: the texture is called "wood", up to the first one.
  const QString path = folder_.filePath("wood.grain.png");
  QImage image(4, 2, QImage::Format_RGBA8888);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(path));
  QString caption;
  Pick("Texture", path, &caption);
  EXPECT_EQ(caption, QString("Open File"));
  Texture* texture = Assets().GetTexture("wood");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetPath(), QFileInfo(path).canonicalFilePath().toStdString());
  EXPECT_EQ(FilePicker::LastPath, folder_.path());
}

TEST_F(MainWindowCommands, CancelledImportChangesNothing) {
  // A marker value that an import would overwrite; it must survive both cancelled imports.
  FilePicker::LastPath = "/nowhere/before";
  for (const char* action : {"Import Mesh", "Texture"}) {
    SCOPED_TRACE(action);
    const std::vector<std::string> meshes = MeshNames();
    const std::size_t textures = Assets().GetTextures().size();
    Pick(action, QString());
    EXPECT_EQ(MeshNames(), meshes);
    EXPECT_EQ(Assets().GetTextures().size(), textures);
    EXPECT_EQ(FilePicker::LastPath, QString("/nowhere/before"));
  }
}

// The filter makes "Filtered <source>", the result of the dialog's number of passes each on the
// previous result, and shows it on the object; the same source name overwrites that mesh.
TEST_F(MainWindowCommands, FilterResultsAreNamedAndStacked) {
  Mesh* cube = Assets().GetMesh("Cube");
  ASSERT_NE(cube, nullptr);
  // Recomputes the expected positions on a scratch mesh: the first pass reads the source and each
  // further pass filters the scratch mesh in place, so 3 passes are one from the source and two
  // more. When CreateMesh returns null, the scratch mesh from an earlier call is reused.
  auto expected = [&](const Mesh& source, double a, int passes) {
    Mesh* scratch = Assets().CreateMesh("scratch", MeshType::Triangles, true, true);
    if (scratch == nullptr) scratch = Assets().GetMesh("scratch");
    MeshProcessing::FilterMesh(source, *scratch, a);
    for (int i = 1; i < passes; ++i) MeshProcessing::FilterMesh(*scratch, *scratch, a);
    return scratch->GetPositions();
  };

  window_->GetActions()["Cube"]->trigger();
  // The new cube is the selected object, which the filter then acts on.
  SceneObject* first = window_->GetSelectedObject();
  ASSERT_NE(first, nullptr);
  Filter(0.3, 3);
  Mesh* filtered = Assets().GetMesh("Filtered Cube");
  ASSERT_NE(filtered, nullptr);
  EXPECT_EQ(ShownMesh(first), filtered);
  EXPECT_EQ(filtered->GetPositions(), expected(*cube, 0.3, 3));
  // A single pass gives other positions, so the dialog's count of 3 was honoured.
  EXPECT_NE(filtered->GetPositions(), expected(*cube, 0.3, 1));
  EXPECT_NE(filtered->GetPositions(), cube->GetPositions());
  EXPECT_EQ(Assets().GetMesh("Cube"), cube);  // the source stays as it was

  // A second object still showing "Cube" overwrites the same mesh, which both then show.
  window_->GetHierarchy().SelectObject(*window_->GetScene()->GetSceneRoot());
  window_->GetActions()["Cube"]->trigger();
  SceneObject* second = window_->GetSelectedObject();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  Filter(-0.2, 1);
  EXPECT_EQ(Assets().GetMesh("Filtered Cube"), filtered);
  EXPECT_EQ(ShownMesh(second), filtered);
  EXPECT_EQ(ShownMesh(first), filtered);
  // The positions come from Cube, the mesh the second object showed, with one pass at weight -0.2.
  EXPECT_EQ(filtered->GetPositions(), expected(*cube, -0.2, 1));

  // Filtering the result again prefixes once more.
  Filter(0.5, 2);
  Mesh* twice = Assets().GetMesh("Filtered Filtered Cube");
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(ShownMesh(second), twice);
  EXPECT_EQ(twice->GetPositions(), expected(*filtered, 0.5, 2));
}

// A filtered mesh has no file: the scene file keeps it, and opening the file shows the same mesh.
TEST_F(MainWindowCommands, AFilteredMeshIsKeptByTheSceneFile) {
  window_->GetActions()["Teapot"]->trigger();
  SceneObject* object = window_->GetSelectedObject();
  ASSERT_NE(object, nullptr);
  const std::string name = object->GetName();
  Filter(0.37, 2);
  Mesh* filtered = ShownMesh(object);
  ASSERT_NE(filtered, nullptr);
  ASSERT_EQ(filtered->GetName(), "Filtered Teapot");
  // Every array is copied before saving, so the comparison after reopening does not read back the
  // same mesh.
  const std::vector<float> positions = filtered->GetPositions();
  const std::vector<float> normals = filtered->GetNormals();
  const std::vector<float> uvs = filtered->GetUVs();
  const std::vector<float> colors = filtered->GetColors();
  const std::vector<uint32_t> triangles = filtered->GetTriangles();
  ASSERT_GT(positions.size(), 9u);

  const QString path = folder_.filePath("filtered.yaml");
  Pick("Save Scene As", path);
  ASSERT_EQ(window_->GetScenePath(), path.toStdString());
  // A new scene in between makes the opened file the only source of the mesh.
  window_->NewScene();
  Pick("Open Scene", path);
  ASSERT_EQ(window_->GetScenePath(), path.toStdString());
  SceneObject* opened = nullptr;
  std::vector<SceneObject*> pending = window_->GetScene()->GetSceneRoot()->GetChildren();
  // Depth-first search over the whole tree, using pending as a stack, stopping at the first object
  // with the saved name.
  while (!pending.empty() && opened == nullptr) {
    SceneObject* next = pending.back();
    pending.pop_back();
    if (next->GetName() == name) opened = next;
    for (SceneObject* child : next->GetChildren()) pending.push_back(child);
  }
  ASSERT_NE(opened, nullptr);
  Mesh* mesh = ShownMesh(opened);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetName(), "Filtered Teapot");
  // The opened mesh is also the asset registered under that name in the new scene.
  EXPECT_EQ(mesh, Assets().GetMesh("Filtered Teapot"));
  // Exactly the same numbers.
  EXPECT_EQ(mesh->GetPositions(), positions);
  EXPECT_EQ(mesh->GetNormals(), normals);
  EXPECT_EQ(mesh->GetUVs(), uvs);
  EXPECT_EQ(mesh->GetColors(), colors);
  EXPECT_EQ(mesh->GetTriangles(), triangles);
}

TEST_F(MainWindowCommands, CancelledFilterChangesNothing) {
  window_->GetActions()["Cube"]->trigger();
  SceneObject* object = window_->GetSelectedObject();
  ASSERT_NE(object, nullptr);
  Mesh* before = ShownMesh(object);
  const std::vector<std::string> meshes = MeshNames();
  Filter(0.1, 4, false);
  EXPECT_EQ(ShownMesh(object), before);
  EXPECT_EQ(MeshNames(), meshes);
}

// Opening the same file again renews the scene's handler connections instead of adding to them:
// one duplicate request duplicates once, and every signal keeps the receiver count it had.
TEST_F(MainWindowCommands, OpeningTheSameFileTwiceKeepsOneConnectionPerHandler) {
  const QString path = folder_.filePath("twice.yaml");
  Pick("Save Scene As", path);
  ASSERT_TRUE(QFile::exists(path));

  HierarchyView& hierarchy = window_->GetHierarchy();
  AnimationWidget& animation = window_->GetAnimationWidget();
  const char* hierarchy_signals[] = {
      SIGNAL(ObjectSelected(uint64_t)), SIGNAL(ObjectParentChanged(uint64_t, uint64_t)),
      SIGNAL(ObjectDuplicated(uint64_t)), SIGNAL(ObjectDeleted(uint64_t)),
      SIGNAL(ObjectFocused(uint64_t)),   SIGNAL(RedrawRequested()),
  };
  const char* animation_signals[] = {
      SIGNAL(AnimationUpdate(float)), SIGNAL(AnimationStart()), SIGNAL(AnimationStop()),
      SIGNAL(AnimationReset()),       SIGNAL(FPSChanged(uint)), SIGNAL(AnilengthChanged(uint)),
  };
  auto counts = [&] {
    std::vector<int> n;
    for (const char* s : hierarchy_signals) n.push_back(Receivers(hierarchy, s));
    for (const char* s : animation_signals) n.push_back(Receivers(animation, s));
    return n;
  };
  const std::vector<int> after_new_scene = counts();
  // Every signal must have a receiver, or the equal counts below would prove nothing.
  for (int n : after_new_scene) EXPECT_GT(n, 0);

  for (int open = 1; open <= 2; ++open) {
    SCOPED_TRACE(open);
    Scene* before = window_->GetScene();
    Pick("Open Scene", path);
    // Each open builds a new Scene object; the counts must still equal those taken after the save.
    ASSERT_NE(window_->GetScene(), before);
    EXPECT_EQ(window_->GetScenePath(), path.toStdString());
    EXPECT_EQ(counts(), after_new_scene);
  }

  SceneObject* sphere = nullptr;
  for (SceneObject* child : window_->GetScene()->GetSceneRoot()->GetChildren()) {
    if (child->GetName() == "Sphere") sphere = child;
  }
  ASSERT_NE(sphere, nullptr);
  hierarchy.SelectObject(*sphere);
  EXPECT_EQ(window_->GetSelectedObject(), sphere);
  const std::size_t children = window_->GetScene()->GetSceneRoot()->GetChildren().size();
  // The signal is emitted directly: one more child, not two, shows that a single handler ran.
  emit hierarchy.ObjectDuplicated(sphere->GetUID());
  EXPECT_EQ(window_->GetScene()->GetSceneRoot()->GetChildren().size(), children + 1);
}

// An import under a name the scene has puts the new asset in the old one's place wherever the old
// one was used, and the status bar and the Console say which file the asset reads now.
TEST_F(MainWindowCommands, AnImportUnderATakenNameKeepsItsUsersAndSaysWhichFileItReads) {
  std::vector<std::string> console;
  Debug::Log.AttachListener("MainWindowCommandsTest", [&console](std::string text, Priority p) {
    // Only Info messages are kept; the notice is expected there exactly once.
    if (p == Priority::Info) console.push_back(std::move(text));
  });
  struct Detach {
    ~Detach() { Debug::Log.DetachListener("MainWindowCommandsTest"); }
  } detach;  // on every way out, failed assertions included
  // The stored form of a path, as the notices below quote it.
  const auto stored = [](const QString& path) { return AssetPath::ForImport(path.toStdString()); };
  const auto write = [this](const char* name, const char* text) {
    QFile file(folder_.filePath(name));
    // Truncate, so rewriting tri.obj replaces its old triangle instead of keeping stale bytes.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    return folder_.filePath(name);
  };
  const QString obj = WriteTriangle("tri.obj");
  Pick("Import Mesh", obj);
  ASSERT_NE(Assets().GetMesh("tri"), nullptr);
  std::vector<SceneObject*> objects;
  // Three objects share the "tri" mesh, so each import can be checked to reach all of its users.
  for (const char* name : {"One", "Two", "Three"}) {
    objects.push_back(window_->GetScene()->CreateSceneObject(name));
    objects.back()->AddComponent<Geometry>()->mesh_property_.Set(Assets().GetMesh("tri"));
  }
  const QImage::Format format = QImage::Format_RGB888;
  QImage red(2, 1, format);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(folder_.filePath("g.png")));
  Pick("Texture", folder_.filePath("g.png"));
  // A material using the 2x1 red "g" texture through its DiffuseMap input, which is looked up
  // after the shader is set.
  Material* bark = Assets().CreateMaterial("Bark", false);
  bark->GetShaderProperty()->Set(Assets().GetShaderProgram("Textured Shader"));
  auto* diffuse =
      dynamic_cast<ResourceProperty<Texture>*>(bark->GetInputs()->GetProperty("DiffuseMap"));
  ASSERT_NE(diffuse, nullptr);
  diffuse->Set(Assets().GetTexture("g"));
  QImage blue(3, 1, format);
  blue.fill(Qt::blue);
  // A 3x1 blue image under the same base name "g"; its width tells the two files apart at the end.
  ASSERT_TRUE(blue.save(folder_.filePath("g.jpg")));

  // Both squares become two triangles, 6 indices, where the first file gave 3, so the checks below
  // show whether the new file was read.
  const char* const kSquare = "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nf 1 2 3 4\n";
  const char* const kSquareStl =
      "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 2 0 0\nvertex 2 2 0\n"
      "endloop\nendfacet\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 2 2 0\n"
      "vertex 0 2 0\nendloop\nendfacet\nendsolid s\n";
  const QString stl = folder_.filePath("tri.stl");
  const QString jpg = folder_.filePath("g.jpg");
  struct Case {
    const char* name;
    std::function<void()> import;
    std::string notice;
  };
  // The same file read again gives "was read again"; a different file gives "now reads ... (it
  // read ...)", naming the file read before. The mesh cases run in order, so the stl case's
  // earlier file is tri.obj.
  const Case cases[] = {
      {"the same mesh file, changed",
       [&] { Pick("Import Mesh", write("tri.obj", kSquare)); },
       "Mesh \"tri\" was read again from \"" + stored(obj) + "\""},
      {"another mesh file of the same name",
       [&] { Pick("Import Mesh", write("tri.stl", kSquareStl)); },
       "Mesh \"tri\" now reads \"" + stored(stl) + "\" (it read \"" + stored(obj) + "\")"},
      {"another image file of the same name", [&] { Pick("Texture", jpg); },
       "Texture \"g\" now reads \"" + stored(jpg) + "\" (it read \"" +
           stored(folder_.filePath("g.png")) + "\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_->statusBar()->showMessage("Ready");
    console.clear();
    c.import();
    EXPECT_EQ(window_->statusBar()->currentMessage().toStdString(), c.notice);
    EXPECT_EQ(std::count(console.begin(), console.end(), c.notice), 1);
    Mesh* mesh = Assets().GetMesh("tri");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetTriangles().size(), 6u);
    const std::vector<std::string> names = MeshNames();
    // Each import leaves exactly one mesh named "tri".
    EXPECT_EQ(std::count(names.begin(), names.end(), "tri"), 1);
    for (SceneObject* object : objects) EXPECT_EQ(ShownMesh(object), mesh) << object->GetName();
    EXPECT_EQ(diffuse->Get(), Assets().GetTexture("g"));
  }
  ASSERT_NE(diffuse->Get(), nullptr);
  // Width 3 is the blue g.jpg, so the material now reads the new file.
  EXPECT_EQ(diffuse->Get()->GetWidth(), 3u);
}

}  // namespace
