/*
 * Checks the asset picker bound to a mesh resource property: the name it shows, how it follows
 * renames and unloading of the shown asset, how a pick reaches the property, and that a destroyed
 * picker leaves no entries behind. The fixture owns two meshes and one property. MakePicker wires
 * both ways: the picker's value_changed_ goes into the property's Set, and the property's
 * value_changed_ comes back as OnSetResource<Mesh>. The tests expect a picker to hold entries only
 * on the asset it currently shows.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "properties/resource_property.h"
#include "resource/mesh.h"
#include "resource/texture.h"
#include "widget_test_support.h"
#include "widgets/asset_picker.h"

namespace {

// Renames as the asset browser does: store the name, then announce it.
void Rename(Asset& asset, const std::string& name) {
  asset.SetName(name);
  asset.name_changed_.Invoke(name);
}

// Unloads as the asset manager does: announce, then destroy.
void Unload(std::unique_ptr<Mesh>& asset) {
  // Listeners get deleted_ while the mesh is still alive; only then does reset free it and leave
  // the pointer null.
  asset->deleted_.Invoke();
  asset.reset();
}

class AssetPickerTest : public ::testing::Test {
 protected:
  // Binds a picker to the property as the inspector does.
  std::unique_ptr<AssetPicker> MakePicker() {
    // A fresh property holds no asset, so the picker then starts with an empty name.
    Asset* current = property_.GetAsset();
    auto picker = std::make_unique<AssetPicker>(current ? current->GetName() : "", AssetType::Mesh);
    // The picker's value goes to the property through the base-class Set, hence the cast of
    // &property_ to ResourcePropertyBase*.
    picker->AddTarget(&property_, picker->value_changed_,
                      static_cast<ResourcePropertyBase*>(&property_), &ResourcePropertyBase::Set);
    // Property changes come back into the picker typed as Mesh; this entry lives on
    // property_.value_changed_, which the destruction test expects to be empty once the picker is
    // gone.
    picker->Subscribe(&property_, property_.value_changed_, picker.get(),
                      &AssetPicker::OnSetResource<Mesh>);
    // Showing the current asset is what the later tests expect to make the picker follow that
    // asset's renames and unloading.
    picker->OnSetValue(current);
    // The counter is attached last, so redraws caused while binding are not counted.
    picker->redraw_.Add(&redraws_, &NoticeCounter::On);
    return picker;
  }

  // Members are destroyed in reverse order, so property_ goes before the meshes it may still point
  // at.
  std::unique_ptr<Mesh> cube_ = std::make_unique<Mesh>("Cube", MeshType::Triangles);
  std::unique_ptr<Mesh> cone_ = std::make_unique<Mesh>("Cone", MeshType::Triangles);
  ResourceProperty<Mesh> property_{"Mesh"};
  NoticeCounter redraws_;
};

TEST_F(AssetPickerTest, ShowsTheNameAndFollowsRenamesOfTheShownAssetOnly) {
  property_.Set(cube_.get());
  auto picker = MakePicker();
  EXPECT_EQ(picker->GetNameField()->text(), "Cube");
  EXPECT_FALSE(picker->GetNameField()->isEnabled());
  Rename(*cube_, "Box");
  EXPECT_EQ(picker->GetNameField()->text(), "Box");
  // Exactly one redraw, for the rename alone.
  EXPECT_EQ(redraws_.count, 1);

  property_.Set(cone_.get());
  EXPECT_EQ(picker->GetNameField()->text(), "Cone");
  Rename(*cube_, "Crate");
  EXPECT_EQ(picker->GetNameField()->text(), "Cone");
  // Neither the picker nor the property keeps an entry on the cube once the property points at the
  // cone.
  EXPECT_EQ(cube_->name_changed_.Size(), 0u);
  EXPECT_EQ(cube_->deleted_.Size(), 0u);
  EXPECT_EQ(picker->GetShownAsset(), cone_.get());
}

TEST_F(AssetPickerTest, UnloadedAssetLeavesAnEmptyName) {
  // Several pickers and properties, so that both orders of the deletion notice's entries (the
  // property's own and the pickers') occur.
  property_.Set(cube_.get());
  std::vector<std::unique_ptr<AssetPicker>> pickers;
  // Four pickers on the same property give the cube's deleted_ and the property's value_changed_
  // several entries each.
  for (int i = 0; i < 4; ++i) pickers.push_back(MakePicker());
  std::vector<std::unique_ptr<ResourceProperty<Mesh>>> others;
  std::vector<std::unique_ptr<AssetPicker>> other_pickers;
  for (int i = 0; i < 4; ++i) {
    others.push_back(std::make_unique<ResourceProperty<Mesh>>("Mesh"));
    others.back()->Set(cube_.get());
    auto picker = std::make_unique<AssetPicker>("Cube", AssetType::Mesh);
    picker->Subscribe(others.back().get(), others.back()->value_changed_, picker.get(),
                      &AssetPicker::OnSetResource<Mesh>);
    // These pickers only follow their own property; nothing writes back from them.
    picker->OnSetValue(cube_.get());
    other_pickers.push_back(std::move(picker));
  }
  // One deleted_ notice must reach every picker and every property, whichever entry runs first,
  // even as entries drop out during it.
  Unload(cube_);
  for (auto& picker : pickers) {
    EXPECT_EQ(picker->GetNameField()->text(), "");
    EXPECT_EQ(picker->GetShownAsset(), nullptr);
  }
  for (auto& picker : other_pickers) EXPECT_EQ(picker->GetNameField()->text(), "");
  // The property dropped its reference too, so it no longer points at the freed mesh.
  EXPECT_EQ(property_.Get(), nullptr);
}

TEST_F(AssetPickerTest, PickedAssetSetsTheProperty) {
  auto picker = MakePicker();
  EXPECT_EQ(picker->GetNameField()->text(), "");
  // A pick writes the property, and the name field then follows through the property's notice.
  picker->OnAssetPicked(cone_.get());
  EXPECT_EQ(property_.Get(), cone_.get());
  EXPECT_EQ(picker->GetNameField()->text(), "Cone");
  // An asset of another kind clears the reference.
  Texture texture("Checker", 1, 1, std::vector<unsigned char>(4, 255).data());
  picker->OnAssetPicked(&texture);
  EXPECT_EQ(property_.Get(), nullptr);
  EXPECT_EQ(picker->GetNameField()->text(), "");
}

TEST_F(AssetPickerTest, ButtonRequestsAPickerForItsKind) {
  struct Requests {
    void On(AssetType type, AssetPicker& picker) { seen.push_back({type, &picker}); }
    std::vector<std::pair<AssetType, AssetPicker*>> seen;
  } requests;
  auto picker = MakePicker();
  // Handlers receive both the kind and the picker, so one handler can tell which picker asked.
  picker->picker_requested_.Add(&requests, &Requests::On);
  EXPECT_EQ(picker->GetButton()->text(), "...");
  EXPECT_EQ(picker->GetButton()->maximumWidth(), 25);
  picker->GetButton()->click();
  ASSERT_EQ(requests.seen.size(), 1u);
  EXPECT_EQ(requests.seen[0].first, AssetType::Mesh);
  EXPECT_EQ(requests.seen[0].second, picker.get());
}

TEST_F(AssetPickerTest, DestroyedPickerLeavesNoEntryInTheAssetOrProperty) {
  property_.Set(cube_.get());
  // Created and destroyed at once: the destructor alone has to take away every entry it added.
  MakePicker().reset();
  EXPECT_EQ(cube_->name_changed_.Size(), 0u);
  EXPECT_EQ(cube_->deleted_.Size(), 1u);  // the property's own
  EXPECT_TRUE(property_.value_changed_.Empty());
  // Firing both notices after the picker is gone checks that no entry of it remains.
  Rename(*cube_, "Box");
  Unload(cube_);
}

TEST_F(AssetPickerTest, ForgottenAssetIsNotTouchedAgain) {
  property_.Set(cube_.get());
  auto picker = MakePicker();
  // The whole scene goes without notices: the page forgets its engine objects first.
  InspectableWidget::ReleaseAllInTree(picker.get());
  EXPECT_EQ(picker->GetShownAsset(), nullptr);
  property_.Set(nullptr);
  cube_.reset();
  // The release already forgot the cube, so neither this call nor the destructor below has
  // anything of the freed cube to reach.
  picker->OnSetValue(nullptr);
  picker.reset();
  // The property stood for an object of the same dead scene; it is never invoked again.
  property_.value_changed_.Clear();
}

}  // namespace
