/*
 * Tests ResourceProperty<T>, a property holding a pointer to an asset. Set stores the pointer,
 * fires value_changed_ and registers the property's AssetDeleted handler on the asset's deleted_
 * event, so an unload clears the pointer. Unload mimics the asset manager: it announces the
 * deletion, then destroys the asset. The fixture records every value the mesh property announces.
 * The cases cover registration moving between assets, setting through base pointers, silent copies
 * through CopyFrom, and replacement through replaced_.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "properties/double_property.h"
#include "properties/resource_property.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/texture.h"
#include "value_recorder.h"

namespace {

// Does what the asset manager does on an unload: announces the deletion, then destroys.
template <typename T>
void Unload(std::unique_ptr<T>& asset) {
  // The notice runs while the asset still exists, so handlers can unregister from it before reset
  // frees it.
  asset->deleted_.Invoke();
  asset.reset();
}

// A one-pixel texture, used as an asset of the wrong kind for a mesh property.
std::unique_ptr<Texture> MakeTexture(const std::string& name) {
  const unsigned char rgba[4] = {1, 2, 3, 4};
  return std::make_unique<Texture>(name, 1, 1, rgba);
}

// A mesh property with a recorder on its value set and two meshes it can point at.
class ResourcePropertyTest : public ::testing::Test {
 protected:
  // Attached at construction, so the recorder sees every announcement from the first Set on.
  ResourcePropertyTest() { property_->value_changed_.Add(&recorder_, &ValueRecorder<Mesh*>::On); }

  std::unique_ptr<Mesh> a_ = std::make_unique<Mesh>("a", MeshType::Triangles);
  std::unique_ptr<Mesh> b_ = std::make_unique<Mesh>("b", MeshType::Lines);
  std::unique_ptr<ResourceProperty<Mesh>> property_ =
      std::make_unique<ResourceProperty<Mesh>>("Mesh");
  ValueRecorder<Mesh*> recorder_;
};

// Through the base pointer, each instantiation reports its own AssetType and starts empty,
// unlocked, visible and notifying.
TEST(ResourcePropertyKind, ConstructionIsEmptyAndTakesTheKindOfItsAssetType) {
  ResourceProperty<Texture> texture("Texture");
  ResourceProperty<Mesh> mesh("Mesh");
  ResourceProperty<Material> material("Material");
  ResourceProperty<ShaderProgram> shader("Shader");
  const struct {
    ResourcePropertyBase* property;
    AssetType type;
  } cases[] = {
      {&texture, AssetType::Texture},
      {&mesh, AssetType::Mesh},
      {&material, AssetType::Material},
      {&shader, AssetType::ShaderProgram},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property->GetName());
    EXPECT_EQ(c.property->GetAssetType(), c.type);
    EXPECT_EQ(c.property->GetAsset(), nullptr);
    EXPECT_FALSE(c.property->IsLocked());
    EXPECT_FALSE(c.property->IsHidden());
    EXPECT_TRUE(c.property->IsNotifying());
  }
}

// Setting the same mesh twice notifies twice but leaves a single registration, so Set adds no
// duplicate handler.
TEST_F(ResourcePropertyTest, SetStoresRegistersOnceAndNotifiesEveryTime) {
  property_->Set(a_.get());
  property_->Set(a_.get());
  EXPECT_EQ(property_->Get(), a_.get());
  EXPECT_EQ(property_->GetAsset(), a_.get());
  EXPECT_EQ(recorder_.values, (std::vector<Mesh*>{a_.get(), a_.get()}));
  EXPECT_EQ(a_->deleted_.Size(), 1u);
  EXPECT_TRUE(a_->deleted_.Contains(property_.get(), &ResourceProperty<Mesh>::AssetDeleted));
}

// After a then b, only b holds a registration. Unloading a leaves the property and the recorder at
// {a, b}; unloading b clears it and announces null.
TEST_F(ResourcePropertyTest, SetMovesTheRegistrationToTheNewAsset) {
  Mesh* a = a_.get();
  Mesh* b = b_.get();
  property_->Set(a);
  property_->Set(b);
  EXPECT_TRUE(a_->deleted_.Empty());
  EXPECT_EQ(b_->deleted_.Size(), 1u);

  Unload(a_);
  EXPECT_EQ(property_->Get(), b);
  EXPECT_EQ(recorder_.values, (std::vector<Mesh*>{a, b}));

  Unload(b_);
  EXPECT_EQ(property_->Get(), nullptr);
  EXPECT_EQ(recorder_.values, (std::vector<Mesh*>{a, b, nullptr}));
}

// Set(nullptr) notifies even on an empty property, and clearing a removes its registration.
TEST_F(ResourcePropertyTest, SetNullOnAnEmptyPropertyNotifiesNullAndRegistersNothing) {
  property_->Set(nullptr);
  EXPECT_EQ(recorder_.values, std::vector<Mesh*>{nullptr});
  property_->Set(a_.get());
  property_->Set(nullptr);
  EXPECT_TRUE(a_->deleted_.Empty());
  EXPECT_EQ(recorder_.values, (std::vector<Mesh*>{nullptr, a_.get(), nullptr}));
}

// The asset is gone after the unload: the property must neither keep it nor reach it again,
// whether through the next Set, a CopyFrom or its destructor (ASan reports any such access).
TEST_F(ResourcePropertyTest, UnloadClearsAndTheAssetIsNeverTouchedAgain) {
  property_->Set(a_.get());
  Mesh* seen_during_notice = a_.get();
  // Reads Get() inside the notice: it must already be null, so the pointer is cleared before
  // value_changed_ fires.
  struct Reader {
    ResourceProperty<Mesh>* property;
    Mesh** seen;
    void On(Mesh* mesh) {
      EXPECT_EQ(mesh, property->Get());
      *seen = property->Get();
    }
  } reader{property_.get(), &seen_during_notice};
  property_->value_changed_.Add(&reader, &Reader::On);

  Unload(a_);
  EXPECT_EQ(property_->Get(), nullptr);
  EXPECT_EQ(seen_during_notice, nullptr);
  EXPECT_EQ(recorder_.values.back(), nullptr);

  property_->Set(b_.get());
  EXPECT_EQ(property_->Get(), b_.get());
  property_->value_changed_.Remove(&reader, &Reader::On);

  // b is released first, then unloaded; the CopyFrom and the destruction that follow must not
  // reach the freed mesh.
  ResourceProperty<Mesh> empty("Empty");
  property_->Set(nullptr);
  Unload(b_);
  property_->CopyFrom(&empty);
  property_.reset();
}

// Destroying the property removes its handler from a, so the later unload invokes nothing.
TEST_F(ResourcePropertyTest, UnloadAfterThePropertyDiedCallsNothing) {
  property_->Set(a_.get());
  property_.reset();
  EXPECT_TRUE(a_->deleted_.Empty());
  Unload(a_);
}

// Through ResourcePropertyBase, a texture is refused by clearing to null: a loses its registration
// and the texture gains none. The recorder reads a, null (from the texture), b, null.
TEST_F(ResourcePropertyTest, SetThroughAssetPointerAcceptsOnlyItsOwnKind) {
  std::unique_ptr<Texture> texture = MakeTexture("t");
  ResourcePropertyBase* base = property_.get();

  base->Set(static_cast<Asset*>(a_.get()));
  EXPECT_EQ(property_->Get(), a_.get());
  EXPECT_EQ(a_->deleted_.Size(), 1u);

  base->Set(static_cast<Asset*>(texture.get()));
  EXPECT_EQ(property_->Get(), nullptr);
  EXPECT_TRUE(a_->deleted_.Empty());
  EXPECT_TRUE(texture->deleted_.Empty());

  base->Set(static_cast<Asset*>(b_.get()));
  base->Set(static_cast<Asset*>(nullptr));
  EXPECT_EQ(property_->Get(), nullptr);
  EXPECT_TRUE(b_->deleted_.Empty());
  EXPECT_EQ(recorder_.values, (std::vector<Mesh*>{a_.get(), nullptr, b_.get(), nullptr}));
}

// Property::Set with a Mesh* lands in the resource slot and notifies like a direct Set.
TEST_F(ResourcePropertyTest, SetThroughPropertyPointerUsesTheSlotOfItsKind) {
  Property* base = property_.get();
  base->Set(b_.get());
  EXPECT_EQ(property_->Get(), b_.get());
  EXPECT_EQ(recorder_.values, std::vector<Mesh*>{b_.get()});
}

// Property::Set with a texture or a double aborts on an assertion whose message contains "false".
TEST_F(ResourcePropertyTest, SetOfAnotherKindFailsTheAssertion) {
  std::unique_ptr<Texture> texture = MakeTexture("t");
  Property* base = property_.get();
  EXPECT_DEATH(base->Set(texture.get()), "false");
  EXPECT_DEATH(base->Set(1.0), "false");
}

// With notification off the pointer still changes, and the unload still clears it, but nothing is
// recorded.
TEST_F(ResourcePropertyTest, NotifyOffChangesThePointerSilently) {
  property_->SetNotify(false);
  property_->Set(a_.get());
  EXPECT_EQ(property_->Get(), a_.get());
  Unload(a_);
  EXPECT_EQ(property_->Get(), nullptr);
  EXPECT_TRUE(recorder_.values.empty());
}

// CopyFrom copies the pointer and the locked and hidden flags, but not the name, and announces
// nothing. Its registration moves from a to b, which then holds two: other's and the copy's.
TEST_F(ResourcePropertyTest, CopyFromCopiesReferenceAndFlagsSilentlyAndMovesTheRegistration) {
  property_->Set(a_.get());
  recorder_.values.clear();
  ResourceProperty<Mesh> other("Other");
  other.Set(b_.get());
  other.SetLocked(true);
  other.SetHidden(true);

  property_->CopyFrom(&other);
  EXPECT_EQ(property_->Get(), b_.get());
  EXPECT_EQ(property_->GetName(), "Mesh");
  EXPECT_TRUE(property_->IsLocked());
  EXPECT_TRUE(property_->IsHidden());
  EXPECT_TRUE(recorder_.values.empty());
  EXPECT_TRUE(a_->deleted_.Empty());
  EXPECT_EQ(b_->deleted_.Size(), 2u);  // the copy and the original

  Unload(a_);
  EXPECT_EQ(property_->Get(), b_.get());
  EXPECT_TRUE(recorder_.values.empty());

  // One unload clears both; only property_ notifies, because other has no recorder.
  Unload(b_);
  EXPECT_EQ(property_->Get(), nullptr);
  EXPECT_EQ(other.Get(), nullptr);
  EXPECT_EQ(recorder_.values, std::vector<Mesh*>{nullptr});
}

// A null source, a texture property and a double property each leave the pointer, the flags and
// both registrations as they were.
TEST_F(ResourcePropertyTest, CopyFromNullOrAnotherKindDoesNothing) {
  property_->Set(a_.get());
  std::unique_ptr<Texture> texture = MakeTexture("t");
  ResourceProperty<Texture> texture_property("Texture");
  texture_property.Set(texture.get());
  texture_property.SetLocked(true);
  DoubleProperty number("Number", 2.0);

  property_->CopyFrom(nullptr);
  property_->CopyFrom(&texture_property);
  property_->CopyFrom(&number);
  EXPECT_EQ(property_->Get(), a_.get());
  EXPECT_FALSE(property_->IsLocked());
  EXPECT_EQ(a_->deleted_.Size(), 1u);
  EXPECT_EQ(texture->deleted_.Size(), 1u);
}

// The notify flag is copied too, so the property turns silent while releasing a.
TEST_F(ResourcePropertyTest, CopyFromAnEmptyPropertyReleasesTheOldAsset) {
  property_->Set(a_.get());
  ResourceProperty<Mesh> empty("Empty");
  empty.SetNotify(false);
  property_->CopyFrom(&empty);
  EXPECT_EQ(property_->Get(), nullptr);
  EXPECT_FALSE(property_->IsNotifying());
  EXPECT_TRUE(a_->deleted_.Empty());
}

// One unload reaches every property that refers to the asset, and each lets go.
TEST_F(ResourcePropertyTest, UnloadReachesEveryReferringProperty) {
  // Five properties refer to a: four here, plus property_ below.
  std::vector<std::unique_ptr<ResourceProperty<Mesh>>> others;
  for (int i = 0; i < 4; ++i) {
    others.push_back(std::make_unique<ResourceProperty<Mesh>>("Mesh " + std::to_string(i)));
    others.back()->Set(a_.get());
  }
  property_->Set(a_.get());
  Unload(a_);
  EXPECT_EQ(property_->Get(), nullptr);
  for (const auto& other : others) EXPECT_EQ(other->Get(), nullptr);
  others.clear();
}

// What the asset manager does when an import takes an asset's place: the replacement notice,
// then the deletion notice, then the old asset goes. Every property that referred to it refers
// to the new asset and is registered with it alone; each notifies as Set does, a silent one
// silently.
TEST_F(ResourcePropertyTest, ReplacementMovesEveryReferenceAndItsRegistration) {
  // Same name and type as a, standing for an imported asset that takes a's place.
  auto replacement = std::make_unique<Mesh>("a", MeshType::Triangles);
  std::vector<std::unique_ptr<ResourceProperty<Mesh>>> others;
  for (int i = 0; i < 3; ++i) {
    others.push_back(std::make_unique<ResourceProperty<Mesh>>("Mesh " + std::to_string(i)));
    others.back()->Set(a_.get());
  }
  // The last one is silent; its recorder below must stay empty.
  others.back()->SetNotify(false);
  ValueRecorder<Mesh*> first;
  others.front()->value_changed_.Add(&first, &ValueRecorder<Mesh*>::On);
  ValueRecorder<Mesh*> silent;
  others.back()->value_changed_.Add(&silent, &ValueRecorder<Mesh*>::On);
  property_->Set(a_.get());
  // Refers to b, so it must be untouched by a's replacement and still hold one registration on b's
  // replaced_.
  ResourceProperty<Mesh> elsewhere("Elsewhere");
  elsewhere.Set(b_.get());
  recorder_.values.clear();

  // After this notice every property already points at the replacement, so a's deletion notice
  // that follows clears none of them.
  a_->replaced_.Invoke(*replacement);
  Unload(a_);
  EXPECT_EQ(property_->Get(), replacement.get());
  for (const auto& other : others) EXPECT_EQ(other->Get(), replacement.get());
  EXPECT_EQ(elsewhere.Get(), b_.get());
  EXPECT_EQ(recorder_.values, std::vector<Mesh*>{replacement.get()});
  EXPECT_EQ(first.values, std::vector<Mesh*>{replacement.get()});
  EXPECT_TRUE(silent.values.empty());
  // Four registrations each on deleted_ and replaced_: property_ and the three others.
  EXPECT_EQ(replacement->deleted_.Size(), 4u);
  EXPECT_EQ(replacement->replaced_.Size(), 4u);
  EXPECT_EQ(b_->replaced_.Size(), 1u);

  // The new asset's own unload reaches them all.
  Unload(replacement);
  EXPECT_EQ(property_->Get(), nullptr);
  for (const auto& other : others) EXPECT_EQ(other->Get(), nullptr);
}

}  // namespace
