#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/scenemanager/scene_file_count.h"

class AssetManager;
class Camera;
class Cone;
class CurveSampler;
class CurveSamplerFactory;
class Cylinder;
class DirectionalLight;
class Geometry;
class KeptMaterialRecords;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class Plane;
class PlaneCollider;
class PointLight;
class Property;
class Ring;
class Scene;
class SceneObject;
class ShaderFactory;
class Sphere;
class SphereCollider;
class SurfaceOfRevolution;
class Transform;
class YamlEscapes;
class YamlNode;

namespace YAML {
class Emitter;
class Node;
}  // namespace YAML
class SceneEmitter;

// Keeps the program's one current scene and converts whole scenes to and from YAML scene files.
//
// `scene_` owns the current scene; a new or loaded scene is installed before the old one is
// destroyed. Loading is all or nothing: a file is read into a fresh scene that replaces the
// current one only when the whole file was read. `emitter_` points at the emitter of the save in
// progress (null otherwise), so that the components' Serialize(SceneManager&) slots, which pass
// only the manager, can write through it. Curves read from files are made by `curve_factory_`,
// which owns them.
class SceneManager {
 public:
  // The deepest nesting of scene objects, and the most objects, that a scene file may hold. A
  // scene nested deeper is refused at save as well as at load.
  static constexpr std::size_t kMaxObjectDepth = 10000;
  static constexpr std::size_t kMaxObjectCount = 100000;
  // The largest "Animation Length" (seconds) and "Animation FPS" a file may hold: the most the
  // animation panel accepts.
  static constexpr int32_t kMaxAnimationLength = 60;
  static constexpr int32_t kMaxAnimationFPS = 60;
  // The most keyframes, and the most curves, that one scene file may make.
  static constexpr std::size_t kMaxKeyframeCount = 1000000;
  static constexpr std::size_t kMaxCurveCount = 100000;
  // The most numbers (floats and indices together) that the mesh data of one scene file may
  // make; aliases let a small file name one array many times.
  static constexpr std::size_t kMaxMeshDataNumbers = std::size_t{1} << 27;
  // The most components, and the most entries of component records, that one scene file may
  // make; and the most nodes its objects' records may take to read: the objects, the entries of
  // their records, their components and the components' entries. Each counts every time it is
  // reached, so that a record repeated by alias counts as often as it is repeated.
  static constexpr std::size_t kMaxComponentCount = 16 * kMaxObjectCount;
  static constexpr std::size_t kMaxPropertyCount = 10000000;
  static constexpr std::size_t kMaxRecordNodeCount = 20000000;
  // Objects nested this deep or deeper have their "Children" written in flow style.
  static constexpr std::size_t kBlockDepth = 64;

  SceneManager(ShaderFactory& shader_factory, CurveSamplerFactory& curve_factory);
  ~SceneManager();

  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // The current scene; null before the first NewScene.
  Scene* GetScene() const { return scene_.get(); }
  // Gives up the current scene to the caller; the manager has none afterwards.
  std::unique_ptr<Scene> ReleaseScene();

  // A new current scene with the built-in assets and an empty root; the previous one is
  // destroyed.
  Scene* NewScene(const std::string& name);
  // Reads the scene file into a new scene and makes it current. On failure logs a headline at
  // Error and the reason at Info, returns null and leaves the current scene untouched.
  Scene* LoadScene(const std::string& path);
  // Writes `scene` to `path` with `name` as its "Name"; on success the scene takes the name (its
  // name-changed listeners are called every time) and true is returned. A failure is logged and
  // returns false: the previous file and the scene's name are kept. A scene whose file the reader
  // would refuse (larger than SafeFile::kMaxSceneSize, or past one of the caps above) is refused
  // before anything is written, with the cap named; so is a scene with a text that is not UTF-8,
  // which no YAML file holds, with what holds it named, and a scene with a number that the
  // reader refuses (not finite, or not finite in the float it is read into; an animation
  // setting out of its range), with the object, material or mesh and the property named.
  // Characters that YAML escapes, and texts whose quoted form is too long for a simple key, are
  // written escaped (YamlEscapes), so that strict YAML readers take every file written.
  bool SaveScene(const std::string& name, const std::string& path, Scene& scene);
  // Gives `emitter` the settings that a save writes with (indent, precision, styles).
  static void ConfigureEmitter(YAML::Emitter& emitter);

  // Document and asset sections.
  void SerializeAssets(SceneEmitter& emitter, AssetManager& assets);
  void SerializeTextures(SceneEmitter& emitter, AssetManager& assets);
  void SerializeMeshes(SceneEmitter& emitter, AssetManager& assets);
  void SerializeMaterials(SceneEmitter& emitter, AssetManager& assets);
  void SerializeShaderPrograms(SceneEmitter& emitter, AssetManager& assets);
  // "Mesh Data": the record (MeshRecord) of every mesh that a saved object shows and that no file
  // holds, such as a smoothed copy made in the editor; written only when there is one.
  void SerializeMeshData(SceneEmitter& emitter, const std::vector<const Mesh*>& meshes);
  // Reads textures, meshes, shader programs and materials, in that order; an absent sub-map
  // reads as empty. The readers take the loader's own nodes; each also takes a node of
  // yaml-cpp's, which it reads the same way.
  void DeserializeAssets(AssetManager& assets, const YamlNode& node);
  void DeserializeTextures(AssetManager& assets, const YamlNode& textures);
  // Keeps a mesh the assets already hold under that name from that same file.
  void DeserializeMeshes(AssetManager& assets, const YamlNode& meshes);
  void DeserializeShaderPrograms(AssetManager& assets, const YamlNode& programs);
  void DeserializeMaterials(AssetManager& assets, const YamlNode& materials);
  // Makes one not-saved mesh per record of "Mesh Data"; a record that is no whole mesh, or whose
  // name another mesh has, is logged and left out.
  void DeserializeMeshData(AssetManager& assets, const YamlNode& records);
  void DeserializeAssets(AssetManager& assets, const YAML::Node& node);

  // Hierarchy section. Writes the entry of a non-internal object and its subtree, without
  // recursion; throws std::runtime_error when the subtree nests deeper than kMaxObjectDepth.
  void SerializeSceneObject(SceneEmitter& emitter, SceneObject& object);
  // Per-class component writers, reached through Component::Serialize(SceneManager&); each
  // writes the component's key and record through emitter_.
  void Serialize(Transform* component);
  void Serialize(Geometry* component);
  void Serialize(MeshRenderer* component);
  void Serialize(PointLight* component);
  void Serialize(DirectionalLight* component);
  void Serialize(SurfaceOfRevolution* component);
  void Serialize(Plane* component);
  void Serialize(Sphere* component);
  void Serialize(Cylinder* component);
  void Serialize(Cone* component);
  void Serialize(Ring* component);
  void Serialize(Camera* component);
  void Serialize(ParticleSystem* component);
  void Serialize(SphereCollider* component);
  void Serialize(PlaneCollider* component);
  template <typename T>
  void Serialize(T& component) {
    Serialize(&component);
  }
  // Creates the object `name` with its subtree from `record` under `parent`. A record tree that
  // contains itself, nests deeper than kMaxObjectDepth or holds more than kMaxObjectCount objects
  // is refused (std::runtime_error) before any object is created.
  void Deserialize(const std::string& name, const YamlNode& record, Scene& scene,
                   SceneObject& parent);
  void Deserialize(const std::string& name, const YAML::Node& record, Scene& scene,
                   SceneObject& parent);

  // Property records. Applies "Hidden", "Locked" and the curves of a record; the caller applies
  // the "Value" first.
  void DeserializeBaseProperty(const YamlNode& record, Property& property);
  void DeserializeBaseProperty(const YAML::Node& record, Property& property);
  // A new curve from `curve_factory_` (which owns it), filled from a curve record.
  CurveSampler* DeserializeCurve(const YamlNode& record);
  CurveSampler* DeserializeCurve(const YAML::Node& record);

 private:
  void SerializeDocument(SceneEmitter& emitter, const std::string& name, Scene& scene);
  void DeserializeDocument(const YamlNode& document, Scene& scene);

  // Throws std::runtime_error when the object records of a "Hierarchy" map contain themselves
  // (through aliases), nest deeper than kMaxObjectDepth, number more than kMaxObjectCount or
  // reach past the other caps above, or when a record or a "Children" entry is not a map.
  static void CheckHierarchy(const YamlNode& hierarchy);
  // Creates the object and its subtree from a record whose tree was checked, without recursion.
  void ReadObject(const std::string& name, const YamlNode& record, Scene& scene,
                  SceneObject& parent);
  // Creates one object with its flags and components (not its children).
  SceneObject* ReadObjectRecord(const std::string& name, const YamlNode& record, Scene& scene,
                                SceneObject& parent);
  // Adds the component that `key` names to `object` and reads its record; logs and skips an
  // unknown key.
  void ReadComponent(const std::string& key, const YamlNode& record, Scene& scene,
                     SceneObject& object);

  ShaderFactory& shader_factory_;
  CurveSamplerFactory& curve_factory_;
  std::unique_ptr<Scene> scene_;
  SceneEmitter* emitter_ = nullptr;
  // During a save: the texts that the emitter is given stand-ins for (see YamlEscapes).
  YamlEscapes* escapes_ = nullptr;
  // The curves made, and the keyframes read, by the load in progress; a failed load destroys
  // its curves.
  std::vector<CurveSampler*> loaded_curves_;
  std::size_t loaded_keyframes_ = 0;
  // During a save: the folder of the file being written, which the paths of the files it names
  // (other than the shipped ones) are written from (empty: paths are written as held), and the
  // meshes that the file keeps as data rather than by path.
  std::string save_folder_;
  std::vector<const Mesh*> kept_meshes_;
  // During a save: what the file holds of what its reader caps, so that a file the reader would
  // refuse is not written.
  SceneFileCount save_count_;
  // What files said of materials that their scenes could not take in; written back by saves.
  std::unique_ptr<KeptMaterialRecords> kept_materials_;
};
