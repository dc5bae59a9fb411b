// The asset browser over a real scene: what it lists, how it follows the manager, renaming in
// place, the delete key, the pickers it serves, and scene switches that leave nothing dangling.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "hierarchy/asset_browser.h"
#include "hierarchy/q_asset_widget_item.h"
#include "logger.h"
#include "offscreen_context.h"
#include "opengl/glsl_shader_factory.h"
#include "program_directory.h"
#include "properties/resource_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/shader_program.h"
#include "resource/texture.h"
#include "scene/scene.h"
#include "widget_test_support.h"
#include "widgets/asset_picker.h"
#include "widgets/asset_picker_dialog.h"
#include "widgets/inspector.h"

namespace {

std::vector<std::string> ListTexts(const QListWidget& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.count(); ++i) texts.push_back(list.item(i)->text().toStdString());
  return texts;
}

template <typename T>
void AppendVisible(const std::vector<T*>& assets, std::vector<std::string>& names) {
  for (const T* asset : assets)
    if (!asset->IsHidden()) names.push_back(asset->GetName());
}

bool SameIcon(const QIcon& a, const QIcon& b) {
  return a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}

// A scene with a browser and an inspector wired as the main window wires them. Scenes are made
// with a current context shared with the global one and the built-in assets beside the program.
class AssetBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context_.Create(OffscreenContext::Sharing::kGlobal));
    directory_.Enter();
    Debug::Log.AttachListener("AssetBrowserTest", [this](std::string message, Priority) {
      log_.push_back(message);
    });

    inspector_ = std::make_unique<Inspector>();
    browser_ = std::make_unique<AssetBrowser>();
    QObject::connect(browser_.get(), &AssetBrowser::InspectableAdded, inspector_.get(),
                     &Inspector::OnAddInspectable);
    QObject::connect(browser_.get(), &AssetBrowser::InspectableSelected, inspector_.get(),
                     &Inspector::OnSelectInspectable);
    QObject::connect(browser_.get(), &AssetBrowser::InspectableAdded,
                     [this](InspectableItem&) { ++added_; });
    QObject::connect(browser_.get(), &AssetBrowser::InspectableSelected,
                     [this](InspectableItem* item) { selected_.push_back(item); });
    QObject::connect(browser_.get(), &AssetBrowser::RedrawRequested, [this] { ++redraws_; });
    scene_ = std::make_unique<Scene>("Test Scene", factory_);
    browser_->SetScene(*scene_);
  }

  void TearDown() override {
    // As in the main window: the panels go first (the inspector with the pages), then the scene.
    inspector_.reset();
    browser_.reset();
    scene_.reset();
    Debug::Log.DetachListener("AssetBrowserTest");
    directory_.Restore();
    context_.DoneCurrent();
  }

  AssetManager& Manager() { return scene_->GetAssetManager(); }

  QAssetWidgetItem* ItemNamed(const std::string& name) const {
    for (int i = 0; i < browser_->count(); ++i)
      if (browser_->item(i)->text().toStdString() == name)
        return dynamic_cast<QAssetWidgetItem*>(browser_->item(i));
    return nullptr;
  }

  // The first asset picker on an item's page.
  static AssetPicker* PickerOn(QAssetWidgetItem& item) {
    return item.GetWidget()->findChild<AssetPicker*>();
  }

  std::vector<std::string> VisibleNames() {
    std::vector<std::string> names;
    AppendVisible(Manager().GetTextures(), names);
    AppendVisible(Manager().GetMaterials(), names);
    AppendVisible(Manager().GetMeshes(), names);
    AppendVisible(Manager().GetShaderPrograms(), names);
    return names;
  }

  OffscreenContext context_;
  ProgramDirectory directory_;
  GLSLShaderFactory factory_;
  std::unique_ptr<Inspector> inspector_;
  std::unique_ptr<AssetBrowser> browser_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::string> log_;
  std::vector<InspectableItem*> selected_;
  int added_ = 0;
  int redraws_ = 0;
};

TEST_F(AssetBrowserTest, ListsTheVisibleAssetsKindByKind) {
  EXPECT_EQ(ListTexts(*browser_), VisibleNames());
  // The built-in library, kinds in browser order and each kind in name order.
  EXPECT_EQ(ListTexts(*browser_),
            (std::vector<std::string>{"Checkers Texture", "Blinn-Phong Material",
                                      "Textured Material", "Arrow", "Banana", "Buddha", "Cube",
                                      "Dragon", "Pyramid", "Spikey", "Teapot",
                                      "Blinn-Phong Shader", "Textured Shader"}));
  EXPECT_EQ(added_, browser_->count());
  // Every page reached the inspector (after its empty page).
  EXPECT_EQ(inspector_->count(), browser_->count() + 1);
  for (int i = 0; i < browser_->count(); ++i) {
    auto* item = dynamic_cast<QAssetWidgetItem*>(browser_->item(i));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(SameIcon(item->icon(), AssetBrowser::GetIcon(item->GetAsset()->GetType())));
    EXPECT_EQ(item->GetGroupBox()->title(), item->text());
    EXPECT_EQ(browser_->FindItem(item->GetAsset()->GetUID()), item);
  }
  EXPECT_EQ(ItemNamed("Unlit Material"), nullptr);
}


// Every asset's page is in the inspector from the start and gets its rows when first shown,
// under the asset's name as it is then.
TEST_F(AssetBrowserTest, AssetPagesAreFilledWhenFirstShown) {
  for (int i = 0; i < browser_->count(); ++i) {
    auto* item = dynamic_cast<QAssetWidgetItem*>(browser_->item(i));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsPageFilled()) << item->GetName();
    EXPECT_GT(inspector_->indexOf(item->GetPage()), 0) << item->GetName();
  }
  QAssetWidgetItem* material = ItemNamed("Blinn-Phong Material");
  ASSERT_NE(material, nullptr);
  material->setText("Shiny");  // renamed through the list
  ASSERT_NE(Manager().GetMaterial("Shiny"), nullptr);
  ASSERT_FALSE(material->IsPageFilled());

  browser_->setCurrentItem(material);
  EXPECT_TRUE(material->IsPageFilled());
  EXPECT_EQ(inspector_->currentWidget(), material->GetPage());
  EXPECT_EQ(material->GetGroupBox()->title(), "Shiny");
  EXPECT_NE(PickerOn(*material), nullptr);
  EXPECT_FALSE(ItemNamed("Cube")->IsPageFilled());
}
TEST_F(AssetBrowserTest, IconsAreCompiledInOnePerKind) {
  struct Case {
    AssetType type;
    const char* path;
  };
  const Case cases[] = {{AssetType::Texture, ":/images/icons/texture.png"},
                        {AssetType::Mesh, ":/images/icons/mesh.png"},
                        {AssetType::Material, ":/images/icons/material.png"},
                        {AssetType::ShaderProgram, ":/images/icons/shader.png"},
                        {static_cast<AssetType>(7), ":/images/icons/unknown.png"}};
  std::vector<QImage> images;
  for (const Case& c : cases) {
    QIcon icon = AssetBrowser::GetIcon(c.type);
    ASSERT_TRUE(QFile::exists(c.path)) << c.path;
    EXPECT_FALSE(icon.isNull()) << c.path;
    EXPECT_TRUE(SameIcon(icon, QIcon(c.path))) << c.path;
    images.push_back(icon.pixmap(16, 16).toImage());
  }
  for (std::size_t i = 0; i < images.size(); ++i)
    for (std::size_t j = i + 1; j < images.size(); ++j)
      EXPECT_NE(images[i], images[j]) << cases[i].path << " looks like " << cases[j].path;
}

TEST_F(AssetBrowserTest, FollowsCreationAndUnloading) {
  const int before = browser_->count();
  Manager().CreateMaterial("Hidden Material", true);
  EXPECT_EQ(browser_->count(), before);
  Material* material = Manager().CreateMaterial("New Material", false);
  Mesh* mesh = Manager().CreateMesh("New Mesh", MeshType(0), false, false);
  ASSERT_EQ(browser_->count(), before + 2);
  // Appended at the end whatever the kind, with the kind's icon.
  EXPECT_EQ(browser_->item(before)->text(), "New Material");
  EXPECT_EQ(browser_->item(before + 1)->text(), "New Mesh");
  EXPECT_TRUE(SameIcon(browser_->item(before + 1)->icon(), AssetBrowser::GetIcon(AssetType::Mesh)));
  EXPECT_EQ(inspector_->count(), browser_->count() + 1);

  // Unloading a selected asset takes its item and page away and tells the inspector.
  const uint64_t material_uid = material->GetUID();
  QAssetWidgetItem* item = browser_->FindItem(material_uid);
  ASSERT_NE(item, nullptr);
  item->setSelected(true);
  ASSERT_EQ(selected_.back(), item);
  EXPECT_EQ(inspector_->currentWidget(), item->GetWidget());
  Manager().UnloadMaterial("New Material");
  EXPECT_EQ(browser_->FindItem(material_uid), nullptr);
  EXPECT_EQ(ItemNamed("New Material"), nullptr);
  EXPECT_EQ(selected_.back(), nullptr);
  EXPECT_EQ(inspector_->currentWidget(), inspector_->GetEmptyPage());
  EXPECT_EQ(inspector_->count(), browser_->count() + 1);

  const uint64_t mesh_uid = mesh->GetUID();
  Manager().UnloadMesh("New Mesh");
  EXPECT_EQ(browser_->FindItem(mesh_uid), nullptr);
  EXPECT_EQ(browser_->count(), before);
  // Re-importing under a taken name replaces the item: deletion first, then creation.
  Manager().LoadTexture("Checkers Texture", "assets/checkers.png");
  EXPECT_EQ(browser_->count(), before);
  EXPECT_EQ(browser_->item(before - 1)->text(), "Checkers Texture");
  EXPECT_EQ(ItemNamed("Checkers Texture")->GetAsset(), Manager().GetTexture("Checkers Texture"));
}

// Renames typed into an item: accepted ones reach the asset, its page, the manager's index and
// every name-changed subscriber; refused ones bring the old text back without a word.
TEST_F(AssetBrowserTest, RenamesInPlaceOnlyToNamesFreeInTheKind) {
  struct Case {
    const char* asset;
    const char* new_name;
    bool accepted;
  };
  const Case cases[] = {
      {"Textured Material", "Checkers Texture", true},  // a texture's name: another kind
      {"Textured Material", "Blinn-Phong Material", false},
      {"Textured Material", "Unlit Material", false},    // hidden, but taken
      {"Textured Material", "Default Material", false},  // the default's name
      {"Textured Material", "", true},
      {"Teapot", "Kettle", true},
      {"Teapot", "Cube", false},
      {"Checkers Texture", "Default Texture", false},
      {"Checkers Texture", "Blinn-Phong Material", true},
      {"Textured Shader", "Blinn-Phong Shader", false},
      {"Textured Shader", "Default Shader", false},
      {"Textured Shader", "Text\xc3\xbcred Shader", true},  // UTF-8 both ways
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.asset) + " -> \"" + c.new_name + "\"");
    // Each case starts from a fresh scene.
    scene_ = std::make_unique<Scene>("Test Scene", factory_);
    browser_->SetScene(*scene_);
    QAssetWidgetItem* item = ItemNamed(c.asset);
    ASSERT_NE(item, nullptr);
    Asset* asset = item->GetAsset();
    ValueRecorder<std::string> notices;
    asset->name_changed_.Add(&notices, &ValueRecorder<std::string>::On);
    log_.clear();

    item->setText(QString::fromStdString(c.new_name));

    const std::string expected = c.accepted ? c.new_name : c.asset;
    EXPECT_EQ(item->text().toStdString(), expected);
    EXPECT_EQ(asset->GetName(), expected);
    EXPECT_EQ(item->GetGroupBox()->title().toStdString(), expected);
    EXPECT_EQ(notices.values, c.accepted ? std::vector<std::string>{c.new_name}
                                         : std::vector<std::string>{});
    EXPECT_TRUE(log_.empty()) << log_.front();
    if (c.accepted) {
      // Re-filed: found by the new name, no longer by the old one.
      std::vector<std::string> names;
      switch (asset->GetType()) {
        case AssetType::Texture: AppendVisible(Manager().GetTextures(), names); break;
        case AssetType::Mesh: AppendVisible(Manager().GetMeshes(), names); break;
        case AssetType::Material: AppendVisible(Manager().GetMaterials(), names); break;
        case AssetType::ShaderProgram: AppendVisible(Manager().GetShaderPrograms(), names); break;
      }
      EXPECT_EQ(std::count(names.begin(), names.end(), c.new_name), 1);
      EXPECT_EQ(std::count(names.begin(), names.end(), c.asset), 0);
    }
    asset->name_changed_.Remove(&notices, &ValueRecorder<std::string>::On);
  }
}

TEST_F(AssetBrowserTest, RenamingToTheSameNameChangesNothing) {
  QAssetWidgetItem* item = ItemNamed("Teapot");
  ASSERT_NE(item, nullptr);
  ValueRecorder<std::string> notices;
  item->GetAsset()->name_changed_.Add(&notices, &ValueRecorder<std::string>::On);
  item->setText("Teapot");
  browser_->OnItemRenamed(item);
  EXPECT_EQ(notices.Count(), 0u);
  EXPECT_EQ(item->text(), "Teapot");
  item->GetAsset()->name_changed_.Remove(&notices, &ValueRecorder<std::string>::On);
}

TEST_F(AssetBrowserTest, RenameThroughTheItemEditor) {
  browser_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(browser_.get()));
  QAssetWidgetItem* item = ItemNamed("Spikey");
  ASSERT_NE(item, nullptr);
  Asset* asset = item->GetAsset();
  struct Step {
    const char* typed;
    const char* name_after;
  };
  // "Blinn-Phong Shader" is free among meshes, "Teapot" is not, "Urchin" is.
  for (const Step& step : {Step{"Blinn-Phong Shader", "Blinn-Phong Shader"},
                           Step{"Teapot", "Blinn-Phong Shader"}, Step{"Urchin", "Urchin"}}) {
    browser_->editItem(item);
    auto* editor = browser_->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << step.typed;
    editor->selectAll();
    QTest::keyClicks(editor, step.typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits in a queued call; the closed editor is deleted later, and the next
    // one must not be mistaken for it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(asset->GetName(), step.name_after) << step.typed;
    EXPECT_EQ(item->text().toStdString(), step.name_after) << step.typed;
  }
  EXPECT_EQ(Manager().GetMesh("Urchin"), asset);
}

TEST_F(AssetBrowserTest, PickersAndPagesCarryTheNewName) {
  QAssetWidgetItem* material = ItemNamed("Textured Material");
  QAssetWidgetItem* program = ItemNamed("Textured Shader");
  ASSERT_NE(material, nullptr);
  ASSERT_NE(program, nullptr);
  AssetPicker* picker = PickerOn(*material);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->GetNameField()->text(), "Textured Shader");
  // A picker elsewhere (an object's page) showing the same program.
  AssetPicker other("", AssetType::ShaderProgram);
  other.OnSetValue(program->GetAsset());

  const int redraws = redraws_;
  program->setText("Lit Texture Shader");
  EXPECT_EQ(program->GetGroupBox()->title(), "Lit Texture Shader");
  EXPECT_EQ(picker->GetNameField()->text(), "Lit Texture Shader");
  EXPECT_EQ(other.GetNameField()->text(), "Lit Texture Shader");
  // The material page's picker asked for a redraw through the browser.
  EXPECT_GT(redraws_, redraws);
  EXPECT_EQ(Manager().GetShaderProgram("Lit Texture Shader"), program->GetAsset());
}

TEST_F(AssetBrowserTest, DeleteKeyUnloadsEverySelectedAsset) {
  browser_->show();
  QAssetWidgetItem* program = ItemNamed("Textured Shader");
  QAssetWidgetItem* mesh = ItemNamed("Teapot");
  QAssetWidgetItem* material = ItemNamed("Textured Material");
  ASSERT_TRUE(program && mesh && material);
  const uint64_t program_uid = program->GetAsset()->GetUID();
  const uint64_t mesh_uid = mesh->GetAsset()->GetUID();
  AssetPicker* picker = PickerOn(*material);
  // A renamed asset is unloaded by its current name.
  mesh->setText("Kettle");
  program->setSelected(true);
  mesh->setSelected(true);
  inspector_->OnSelectInspectable(mesh);
  const int before = browser_->count();

  QTest::keyClick(browser_.get(), Qt::Key_Delete);

  EXPECT_EQ(browser_->count(), before - 2);
  EXPECT_EQ(browser_->FindItem(program_uid), nullptr);
  EXPECT_EQ(browser_->FindItem(mesh_uid), nullptr);
  for (ShaderProgram* p : Manager().GetShaderPrograms()) EXPECT_NE(p->GetUID(), program_uid);
  for (Mesh* m : Manager().GetMeshes()) EXPECT_NE(m->GetUID(), mesh_uid);
  // The material that used the program lets go of it, and its page shows that.
  EXPECT_EQ(picker->GetNameField()->text(), "");
  EXPECT_EQ(inspector_->currentWidget(), inspector_->GetEmptyPage());
  EXPECT_EQ(inspector_->count(), browser_->count() + 1);

  // With nothing selected the key does nothing.
  browser_->clearSelection();
  QTest::keyClick(browser_.get(), Qt::Key_Delete);
  EXPECT_EQ(browser_->count(), before - 2);
}

TEST_F(AssetBrowserTest, OtherKeysAreSwallowed) {
  browser_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(browser_.get()));
  browser_->setCurrentRow(1);
  const std::vector<std::string> texts = ListTexts(*browser_);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Case& c : {Case{Qt::Key_Down, Qt::NoModifier}, Case{Qt::Key_Up, Qt::NoModifier},
                        Case{Qt::Key_End, Qt::NoModifier}, Case{Qt::Key_T, Qt::NoModifier},
                        Case{Qt::Key_F2, Qt::NoModifier}, Case{Qt::Key_A, Qt::ControlModifier},
                        Case{Qt::Key_Backspace, Qt::NoModifier}}) {
    QTest::keyClick(browser_.get(), c.key, c.modifiers);
    EXPECT_EQ(browser_->currentRow(), 1) << c.key;
    EXPECT_EQ(browser_->selectedItems().size(), 1) << c.key;
    EXPECT_EQ(browser_->viewport()->findChild<QLineEdit*>(), nullptr) << c.key;  // no editor
  }
  EXPECT_EQ(ListTexts(*browser_), texts);
}

TEST_F(AssetBrowserTest, SelectionShowsTheItemsPage) {
  QAssetWidgetItem* item = ItemNamed("Blinn-Phong Material");
  ASSERT_NE(item, nullptr);
  browser_->setCurrentItem(item);
  ASSERT_FALSE(selected_.empty());
  EXPECT_EQ(selected_.back(), item);
  EXPECT_EQ(inspector_->currentWidget(), item->GetWidget());
  browser_->clearSelection();
  EXPECT_EQ(selected_.back(), nullptr);
  EXPECT_EQ(inspector_->currentWidget(), inspector_->GetEmptyPage());
}

// The "Select Asset" dialog offers the listed assets of the requested kind only; a double-click
// picks, closing the dialog leaves the property alone.
TEST_F(AssetBrowserTest, ServesPickerRequests) {
  ResourceProperty<Mesh> property("Mesh");
  AssetPicker picker("", AssetType::Mesh);
  BindWidget(picker, property, static_cast<ResourcePropertyBase*>(&property),
             &AssetPicker::OnSetResource<Mesh>);

  std::vector<std::string> offered;
  RunOnNextModal([&offered](QDialog& dialog) {
    auto& picker_dialog = static_cast<AssetPickerDialog&>(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Select Asset");
    QListWidget* list = picker_dialog.GetList();
    offered = ListTexts(*list);
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == "Dragon") emit list->itemDoubleClicked(list->item(i));
    if (dialog.isVisible()) dialog.reject();
  });
  browser_->OnAssetPicker(AssetType::Mesh, picker);
  std::vector<std::string> meshes;
  AppendVisible(Manager().GetMeshes(), meshes);
  EXPECT_EQ(offered, meshes);
  EXPECT_EQ(property.Get(), Manager().GetMesh("Dragon"));
  EXPECT_EQ(picker.GetNameField()->text(), "Dragon");

  // Rejected: nothing changes.
  RunOnNextModal([](QDialog& dialog) { dialog.reject(); });
  browser_->OnAssetPicker(AssetType::Mesh, picker);
  EXPECT_EQ(property.Get(), Manager().GetMesh("Dragon"));
}

TEST_F(AssetBrowserTest, AssetPagePickerGoesThroughTheBrowser) {
  QAssetWidgetItem* item = ItemNamed("Textured Material");
  ASSERT_NE(item, nullptr);
  auto* material = static_cast<Material*>(item->GetAsset());
  AssetPicker* picker = PickerOn(*item);
  ASSERT_NE(picker, nullptr);
  std::vector<std::string> offered;
  RunOnNextModal([&offered](QDialog& dialog) {
    QListWidget* list = static_cast<AssetPickerDialog&>(dialog).GetList();
    offered = ListTexts(*list);
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == "Blinn-Phong Shader") emit list->itemDoubleClicked(list->item(i));
    if (dialog.isVisible()) dialog.reject();
  });
  picker->GetButton()->click();
  EXPECT_EQ(offered, (std::vector<std::string>{"Blinn-Phong Shader", "Textured Shader"}));
  EXPECT_EQ(material->GetShaderProgram(), Manager().GetShaderProgram("Blinn-Phong Shader"));
  EXPECT_EQ(picker->GetNameField()->text(), "Blinn-Phong Shader");
}

// The previous scene is destroyed before the browser receives the next one, as the scene
// manager does it; its items and pages must go without touching it.
TEST_F(AssetBrowserTest, SwitchingScenesDropsTheOldItems) {
  QAssetWidgetItem* old_item = ItemNamed("Textured Material");
  ASSERT_NE(old_item, nullptr);
  browser_->setCurrentItem(old_item);
  auto next = std::make_unique<Scene>("Next Scene", factory_);
  scene_ = std::move(next);  // the old scene is destroyed here
  browser_->SetScene(*scene_);

  EXPECT_EQ(ListTexts(*browser_), VisibleNames());
  EXPECT_EQ(selected_.back(), nullptr);
  // The old pages left the inspector with their items.
  EXPECT_EQ(inspector_->count(), browser_->count() + 1);
  for (int i = 0; i < browser_->count(); ++i) {
    auto* item = static_cast<QAssetWidgetItem*>(browser_->item(i));
    EXPECT_EQ(browser_->FindItem(item->GetAsset()->GetUID()), item);
  }
  // The new scene works end to end: rename, picker edits, unload.
  QAssetWidgetItem* material = ItemNamed("Textured Material");
  ASSERT_NE(material, nullptr);
  ItemNamed("Textured Shader")->setText("Renamed Shader");
  EXPECT_EQ(PickerOn(*material)->GetNameField()->text(), "Renamed Shader");
  const int before = browser_->count();
  Manager().UnloadShaderProgram("Renamed Shader");
  EXPECT_EQ(browser_->count(), before - 1);
  EXPECT_EQ(PickerOn(*material)->GetNameField()->text(), "");
}

// Given its own scene again, the browser rebuilds the list; the old items leave their live
// assets, so later notices of those assets reach only the new items.
TEST_F(AssetBrowserTest, SettingTheSameSceneAgainRebuilds) {
  const std::vector<std::string> texts = ListTexts(*browser_);
  browser_->SetScene(*scene_);
  EXPECT_EQ(ListTexts(*browser_), texts);
  EXPECT_EQ(inspector_->count(), browser_->count() + 1);
  QAssetWidgetItem* item = ItemNamed("Teapot");
  ASSERT_NE(item, nullptr);
  // Renaming fires the asset's name-changed set: a stale entry would reach a freed item.
  item->setText("Kettle");
  EXPECT_EQ(item->GetGroupBox()->title(), "Kettle");
  Manager().UnloadMesh("Kettle");
  EXPECT_EQ(ItemNamed("Kettle"), nullptr);
  // One subscription to the manager, not two: a new asset is listed once.
  Manager().CreateMaterial("Once", false);
  const std::vector<std::string> after = ListTexts(*browser_);
  EXPECT_EQ(std::count(after.begin(), after.end(), "Once"), 1);
}

// The browser dies before the scene: nothing of it may stay behind in the scene's sets.
TEST_F(AssetBrowserTest, DestroyedBeforeItsSceneLeavesNoEntryBehind) {
  Asset* program = ItemNamed("Textured Shader")->GetAsset();
  browser_->setCurrentRow(0);
  browser_.reset();
  program->SetName("Renamed Shader");
  program->name_changed_.Invoke("Renamed Shader");
  Manager().CreateMaterial("After", false);
  Manager().UnloadShaderProgram("Renamed Shader");
  Manager().UnloadMaterial("Textured Material");
  EXPECT_EQ(Manager().GetMaterial("After")->GetName(), "After");
}

TEST_F(AssetBrowserTest, ReleaseSceneDropsEverythingBeforeTheSceneGoes) {
  browser_->setCurrentRow(0);
  browser_->ReleaseScene();
  EXPECT_EQ(browser_->count(), 0);
  EXPECT_EQ(selected_.back(), nullptr);
  EXPECT_EQ(inspector_->count(), 1);
  scene_.reset();
  // A picker request with no scene offers nothing.
  AssetPicker picker("", AssetType::Texture);
  std::size_t offered = 99;
  RunOnNextModal([&offered](QDialog& dialog) {
    offered = static_cast<AssetPickerDialog&>(dialog).GetList()->count();
    dialog.reject();
  });
  browser_->OnAssetPicker(AssetType::Texture, picker);
  EXPECT_EQ(offered, 0u);
}

}  // namespace
