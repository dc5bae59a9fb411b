/*
 * Tests of how Inspector::AddProperty turns each kind of property into a labelled form row bound
 * both ways to the property, and how the Inspector stack adds, shows and drops item pages.
 * FormItem stands in for a component page and counts the redraw notices it receives. The fixture
 * owns every property it makes and, in TearDown, destroys the item before them, so the widgets
 * leave the properties' notice sets while those sets still exist. LogCapture records the warnings
 * logged for kinds that get no editor, and EditorCase holds one kind's setup, widget check, user
 * edit and property check for the table-driven test.
 */
#include "widgets/inspector.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "logger.h"
#include "properties/boolean_property.h"
#include "properties/choice_property.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/file_property.h"
#include "properties/group_property.h"
#include "properties/int_property.h"
#include "properties/mat4_property.h"
#include "properties/range_property.h"
#include "properties/resource_property.h"
#include "properties/vec3_property.h"
#include "resource/texture.h"
#include "widgets/asset_picker.h"
#include "widgets/check_box.h"
#include "widgets/color_picker.h"
#include "widgets/combo_box.h"
#include "widgets/double_edit.h"
#include "widgets/file_picker.h"
#include "widgets/inspectable_item.h"
#include "widgets/int_edit.h"
#include "widgets/q_component.h"
#include "widgets/slider.h"
#include "widgets/vec3_edit.h"

namespace {

// An inspectable item whose page holds one form, as a component's group box would.
class FormItem : public InspectableItem {
 public:
  // The form sits in its own holder widget inside the item's layout; each redraw notice the item
  // receives bumps redraws_, which the tests read as the number of redraw requests.
  FormItem() : form_(new QFormLayout()) {
    auto* holder = new QWidget();
    holder->setLayout(form_);
    GetLayout()->addWidget(holder);
    redraw_.Add(this, &FormItem::OnRedraw);
  }
  std::string GetName() const override { return "Form"; }
  QFormLayout& form() { return *form_; }
  int redraws() const { return redraws_; }

 private:
  void OnRedraw() { ++redraws_; }
  QFormLayout* form_;
  int redraws_ = 0;
};

// A kind of property the inspector has no editor for.
class OpaqueProperty : public Property {
 public:
  using Property::Property;
  // Used only to reach AddProperty's unknown-kind branch, which adds no row and logs a warning.
  void CopyFrom(Property*) override {}
};

// Collects what the log receives while it lives.
class LogCapture {
 public:
  LogCapture() {
    // The listener is keyed by "InspectorTest", and the destructor detaches it by that same key;
    // lines keep message and priority in the order received.
    Debug::Log.AttachListener("InspectorTest", [this](std::string message, Priority priority) {
      lines_.emplace_back(std::move(message), priority);
    });
  }
  ~LogCapture() { Debug::Log.DetachListener("InspectorTest"); }
  const std::vector<std::pair<std::string, Priority>>& lines() const { return lines_; }

 private:
  std::vector<std::pair<std::string, Priority>> lines_;
};

// A row added as one widget spanning both columns has no field item, so SpanningRole is tried
// next; null when the row has neither.
QWidget* Field(QFormLayout& form, int row) {
  QLayoutItem* item = form.itemAt(row, QFormLayout::FieldRole);
  if (item == nullptr) item = form.itemAt(row, QFormLayout::SpanningRole);
  return item != nullptr ? item->widget() : nullptr;
}

// Null for a spanning row, which has no label.
QWidget* Label(QFormLayout& form, int row) {
  QLayoutItem* item = form.itemAt(row, QFormLayout::LabelRole);
  return item != nullptr ? item->widget() : nullptr;
}

class InspectorTest : public ::testing::Test {
 public:
  // The fixture keeps ownership in properties_ so each property lives until TearDown; callers get
  // a plain pointer.
  template <typename P, typename... Args>
  P* Make(Args&&... args) {
    auto property = std::make_unique<P>(std::forward<Args>(args)...);
    P* raw = property.get();
    properties_.push_back(std::move(property));
    return raw;
  }

 protected:
  void TearDown() override {
    // Widgets first: they leave the properties' sets while those still exist.
    item_.reset();
    properties_.clear();
  }

  // Adds the row and returns its field widget (null when no row was added).
  QWidget* AddRow(Property* property) {
    // AddProperty returns nothing, so a new row is detected by the row count growing; when it
    // grows, the new row is the last one.
    const int before = item_->form().rowCount();
    Inspector::AddProperty(item_->form(), property, *item_);
    if (item_->form().rowCount() == before) return nullptr;
    return Field(item_->form(), item_->form().rowCount() - 1);
  }

  // One 1x1 pixel shared by both textures.
  static constexpr unsigned char kPixel[4] = {255, 255, 255, 255};
  // Outlive the properties, which TearDown destroys.
  Texture first_{"First", 1, 1, kPixel};
  Texture second_{"Second", 1, 1, kPixel};
  std::vector<std::unique_ptr<Property>> properties_;
  // A fresh item for every test; tests that replace or reset it rely on TearDown accepting a null
  // item_.
  std::unique_ptr<FormItem> item_ = std::make_unique<FormItem>();
};

// One row of the editor table: label names the case in failure output, make builds the property
// through the fixture, and is_editor checks the field widget's type and, for some kinds, its first
// shown value.
struct EditorCase {
  const char* label;
  std::function<Property*(InspectorTest&)> make;
  std::function<bool(QWidget*)> is_editor;
  // Edits through the widget as a user would; then `check` reads the property.
  std::function<void(QWidget*)> edit;
  std::function<bool(Property*)> check;
};

}  // namespace

// Every kind gets its own editor, and one user edit reaches the property exactly once: the
// echo back into the widget shows the value without a second edit, and asks for one redraw.
TEST_F(InspectorTest, EachKindGetsItsEditorAndOneEditSetsThePropertyOnce) {
  // A reference so the resource case's lambdas can capture the fixture's texture by reference.
  Texture& texture = first_;
  const EditorCase cases[] = {
      {"boolean",
       [](InspectorTest& t) -> Property* { return t.Make<BooleanProperty>("On", false); },
       [](QWidget* w) { return dynamic_cast<CheckBox*>(w) != nullptr; },
       [](QWidget* w) { static_cast<CheckBox*>(w)->click(); },
       [](Property* p) { return static_cast<BooleanProperty*>(p)->Get(); }},
      {"int",
       [](InspectorTest& t) -> Property* { return t.Make<IntProperty>("Count", false, 3); },
       [](QWidget* w) { return dynamic_cast<IntEdit*>(w) != nullptr; },
       [](QWidget* w) {
         // Selecting all first makes the typed "7" replace the starting 3; without it the text
         // would become "37" or "73" and the check would fail.
         static_cast<IntEdit*>(w)->selectAll();
         QTest::keyClicks(w, "7");
       },
       [](Property* p) { return static_cast<IntProperty*>(p)->Get() == 7; }},
      {"double",
       [](InspectorTest& t) -> Property* { return t.Make<DoubleProperty>("Size", 1.0); },
       [](QWidget* w) { return dynamic_cast<DoubleEdit*>(w) != nullptr; },
       [](QWidget* w) { static_cast<DoubleEdit*>(w)->setValue(2.5); },
       [](Property* p) { return static_cast<DoubleProperty*>(p)->Get() == 2.5; }},
      {"vec3",
       [](InspectorTest& t) -> Property* {
         return t.Make<Vec3Property>("Translation", glm::vec3(1.0f, 2.0f, 3.0f));
       },
       [](QWidget* w) { return dynamic_cast<Vec3Edit*>(w) != nullptr; },
       [](QWidget* w) { static_cast<Vec3Edit*>(w)->GetY()->setValue(-4.0); },
       [](Property* p) {
         return static_cast<Vec3Property*>(p)->Get() == glm::vec3(1.0f, -4.0f, 3.0f);
       }},
      {"choice",
       [](InspectorTest& t) -> Property* {
         return t.Make<ChoiceProperty>("Mode", std::vector<std::string>{"A", "B", "C"}, 0);
       },
       [](QWidget* w) { return dynamic_cast<ComboBox*>(w) != nullptr; },
       [](QWidget* w) { static_cast<ComboBox*>(w)->setCurrentIndex(2); },
       [](Property* p) { return static_cast<ChoiceProperty*>(p)->Get() == 2; }},
      {"range",
       [](InspectorTest& t) -> Property* {
         return t.Make<RangeProperty>("Roundness", 0.0, 1.0, 0.2, 0.01);
       },
       [](QWidget* w) { return dynamic_cast<Slider*>(w) != nullptr; },
       [](QWidget* w) { static_cast<Slider*>(w)->GetSlider()->setValue(50); },
       [](Property* p) { return static_cast<RangeProperty*>(p)->Get() == 0.5; }},
      {"file",
       [](InspectorTest& t) -> Property* {
         return t.Make<FileProperty>("Curve", FileType::Curve, "assets/vase.apts");
       },
       [](QWidget* w) {
         auto* picker = dynamic_cast<FilePicker*>(w);
         return picker != nullptr && picker->GetPathField()->text() == "assets/vase.apts";
       },
       [](QWidget* w) { static_cast<FilePicker*>(w)->value_changed_.Invoke("b.apts"); },
       [](Property* p) { return static_cast<FileProperty*>(p)->Get() == "b.apts"; }},
      {"colour",
       [](InspectorTest& t) -> Property* {
         return t.Make<ColorProperty>("Diffuse", false, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
       },
       [](QWidget* w) { return dynamic_cast<ColorPicker*>(w) != nullptr; },
       [](QWidget* w) {
         static_cast<ColorPicker*>(w)->value_changed_.Invoke(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
       },
       [](Property* p) {
         return static_cast<ColorProperty*>(p)->Get() == glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
       }},
      {"resource",
       [](InspectorTest& t) -> Property* { return t.Make<ResourceProperty<Texture>>("Map"); },
       [](QWidget* w) {
         auto* picker = dynamic_cast<AssetPicker*>(w);
         // A resource property made with no asset starts empty, so the name field is blank; the
         // asset type the picker asks for is the texture type.
         return picker != nullptr && picker->GetNameField()->text().isEmpty() &&
                picker->GetAssetType() == AssetType::Texture;
       },
       [&texture](QWidget* w) { static_cast<AssetPicker*>(w)->OnAssetPicked(&texture); },
       [&texture](Property* p) {
         return static_cast<ResourceProperty<Texture>*>(p)->Get() == &texture;
       }},
  };
  for (const EditorCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh item per case keeps the redraw count at 0 before each edit; the one it replaces goes
    // away while its property is still alive in properties_.
    item_ = std::make_unique<FormItem>();
    Property* property = c.make(*this);
    QWidget* field = AddRow(property);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(c.is_editor(field));
    QWidget* label = Label(item_->form(), item_->form().rowCount() - 1);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(static_cast<QLabel*>(label)->text().toStdString(), property->GetName());
    EXPECT_EQ(item_->redraws(), 0) << "building a row requests no redraw";

    c.edit(field);
    EXPECT_TRUE(c.check(property));
    EXPECT_EQ(item_->redraws(), 1) << "one edit, one echo";
  }
  item_.reset();
}

// A change made elsewhere reaches the widget once and asks for one redraw; a suppressed item
// still lets the edit through but forwards no redraw.
TEST_F(InspectorTest, OutsideChangesAreShownAndSuppressedItemsRequestNoRedraw) {
  auto* size = Make<DoubleProperty>("Size", 1.0);
  auto* edit = static_cast<DoubleEdit*>(AddRow(size));
  // A change from outside the widget updates its text once and forwards exactly one redraw.
  size->Set(0.25);
  EXPECT_EQ(edit->text(), "0.25");
  EXPECT_EQ(item_->redraws(), 1);

  // With redraws suppressed the edit still sets the property, but the count stays at the 1 from
  // the outside change.
  item_->SetRedrawSuppressed(true);
  edit->setValue(4.0);
  EXPECT_EQ(size->Get(), 4.0);
  EXPECT_EQ(item_->redraws(), 1);
}

TEST_F(InspectorTest, MatricesGetNoRowAndNullOrUnknownKindsWarn) {
  LogCapture log;
  auto* matrix = Make<Mat4Property>("Matrix", glm::mat4(1.0f));
  // A matrix property is skipped without a row and without a log line, unlike the two unknown
  // cases below.
  EXPECT_EQ(AddRow(matrix), nullptr);
  EXPECT_TRUE(log.lines().empty());

  EXPECT_EQ(AddRow(nullptr), nullptr);
  EXPECT_EQ(AddRow(Make<OpaqueProperty>("Opaque")), nullptr);
  // One warning each for the null property and the unknown kind, both with the same message and
  // Warning priority.
  ASSERT_EQ(log.lines().size(), 2u);
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.first, "UNKNOWN PROPERTY");
    EXPECT_EQ(line.second, Priority::Warning);
  }
  EXPECT_EQ(item_->form().rowCount(), 0);
  // None of the three calls added a row or gave the empty form any vertical spacing.
  EXPECT_EQ(item_->form().verticalSpacing(), 0);
}

TEST_F(InspectorTest, HiddenFlagHidesWidgetAndLabelBothWays) {
  auto* size = Make<DoubleProperty>("Size", 1.0);
  // Hidden before the row is built: both the field and its label start hidden, and later changes
  // are followed both ways.
  size->SetHidden(true);
  QWidget* field = AddRow(size);
  QWidget* label = Label(item_->form(), 0);
  EXPECT_TRUE(field->isHidden());
  EXPECT_TRUE(label->isHidden());
  size->SetHidden(false);
  EXPECT_FALSE(field->isHidden());
  EXPECT_FALSE(label->isHidden());
  size->SetHidden(true);
  EXPECT_TRUE(field->isHidden());
  EXPECT_TRUE(label->isHidden());
}

TEST_F(InspectorTest, VectorAxesHideAloneAndOnlyVectorsHonourTheLockedFlag) {
  auto* vector = Make<Vec3Property>("Scale", glm::vec3(1.0f));
  // Hiding one component property hides only that axis's widget, and the row stays visible while
  // any axis is.
  vector->GetPropertyZ()->SetHidden(true);
  // The locked flag disables the vector's axis editors; a locked double below keeps its editor
  // enabled.
  vector->SetLocked(true);
  auto* edit = static_cast<Vec3Edit*>(AddRow(vector));
  EXPECT_TRUE(edit->GetZ()->isHidden());
  EXPECT_FALSE(edit->GetX()->isHidden());
  EXPECT_FALSE(edit->isHidden());
  EXPECT_FALSE(edit->GetX()->isEnabled());

  vector->GetPropertyX()->SetHidden(true);
  EXPECT_TRUE(edit->GetX()->isHidden());
  EXPECT_FALSE(edit->isHidden()) << "the row stays while one axis is visible";
  vector->GetPropertyZ()->SetHidden(false);
  EXPECT_FALSE(edit->GetZ()->isHidden());

  auto* locked = Make<DoubleProperty>("Locked", 1.0);
  locked->SetLocked(true);
  EXPECT_TRUE(AddRow(locked)->isEnabled());
}

// A group becomes a nested box titled with its label that rebuilds only itself when the
// group's children are replaced; the old children's widgets leave their sets (ASan would see
// the stale ones at the next notice).
TEST_F(InspectorTest, GroupBecomesNestedBoxRebuiltWithItsChildren) {
  // The matrix child gives no row, so the box holds one row for its two children, and the page
  // holds two rows, the box and the sibling.
  auto* group = Make<GroupProperty>(
      "Inputs", "Material Inputs",
      std::vector<Property*>{new DoubleProperty("Shininess", 8.0), new Mat4Property("M", {})});
  auto* sibling = Make<DoubleProperty>("Sibling", 1.0);
  auto* box = dynamic_cast<QComponent*>(AddRow(group));
  QWidget* sibling_field = AddRow(sibling);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "Material Inputs");
  EXPECT_EQ(box->GetFormLayout()->rowCount(), 1) << "the matrix child has no row";
  EXPECT_EQ(item_->form().rowCount(), 2);

  // Replacing the children rebuilds the box's form from the new list, three rows in order, while
  // the sibling's row keeps the same widget.
  group->SetProperties({new BooleanProperty("Lit", true), new DoubleProperty("Gloss", 2.0),
                        new IntProperty("Passes", false, 1)});
  // The layout is read again after the rebuild instead of reusing a pointer taken before it.
  QFormLayout* rebuilt = box->GetFormLayout();
  ASSERT_EQ(rebuilt->rowCount(), 3);
  EXPECT_NE(dynamic_cast<CheckBox*>(Field(*rebuilt, 0)), nullptr);
  // Exactly one double editor remains in the box, so the old Shininess row is gone.
  EXPECT_EQ(box->findChildren<DoubleEdit*>().size(), 1);
  EXPECT_EQ(Field(item_->form(), 1), sibling_field) << "the rest of the page is untouched";

  // The new children are bound; nothing of the old ones remains.
  auto* gloss = static_cast<DoubleEdit*>(Field(*rebuilt, 1));
  // Setting the new Gloss property reaches the rebuilt editor, which shows the bindings were made
  // for the new children.
  static_cast<DoubleProperty*>(group->GetProperty("Gloss"))->Set(3.5);
  EXPECT_EQ(gloss->text(), "3.5");
}

TEST_F(InspectorTest, HiddenGroupBoxIsHidden) {
  auto* group = Make<GroupProperty>("G", "Label", std::vector<Property*>{});
  group->SetHidden(true);
  EXPECT_TRUE(AddRow(group)->isHidden());
}

// The picker follows the asset shown at build time until the property moves to another one.
TEST_F(InspectorTest, AssetPickerFollowsTheAssetItWasBuiltWith) {
  Texture& first = first_;
  Texture& second = second_;
  auto* map = Make<ResourceProperty<Texture>>("Map");
  // The asset is set before the row is built, so the picker starts on "First" and follows that
  // texture's name notices.
  map->Set(&first);
  auto* picker = static_cast<AssetPicker*>(AddRow(map));
  EXPECT_EQ(picker->GetNameField()->text(), "First");

  first.SetName("Renamed");
  first.name_changed_.Invoke("Renamed");
  EXPECT_EQ(picker->GetNameField()->text(), "Renamed");

  // Once the property moves to another asset the picker shows its name and stops following the
  // first one, so the later "Ignored" notice changes nothing.
  map->Set(&second);
  EXPECT_EQ(picker->GetNameField()->text(), "Second");
  first.name_changed_.Invoke("Ignored");
  EXPECT_EQ(picker->GetNameField()->text(), "Second");

  // The picker's "..." asks the item, which forwards to its panel.
  struct Requests {
    // Records the type and picker of each request so the test can check what the item forwarded.
    void On(AssetType type, AssetPicker& p) { seen.emplace_back(type, &p); }
    std::vector<std::pair<AssetType, AssetPicker*>> seen;
  } requests;
  item_->asset_picker_requested_.Add(&requests, &Requests::On);
  QTest::mouseClick(picker->GetButton(), Qt::LeftButton);
  ASSERT_EQ(requests.seen.size(), 1u);
  EXPECT_EQ(requests.seen[0].first, AssetType::Texture);
  EXPECT_EQ(requests.seen[0].second, picker);
  // Removed before requests goes out of scope, so the item's set keeps no handler pointing at it.
  item_->asset_picker_requested_.Remove(&requests, &Requests::On);
}

TEST_F(InspectorTest, PagesAreAddedOnceAndSelectedOrCleared) {
  Inspector inspector;
  FormItem a;
  FormItem b;
  // A new inspector holds only its empty page, which is shown first.
  EXPECT_EQ(inspector.count(), 1);
  EXPECT_EQ(inspector.currentWidget(), inspector.GetEmptyPage());

  inspector.OnAddInspectable(a);
  // Adding the same item twice adds its page once.
  inspector.OnAddInspectable(a);
  EXPECT_EQ(inspector.count(), 2);

  inspector.OnSelectInspectable(&b);  // never added: added and shown
  EXPECT_EQ(inspector.count(), 3);
  EXPECT_EQ(inspector.currentWidget(), b.GetWidget());
  inspector.OnSelectInspectable(&a);
  EXPECT_EQ(inspector.currentWidget(), a.GetWidget());
  // Selecting null goes back to the empty page.
  inspector.OnSelectInspectable(nullptr);
  EXPECT_EQ(inspector.currentWidget(), inspector.GetEmptyPage());

  // Removing a page takes it out of the stack but leaves it with its item.
  inspector.OnRemoveInspectable(b);
  EXPECT_EQ(inspector.count(), 2);
  EXPECT_EQ(inspector.indexOf(b.GetWidget()), -1);
  EXPECT_NE(b.GetWidget(), nullptr) << "a removed page is not deleted";
}

// An item destroyed while its page sits in the inspector takes the page out with it.
TEST_F(InspectorTest, DestroyedItemTakesItsPageOutOfTheStack) {
  Inspector inspector;
  auto item = std::make_unique<FormItem>();
  auto* size = Make<DoubleProperty>("Size", 1.0);
  Inspector::AddProperty(item->form(), size, *item);
  inspector.OnSelectInspectable(item.get());
  EXPECT_EQ(inspector.count(), 2);
  // Destroying the item removes its page from the stack, back to the empty page alone.
  item.reset();
  EXPECT_EQ(inspector.count(), 1);
  size->Set(2.0);  // reaches no destroyed widget
}

// Pages added in number and not shown yet are held all the same: each counts once, is found, is
// shown when selected (also after being added again), and leaves when removed or deleted.
TEST_F(InspectorTest, ManyAddedPagesAreHeldUntilShownRemovedOrDeleted) {
  Inspector inspector;
  inspector.resize(200, 200);
  inspector.show();
  std::vector<std::unique_ptr<FormItem>> items;
  // Fifty pages plus the empty page make 51.
  for (int i = 0; i < 50; ++i) {
    items.push_back(std::make_unique<FormItem>());
    inspector.OnAddInspectable(*items.back());
  }
  EXPECT_EQ(inspector.count(), 51);
  std::set<int> places;
  for (const auto& item : items) places.insert(inspector.indexOf(item->GetPage()));
  EXPECT_EQ(places.size(), 50u) << "every page has a place of its own";
  // Every added page sits after the empty page, which holds index 0.
  EXPECT_GT(*places.begin(), 0);

  inspector.OnSelectInspectable(items[10].get());
  // Adding a page that is already shown keeps the count at 51.
  inspector.OnAddInspectable(*items[10]);
  EXPECT_EQ(inspector.count(), 51) << "a shown page is held once";
  EXPECT_EQ(inspector.currentWidget(), items[10]->GetWidget());
  EXPECT_TRUE(items[10]->GetWidget()->isVisible());
  EXPECT_EQ(items[10]->GetWidget()->parentWidget(), &inspector);
  EXPECT_FALSE(items[11]->GetPage()->isVisible()) << "a page not selected is not shown";

  inspector.OnRemoveInspectable(*items[0]);
  EXPECT_EQ(inspector.indexOf(items[0]->GetPage()), -1);
  items[49].reset();  // its page is deleted with it
  items[20].reset();
  // 51 minus the removed page 0 and the deleted pages 49 and 20 leaves 48.
  EXPECT_EQ(inspector.count(), 48);
  // The loop starts at 1 because item 0's page was removed; reset entries are null and skipped.
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (items[i] != nullptr) {
      EXPECT_GT(inspector.indexOf(items[i]->GetPage()), 0) << i;
    }
  }
  inspector.OnSelectInspectable(items[30].get());
  EXPECT_EQ(inspector.currentWidget(), items[30]->GetWidget());
  EXPECT_EQ(inspector.count(), 48);
  // Selecting the removed item adds its page again, giving 49, and shows it.
  inspector.OnSelectInspectable(items[0].get());  // removed before: added again and shown
  EXPECT_EQ(inspector.count(), 49);
  EXPECT_EQ(inspector.currentWidget(), items[0]->GetWidget());
}
