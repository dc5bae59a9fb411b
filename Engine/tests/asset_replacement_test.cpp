// A mesh or texture file imported under a name the scene already has: the new asset takes the old
// one's place in everything that refers to it, and a failed import changes nothing.
#include "scene_manager_fixture.h"

#include <QColor>
#include <QImage>

#include <functional>

#include "opengl/gl_resource_manager.h"
#include "properties/group_property.h"
#include "properties/resource_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/texture.h"
#include "scene/components/geometry.h"
#include "scene/scene_object.h"
#include "value_recorder.h"

namespace {

// One triangle, as the first file holds it.
const char kTriangleObj[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
// Two triangles, as the file holds them after it was changed, or the file of the same name in
// another format.
const char kSquareObj[] = "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nf 1 2 3 4\n";
const char kSquareStl[] =
    "solid square\n"
    "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 2 0 0\nvertex 2 2 0\nendloop\n"
    "endfacet\n"
    "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 2 2 0\nvertex 0 2 0\nendloop\n"
    "endfacet\n"
    "endsolid square\n";

class AssetReplacementTest : public SceneManagerFixture {
 protected:
  void SetUp() override {
    SceneManagerFixture::SetUp();
    scene_ = manager_->NewScene("Replacement");
  }

  AssetManager& Assets() { return scene_->GetAssetManager(); }

  // An image of `width` x 1 pixels of one colour, in the format its suffix names.
  std::string WriteImage(const std::string& name, int width, Qt::GlobalColor color) const {
    QImage image(width, 1, QImage::Format_RGB888);
    image.fill(color);
    const std::string path = PathOf(name);
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
  }

  static SceneObject* Child(Scene& scene, const std::string& name) {
    for (SceneObject* child : scene.GetSceneRoot()->GetChildren()) {
      if (child->GetName() == name) return child;
    }
    return nullptr;
  }
  static Geometry* GeometryOf(Scene& scene, const std::string& name) {
    SceneObject* object = Child(scene, name);
    return object != nullptr ? object->GetComponent<Geometry>(ComponentType::Geometry) : nullptr;
  }
  static ResourceProperty<Texture>* DiffuseMap(Material& material) {
    return dynamic_cast<ResourceProperty<Texture>*>(
        material.GetInputs()->GetProperty("DiffuseMap"));
  }
  static std::string FileName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
  }

  Scene* scene_ = nullptr;
};

// Three objects show "tri"; the file is imported again, changed, or another file of the same
// base name is: every object shows the new mesh at once, each told once, the old mesh's GPU copy
// is freed, and a save and a reopen keep the new mesh on all three.
TEST_F(AssetReplacementTest, AMeshImportedAgainStaysOnEveryObjectThatShowedIt) {
  const char* const kObjects[] = {"One", "Two", "Three"};
  struct Case {
    const char* name;
    const char* second_file;
    const char* second_text;
  };
  for (const Case& c : {Case{"the same file, changed", "tri.obj", kSquareObj},
                        Case{"another file of the same name", "tri.stl", kSquareStl}}) {
    SCOPED_TRACE(c.name);
    scene_ = manager_->NewScene("Replacement");
    const std::string first = WriteText("tri.obj", kTriangleObj);
    ASSERT_TRUE(Assets().LoadMesh("tri", first));
    Mesh* old_mesh = Assets().GetMesh("tri");
    ASSERT_NE(old_mesh, nullptr);
    ASSERT_EQ(old_mesh->GetTriangles().size(), 3u);
    std::vector<ValueRecorder<Mesh*>> notices(3);
    for (int i = 0; i < 3; ++i) {
      Geometry* geometry = scene_->CreateSceneObject(kObjects[i])->AddComponent<Geometry>();
      geometry->mesh_property_.Set(old_mesh);
      geometry->mesh_property_.value_changed_.Add(&notices[i], &ValueRecorder<Mesh*>::On);
    }
    GLResourceManager cache;
    cache.GetGLMesh(*old_mesh);
    const std::size_t meshes = Assets().GetMeshes().size();

    const std::string second = WriteText(c.second_file, c.second_text);
    ASSERT_TRUE(Assets().LoadMesh("tri", second));
    Mesh* new_mesh = Assets().GetMesh("tri");
    ASSERT_NE(new_mesh, nullptr);
    EXPECT_EQ(new_mesh->GetTriangles().size(), 6u);
    EXPECT_EQ(new_mesh->GetPath(), second);
    EXPECT_EQ(Assets().GetMeshes().size(), meshes);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(kObjects[i]);
      EXPECT_EQ(GeometryOf(*scene_, kObjects[i])->GetMesh(), new_mesh);
      EXPECT_EQ(notices[i].values, std::vector<Mesh*>{new_mesh});
    }
    EXPECT_EQ(cache.GetReleasedCount(), 1u);  // the old copy, freed by the next paint

    Scene* reopened = RoundTrip(*scene_);
    ASSERT_NE(reopened, nullptr);
    scene_ = reopened;
    for (const char* object : kObjects) {
      SCOPED_TRACE(object);
      Geometry* geometry = GeometryOf(*reopened, object);
      ASSERT_NE(geometry, nullptr);
      ASSERT_NE(geometry->GetMesh(), nullptr);
      EXPECT_EQ(geometry->GetMesh(), reopened->GetAssetManager().GetMesh("tri"));
      EXPECT_EQ(geometry->GetMesh()->GetTriangles().size(), 6u);
      EXPECT_EQ(FileName(geometry->GetMesh()->GetPath()), c.second_file);
    }
  }
}

// Two materials draw "g"; the image is imported again, changed, or as another format: both
// materials draw the new texture, each input told once, the old GPU copy is freed, and a save and
// a reopen keep it.
TEST_F(AssetReplacementTest, ATextureImportedAgainStaysInEveryMaterialThatDrewIt) {
  const char* const kMaterials[] = {"Bark", "Leaf"};
  struct Case {
    const char* name;
    const char* second_file;
  };
  for (const Case& c :
       {Case{"the same file, changed", "g.png"}, Case{"another file of the same name", "g.jpg"}}) {
    SCOPED_TRACE(c.name);
    scene_ = manager_->NewScene("Replacement");
    ASSERT_TRUE(Assets().LoadTexture("g", WriteImage("g.png", 2, Qt::red)));
    Texture* old_texture = Assets().GetTexture("g");
    ASSERT_EQ(old_texture->GetWidth(), 2u);
    std::vector<ValueRecorder<Texture*>> notices(2);
    for (int i = 0; i < 2; ++i) {
      Material* material = Assets().CreateMaterial(kMaterials[i], false);
      material->GetShaderProperty()->Set(Assets().GetShaderProgram("Textured Shader"));
      ResourceProperty<Texture>* input = DiffuseMap(*material);
      ASSERT_NE(input, nullptr);
      input->Set(old_texture);
      input->value_changed_.Add(&notices[i], &ValueRecorder<Texture*>::On);
    }
    GLResourceManager cache;
    cache.GetGLTexture2D(*old_texture);
    const std::size_t textures = Assets().GetTextures().size();

    const std::string second = WriteImage(c.second_file, 3, Qt::blue);
    ASSERT_TRUE(Assets().LoadTexture("g", second));
    Texture* new_texture = Assets().GetTexture("g");
    EXPECT_EQ(new_texture->GetWidth(), 3u);
    EXPECT_EQ(new_texture->GetPath(), second);
    EXPECT_EQ(Assets().GetTextures().size(), textures);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(kMaterials[i]);
      EXPECT_EQ(DiffuseMap(*Assets().GetMaterial(kMaterials[i]))->Get(), new_texture);
      EXPECT_EQ(notices[i].values, std::vector<Texture*>{new_texture});
    }
    EXPECT_EQ(cache.GetReleasedCount(), 1u);

    Scene* reopened = RoundTrip(*scene_);
    ASSERT_NE(reopened, nullptr);
    scene_ = reopened;
    for (const char* name : kMaterials) {
      SCOPED_TRACE(name);
      Texture* drawn = DiffuseMap(*reopened->GetAssetManager().GetMaterial(name))->Get();
      ASSERT_NE(drawn, nullptr);
      EXPECT_EQ(drawn, reopened->GetAssetManager().GetTexture("g"));
      EXPECT_EQ(drawn->GetWidth(), 3u);
      EXPECT_EQ(FileName(drawn->GetPath()), c.second_file);
    }
  }
}

// An import that fails, of a missing file or of one that is no mesh or image, leaves the asset
// and everything that refers to it as they were, without a notice.
TEST_F(AssetReplacementTest, AFailedImportLeavesTheAssetAndItsUsersAlone) {
  Assets().LoadMesh("tri", WriteText("tri.obj", kTriangleObj));
  Assets().LoadTexture("g", WriteImage("g.png", 2, Qt::red));
  Mesh* mesh = Assets().GetMesh("tri");
  Texture* texture = Assets().GetTexture("g");
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(texture, Assets().GetDefaultTexture());
  Geometry* geometry = scene_->CreateSceneObject("One")->AddComponent<Geometry>();
  geometry->mesh_property_.Set(mesh);
  Material* material = Assets().CreateMaterial("Bark", false);
  material->GetShaderProperty()->Set(Assets().GetShaderProgram("Textured Shader"));
  DiffuseMap(*material)->Set(texture);
  ValueRecorder<Mesh*> mesh_notices;
  geometry->mesh_property_.value_changed_.Add(&mesh_notices, &ValueRecorder<Mesh*>::On);
  ValueRecorder<Texture*> texture_notices;
  DiffuseMap(*material)->value_changed_.Add(&texture_notices, &ValueRecorder<Texture*>::On);
  ValueRecorder<uint64_t> deleted;
  Assets().asset_deleted_.Add(&deleted, &ValueRecorder<uint64_t>::On);

  struct Case {
    const char* name;
    std::function<bool()> import;
  };
  const std::string no_mesh = WriteText("broken.obj", "\x01\x02 no mesh here\n");
  const std::string no_image = WriteText("broken.png", "no image here\n");
  const Case cases[] = {
      {"a missing mesh file", [&] { return Assets().LoadMesh("tri", PathOf("gone.obj")); }},
      {"a file that is no mesh", [&] { return Assets().LoadMesh("tri", no_mesh); }},
      {"a missing image file", [&] { return Assets().LoadTexture("g", PathOf("gone.png")); }},
      {"a file that is no image", [&] { return Assets().LoadTexture("g", no_image); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.import());
    ASSERT_EQ(Assets().GetMesh("tri"), mesh);
    ASSERT_EQ(Assets().GetTexture("g"), texture);
    EXPECT_EQ(geometry->GetMesh(), mesh);
    EXPECT_EQ(DiffuseMap(*material)->Get(), texture);
    EXPECT_EQ(mesh->GetTriangles().size(), 3u);
    EXPECT_EQ(texture->GetWidth(), 2u);
  }
  EXPECT_TRUE(mesh_notices.values.empty());
  EXPECT_TRUE(texture_notices.values.empty());
  EXPECT_TRUE(deleted.values.empty());
  Assets().asset_deleted_.Remove(&deleted, &ValueRecorder<uint64_t>::On);
  geometry->mesh_property_.value_changed_.Remove(&mesh_notices, &ValueRecorder<Mesh*>::On);
  DiffuseMap(*material)->value_changed_.Remove(&texture_notices, &ValueRecorder<Texture*>::On);
}

// A scene file's own texture under a built-in texture's name takes the built-in one's place in
// the library material that drew it.
TEST_F(AssetReplacementTest, ASceneFilesTextureUnderALibraryNameTakesItsPlace) {
  const std::string own = WriteImage("own.png", 3, Qt::green);
  const std::string path = WriteText(
      "own.yaml", "Name: Own\nAnimation Length: 0\nAnimation FPS: 0\nAssets:\n  Textures:\n"
                  "    Checkers Texture: " + own + "\nHierarchy: {}\n");
  Scene* loaded = manager_->LoadScene(path);
  ASSERT_NE(loaded, nullptr);
  scene_ = loaded;
  Texture* texture = Assets().GetTexture("Checkers Texture");
  EXPECT_EQ(texture->GetPath(), own);
  EXPECT_EQ(texture->GetWidth(), 3u);
  EXPECT_EQ(DiffuseMap(*Assets().GetMaterial("Textured Material"))->Get(), texture);
}

}  // namespace
