/*
 * Checks how a Material turns the inputs reflected by its shader program into a group of child
 * properties. A GL-free fake program fires changed_ on Relink, and an Unload helper fires deleted_
 * before destroying an asset. Setting the "Shader" property, or a relink of the program the
 * material listens to, rebuilds the group from initial values in program order. Unloading that
 * program or a referenced texture must clear the material's pointer to it. A table of input cases
 * pins which reflected types get a property kind, which are hidden and what they start at, and the
 * copy tests move values position by position between materials.
 */
#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "properties/boolean_property.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/group_property.h"
#include "properties/int_property.h"
#include "properties/mat4_property.h"
#include "properties/resource_property.h"
#include "properties/vec3_property.h"
#include "resource/material.h"
#include "resource/shader_program.h"
#include "resource/texture.h"
#include "value_recorder.h"

namespace {

// A program without GL: reports whatever inputs it is given, and plays a successful relink.
class FakeShaderProgram : public ShaderProgram {
 public:
  // The base gets a null second argument, and the given inputs serve as the reflection result
  // until Relink replaces them.
  FakeShaderProgram(const std::string& name, std::vector<ShaderInput> inputs)
      : ShaderProgram(name, nullptr), inputs_(std::move(inputs)) {}

  // Validation always succeeds and both SetShader overloads do nothing, so Relink is the fake's
  // only way to change what it reports.
  bool Validate() override { return true; }
  std::vector<ShaderInput> GetShaderInputs() const override { return inputs_; }
  void SetShader(const std::string&, ShaderType) override {}
  void SetShader(const std::string&, const std::string&, ShaderType) override {}

  // The inputs are replaced before changed_ fires, so a listener that reads GetShaderInputs during
  // the notice sees the new list; swapping the two steps would rebuild from the old inputs.
  void Relink(std::vector<ShaderInput> inputs) {
    inputs_ = std::move(inputs);
    changed_.Invoke();
  }

 private:
  std::vector<ShaderInput> inputs_;
};

// Does what the asset manager does on an unload: announces the deletion, then destroys.
template <typename T>
void Unload(std::unique_ptr<T>& asset) {
  // deleted_ fires while the asset is still alive, so listeners can still compare against it or
  // unsubscribe; reset then frees it and nulls the caller's pointer, which is why tests take
  // a_.get() only before the unload.
  asset->deleted_.Invoke();
  asset.reset();
}

// Collects the input group's child names in stored order, which the tests compare against program
// order.
std::vector<std::string> ChildNames(const Material& material) {
  std::vector<std::string> names;
  for (Property* child : material.GetInputs()->GetProperties()) names.push_back(child->GetName());
  return names;
}

// On a missing child or one of another class this records a non-fatal failure naming the input and
// returns -1.0, so the calling test keeps running.
double DoubleInput(const Material& material, const std::string& name) {
  auto* property = dynamic_cast<DoubleProperty*>(material.GetInputs()->GetProperty(name));
  EXPECT_NE(property, nullptr) << name;
  return property != nullptr ? property->Get() : -1.0;
}

// One float, one RGB colour and model_matrix, which the table below marks as hidden.
const std::vector<ShaderInput> kSimpleInputs = {
    {"Shininess", ShaderInputType::Float},
    {"DiffuseColor", ShaderInputType::ColorRGB},
    {"model_matrix", ShaderInputType::Mat4},
};

// Matches the exact dynamic type with typeid rather than dynamic_cast, so an object of a class
// derived from Kind yields null just like a null pointer; each check thus proves the precise
// property class.
template <typename Kind>
Kind* As(Property* property) {
  if (property == nullptr || typeid(*property) != typeid(Kind)) return nullptr;
  return static_cast<Kind*>(property);
}

// One reflected input, and what the material must make of it: nothing (check empty), or a
// property of the checked kind and initial value, hidden or not.
struct InputCase {
  // Only the first field of a reflected input, its name, is used to look up the child.
  ShaderInput input;
  // The expected IsHidden value, checked only when check is non-empty.
  bool hidden;
  std::function<void(Property*)> check;  // empty: the input has no property kind
};

// Float and Double inputs both map to a DoubleProperty starting at 0.0.
void IsDouble(Property* p) {
  auto* d = As<DoubleProperty>(p);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Get(), 0.0);
}
// Vec3 and DVec3 inputs both map to a Vec3Property starting at the zero vector.
void IsVec3(Property* p) {
  auto* v = As<Vec3Property>(p);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Get(), glm::vec3(0.0f));
}
// Mat4 and DMat4 inputs start at the identity matrix, not at zero.
void IsMat4(Property* p) {
  auto* m = As<Mat4Property>(p);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Get(), glm::mat4(1.0f));
}
// Besides the 0 start, writes -3 and reads it back to show the property keeps signed values; UInt
// inputs get no property at all in the table.
void IsSignedInt(Property* p) {
  auto* i = As<IntProperty>(p);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->Get(), 0);
  i->Set(-3);
  EXPECT_EQ(i->Get(), -3);
}
void IsBool(Property* p) {
  auto* b = As<BooleanProperty>(p);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->Get());
}
// A texture input starts with no texture referenced.
void IsTexture(Property* p) {
  auto* t = As<ResourceProperty<Texture>>(p);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Get(), nullptr);
}
// Both colour kinds start at opaque white (1, 1, 1, 1) held as a vec4; only UsesAlpha tells RGB
// from RGBA.
void IsColor(Property* p, bool alpha) {
  auto* c = As<ColorProperty>(p);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->UsesAlpha(), alpha);
  EXPECT_EQ(c->Get(), glm::vec4(1.0f));
}
void IsRGB(Property* p) { IsColor(p, false); }
void IsRGBA(Property* p) { IsColor(p, true); }

// Rows with a null check (Vec4, UInt, DVec4, Unsupported) must yield no child. Steps has
// object_id's Int type and Shininess has point_light_atten_quad's Float type, yet only the second
// of each pair is hidden, so hiding follows the name, not the type.
const std::vector<InputCase> kInputTable = {
    {{"Shininess", ShaderInputType::Float}, false, IsDouble},
    {{"Exposure", ShaderInputType::Double}, false, IsDouble},
    {{"Offset", ShaderInputType::Vec3}, false, IsVec3},
    {{"Wind", ShaderInputType::DVec3}, false, IsVec3},
    {{"Tint", ShaderInputType::Vec4}, false, nullptr},
    {{"model_matrix", ShaderInputType::Mat4}, true, IsMat4},
    {{"Bones", ShaderInputType::DMat4}, false, IsMat4},
    {{"object_id", ShaderInputType::Int}, true, IsSignedInt},
    {{"Steps", ShaderInputType::Int}, false, IsSignedInt},
    {{"Seed", ShaderInputType::UInt}, false, nullptr},
    {{"UseFog", ShaderInputType::Bool}, false, IsBool},
    {{"DiffuseMap", ShaderInputType::Texture2D}, false, IsTexture},
    {{"DiffuseColor", ShaderInputType::ColorRGB}, false, IsRGB},
    {{"EdgeColor", ShaderInputType::ColorRGBA}, false, IsRGBA},
    {{"Weights", ShaderInputType::DVec4}, false, nullptr},
    {{"Environment", ShaderInputType::Unsupported}, false, nullptr},
    {{"dir_light_diffuse", ShaderInputType::Vec3}, true, IsVec3},
    {{"point_light_atten_quad", ShaderInputType::Float}, true, IsDouble},
    {{"spot_light_falloff", ShaderInputType::Float}, true, IsDouble},
    {{"screen_width", ShaderInputType::Int}, true, IsSignedInt},
};

TEST(MaterialInputs, EachReflectedInputBecomesItsPropertyKindInProgramOrder) {
  std::vector<ShaderInput> inputs;
  std::vector<std::string> expected_names;
  for (const InputCase& c : kInputTable) {
    inputs.push_back(c.input);
    // Only rows with a property kind are expected among the children, in table order.
    if (c.check) expected_names.push_back(c.input.name);
  }
  FakeShaderProgram program("Everything Shader", inputs);
  Material material("Everything Material", &program);
  // Constructing with the program does not build children; the group stays empty until the Shader
  // property is set.
  EXPECT_TRUE(material.GetInputs()->GetProperties().empty());

  // Setting the same program that was given to the constructor is what triggers the build here.
  material.GetShaderProperty()->Set(&program);
  EXPECT_EQ(ChildNames(material), expected_names);
  for (const InputCase& c : kInputTable) {
    SCOPED_TRACE(c.input.name);
    Property* property = material.GetInputs()->GetProperty(c.input.name);
    if (!c.check) {
      EXPECT_EQ(property, nullptr);
      continue;
    }
    // A fatal failure here returns from the whole test, so later rows go unchecked.
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->IsHidden(), c.hidden);
    c.check(property);
  }
}

TEST(MaterialInputs, AssetShapeAndGroupNaming) {
  FakeShaderProgram program("Blinn-Phong Shader", kSimpleInputs);
  FakeShaderProgram other("Other Shader", {});
  Material material("Blinn-Phong Material", &program);
  EXPECT_EQ(material.GetType(), AssetType::Material);
  EXPECT_EQ(material.GetShaderProgram(), &program);
  // The material has exactly two top-level properties, Shader first and the input group second;
  // CopyMaterial relies on this order when it copies by position.
  EXPECT_EQ(material.GetProperties(),
            (std::vector<Property*>{material.GetShaderProperty(), material.GetInputs()}));
  EXPECT_EQ(material.GetShaderProperty()->GetName(), "Shader");
  // The group is named after the program given at construction and labelled Shader Inputs.
  EXPECT_EQ(material.GetInputs()->GetName(), "Blinn-Phong Shader");
  EXPECT_EQ(material.GetInputs()->GetLabel(), "Shader Inputs");

  material.GetShaderProperty()->Set(&other);
  // Switching programs rebuilds only the children; the group keeps the first program's name.
  EXPECT_EQ(material.GetInputs()->GetName(), "Blinn-Phong Shader");

  Material empty("No Program", nullptr);
  EXPECT_EQ(empty.GetShaderProgram(), nullptr);
  // With a null program the group's name is empty.
  EXPECT_EQ(empty.GetInputs()->GetName(), "");
}

// Two programs and a material on the first one, its inputs built.
class MaterialTest : public ::testing::Test {
 protected:
  // Inputs are built at fixture construction, so each test starts with A's three children and the
  // material subscribed to A.
  MaterialTest() { material_->GetShaderProperty()->Set(a_.get()); }

  std::unique_ptr<FakeShaderProgram> a_ = std::make_unique<FakeShaderProgram>("A", kSimpleInputs);
  std::unique_ptr<FakeShaderProgram> b_ = std::make_unique<FakeShaderProgram>(
      "B", std::vector<ShaderInput>{{"NormalLength", ShaderInputType::Float},
                                    {"NormalColor", ShaderInputType::ColorRGB}});
  // Members initialise in declaration order, so a_ exists before material_ takes a_.get();
  // destruction runs in reverse, freeing material_ before either program.
  std::unique_ptr<Material> material_ = std::make_unique<Material>("M", a_.get());
};

TEST_F(MaterialTest, SettingTheSameProgramAgainRebuildsFromInitialValues) {
  GroupProperty* inputs = material_->GetInputs();
  inputs->GetProperty("Shininess")->Set(20.0);
  inputs->GetProperty("DiffuseColor")->Set(glm::vec3(1.0f, 0.0f, 0.0f));
  using Announcements = ValueRecorder<std::vector<Property*>>;
  Announcements announcements;
  // The recorder counts children_changed_ notices and is removed before it goes out of scope,
  // since the group outlives it.
  inputs->children_changed_.Add(&announcements, &Announcements::On);

  material_->GetShaderProperty()->Set(a_.get());
  // Re-setting the current program gives exactly one notice, not one per removed or added child.
  EXPECT_EQ(announcements.Count(), 1u);
  EXPECT_EQ(ChildNames(*material_),
            (std::vector<std::string>{"Shininess", "DiffuseColor", "model_matrix"}));
  // The 20.0 and the red set above are gone, so the children were rebuilt from initial values.
  EXPECT_EQ(DoubleInput(*material_, "Shininess"), 0.0);
  auto* color = dynamic_cast<ColorProperty*>(inputs->GetProperty("DiffuseColor"));
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->Get(), glm::vec4(1.0f));
  inputs->children_changed_.Remove(&announcements, &Announcements::On);
}

TEST_F(MaterialTest, SettingAnotherProgramRebuildsAndMovesTheSubscription) {
  material_->GetShaderProperty()->Set(b_.get());
  EXPECT_EQ(ChildNames(*material_), (std::vector<std::string>{"NormalLength", "NormalColor"}));
  // The material's changed_ listener moved: A's set is empty and B holds exactly one entry.
  EXPECT_TRUE(a_->changed_.Empty());
  EXPECT_EQ(b_->changed_.Size(), 1u);

  material_->GetInputs()->GetProperty("NormalLength")->Set(0.1);
  // A relink of the former program must not reach the material, so NormalLength keeps the 0.1 set
  // just before.
  a_->Relink({{"Other", ShaderInputType::Bool}});
  EXPECT_EQ(ChildNames(*material_), (std::vector<std::string>{"NormalLength", "NormalColor"}));
  EXPECT_EQ(DoubleInput(*material_, "NormalLength"), 0.1);
}

TEST_F(MaterialTest, RelinkOfTheCurrentProgramRebuildsFromItsNewInputs) {
  a_->Relink({{"Shininess", ShaderInputType::Float}, {"UseFog", ShaderInputType::Bool}});
  EXPECT_EQ(ChildNames(*material_), (std::vector<std::string>{"Shininess", "UseFog"}));
  // An empty relink leaves the group with no children.
  a_->Relink({});
  EXPECT_TRUE(material_->GetInputs()->GetProperties().empty());
}

TEST(MaterialListening, ANewMaterialFollowsARelinkOfTheProgramItWasGiven) {
  FakeShaderProgram program("P", {});
  Material material("M", &program);
  // The constructor alone subscribes to the program, so without any Set a relink builds all three
  // children.
  program.Relink(kSimpleInputs);
  EXPECT_EQ(material.GetInputs()->GetProperties().size(), 3u);
}

// The program dies while the material lives on: the material must let go of it at the deleted
// notice and never reach it again (ASan reports the use of the freed program otherwise).
TEST_F(MaterialTest, UnloadedProgramEmptiesInputsAndIsNeverTouchedAgain) {
  Unload(a_);
  EXPECT_EQ(material_->GetShaderProgram(), nullptr);
  EXPECT_TRUE(material_->GetInputs()->GetProperties().empty());

  // After the unload the material can take a new program and follows that program's relinks.
  material_->GetShaderProperty()->Set(b_.get());
  EXPECT_EQ(ChildNames(*material_), (std::vector<std::string>{"NormalLength", "NormalColor"}));
  b_->Relink({{"Shininess", ShaderInputType::Float}});
  EXPECT_EQ(ChildNames(*material_), std::vector<std::string>{"Shininess"});
  material_.reset();
  // Relinking B after the material is gone shows the material removed itself from B's changed_
  // set.
  b_->Relink({});
}

// The material lives on after its program was unloaded: it shows no program and no inputs, a
// later Set(nullptr) keeps it so, and its destruction reaches neither the freed program (ASan)
// nor the other one.
TEST_F(MaterialTest, MaterialOutlivesItsUnloadedProgramUntilDestruction) {
  Unload(a_);
  EXPECT_EQ(material_->GetShaderProgram(), nullptr);
  EXPECT_TRUE(material_->GetInputs()->GetProperties().empty());
  // Set(nullptr) while already at null must neither reach the freed program nor subscribe to
  // anything.
  material_->GetShaderProperty()->Set(nullptr);
  EXPECT_EQ(material_->GetShaderProgram(), nullptr);
  EXPECT_TRUE(material_->GetInputs()->GetProperties().empty());
  // B was never assigned, so neither of its sets holds an entry.
  EXPECT_TRUE(b_->changed_.Empty());
  EXPECT_TRUE(b_->deleted_.Empty());
  material_.reset();
  EXPECT_TRUE(b_->changed_.Empty());
}

TEST_F(MaterialTest, DestroyedMaterialLeavesNothingInTheProgramsSets) {
  material_.reset();
  // Destruction removes the material from both sets of its program, so the Relink and Unload that
  // follow fire into empty sets.
  EXPECT_TRUE(a_->changed_.Empty());
  EXPECT_TRUE(a_->deleted_.Empty());
  a_->Relink({});
  Unload(a_);
}

// A silent copy of "Shader" moves the property to another program without telling the
// material, which still listens to the old one; unloading the old one must still release it.
TEST_F(MaterialTest, SilentShaderCopyThenUnloadOfTheOldProgramIsSafe) {
  Material other("Other", b_.get());
  // Other is built on B and set to B, so its Shader property holds B.
  other.GetShaderProperty()->Set(b_.get());
  material_->GetShaderProperty()->CopyFrom(other.GetShaderProperty());
  // GetShaderProgram reports B straight after the copy, so the material reads its program from the
  // property.
  EXPECT_EQ(material_->GetShaderProgram(), b_.get());

  Unload(a_);
  // Unloading A must not clear the program, since the material now points at B.
  EXPECT_EQ(material_->GetShaderProgram(), b_.get());
  b_->Relink({{"UseFog", ShaderInputType::Bool}});
  EXPECT_EQ(ChildNames(*material_), std::vector<std::string>{"UseFog"});
  material_.reset();
}

TEST_F(MaterialTest, UnloadedTextureInputLetsGo) {
  std::unique_ptr<FakeShaderProgram> textured = std::make_unique<FakeShaderProgram>(
      "Textured", std::vector<ShaderInput>{{"DiffuseMap", ShaderInputType::Texture2D}});
  const unsigned char rgba[4] = {255, 255, 255, 255};
  auto texture = std::make_unique<Texture>("White", 1, 1, rgba);
  material_->GetShaderProperty()->Set(textured.get());
  // Sets the DiffuseMap child by name to the texture.
  SetChildValue<Texture*>(material_->GetInputs(), "DiffuseMap", texture.get());
  auto* map =
      dynamic_cast<ResourceProperty<Texture>*>(material_->GetInputs()->GetProperty("DiffuseMap"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Get(), texture.get());

  Unload(texture);
  // The same property object now holds null, so the texture's unload cleared the reference in
  // place rather than through a rebuild.
  EXPECT_EQ(map->Get(), nullptr);
  material_.reset();
}

// Copies a material's properties into another one position by position, as a duplicate would.
void CopyMaterial(Material& to, const Material& from) {
  const std::vector<Property*>& target = to.GetProperties();
  const std::vector<Property*>& source = from.GetProperties();
  // A fatal failure here returns only from this helper; the calling test carries on.
  ASSERT_EQ(target.size(), source.size());
  // Index 0 copies the Shader property and index 1 the input group.
  for (std::size_t i = 0; i < target.size(); ++i) target[i]->CopyFrom(source[i]);
}

TEST(MaterialCopy, CopyBetweenMaterialsWithDifferentInputCounts) {
  auto texture_source = std::make_unique<FakeShaderProgram>(
      "Rich", std::vector<ShaderInput>{{"Shininess", ShaderInputType::Float},
                                       {"DiffuseMap", ShaderInputType::Texture2D},
                                       {"UseFog", ShaderInputType::Bool},
                                       {"model_matrix", ShaderInputType::Mat4}});
  auto plain = std::make_unique<FakeShaderProgram>(
      "Plain", std::vector<ShaderInput>{{"Shininess", ShaderInputType::Float},
                                        {"Color", ShaderInputType::ColorRGB}});
  const unsigned char rgba[4] = {1, 2, 3, 4};
  auto texture = std::make_unique<Texture>("T", 1, 1, rgba);

  auto rich = std::make_unique<Material>("Rich Material", texture_source.get());
  rich->GetShaderProperty()->Set(texture_source.get());
  SetChildValue<double>(rich->GetInputs(), "Shininess", 20.0);
  SetChildValue<Texture*>(rich->GetInputs(), "DiffuseMap", texture.get());
  auto small = std::make_unique<Material>("Small Material", plain.get());
  small->GetShaderProperty()->Set(plain.get());
  SetChildValue<double>(small->GetInputs(), "Shininess", 7.0);

  // Larger into smaller: the common first input is copied, the mismatched second is not, the
  // target keeps its own two children.
  std::vector<Property*> small_children = small->GetInputs()->GetProperties();
  CopyMaterial(*small, *rich);
  // Copying the Shader property makes small report Rich's program, yet the pointer comparison
  // below shows small keeps its own two child objects.
  EXPECT_EQ(small->GetShaderProgram(), texture_source.get());
  EXPECT_EQ(small->GetInputs()->GetProperties(), small_children);
  EXPECT_EQ(DoubleInput(*small, "Shininess"), 20.0);
  // The source is left unchanged by the copy.
  EXPECT_EQ(DoubleInput(*rich, "Shininess"), 20.0);

  // Smaller into larger: only the first input changes; the texture reference stays.
  SetChildValue<double>(small->GetInputs(), "Shininess", 3.0);
  CopyMaterial(*rich, *small);
  // Only the Shininess value is copied back; rich keeps all four children and its texture.
  EXPECT_EQ(rich->GetInputs()->GetProperties().size(), 4u);
  EXPECT_EQ(DoubleInput(*rich, "Shininess"), 3.0);
  auto* map =
      dynamic_cast<ResourceProperty<Texture>*>(rich->GetInputs()->GetProperty("DiffuseMap"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Get(), texture.get());

  // Every program and the texture can go in any order; nothing dangles.
  Unload(plain);
  Unload(texture);
  EXPECT_EQ(map->Get(), nullptr);
  // Small's Shader property also points at Rich after the first copy, so this one unload clears
  // the program of both materials.
  Unload(texture_source);
  EXPECT_EQ(rich->GetShaderProgram(), nullptr);
  EXPECT_EQ(small->GetShaderProgram(), nullptr);
  // The materials are destroyed after every program and the texture are gone, and must touch none
  // of them.
  rich.reset();
  small.reset();
}

}  // namespace
