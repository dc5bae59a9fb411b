// The road of a property edit, for every editor kind with a plain value: a user edit reaches the
// property with exactly one notice, a change made elsewhere is shown without a second edit, the
// hidden flag follows, and either of widget and property may die first.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QWidget>

#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "properties/boolean_property.h"
#include "properties/choice_property.h"
#include "properties/double_property.h"
#include "properties/file_property.h"
#include "properties/int_property.h"
#include "properties/range_property.h"
#include "properties/vec3_property.h"
#include "widget_test_support.h"
#include "widgets/check_box.h"
#include "widgets/combo_box.h"
#include "widgets/double_edit.h"
#include "widgets/int_edit.h"
#include "widgets/line_edit.h"
#include "widgets/slider.h"
#include "widgets/vec3_edit.h"

namespace {

// One editor bound to one property, as the inspector binds them, plus the probes the tests use.
class Binding {
 public:
  virtual ~Binding() = default;
  virtual QWidget* Widget() = 0;
  virtual InspectableWidget* Inspectable() = 0;
  virtual Property* GetProperty() = 0;
  // Property notices since the binding was made.
  virtual std::size_t Notices() const = 0;
  // Counts the widget's redraw_ notices, through the NoticeCounter that TypedBinding attaches.
  int Redraws() const { return redraws_.count; }

  // Drives the widget with mouse or keyboard; the property must then hold UserValue.
  virtual void UserEdit() = 0;
  virtual bool HoldsUserValue() const = 0;
  // Sets the property from elsewhere; the widget must then show it.
  virtual void ExternalSet() = 0;
  virtual bool ShowsExternalValue() const = 0;

  // The property is about to go: the widget forgets it, then it is destroyed.
  virtual void DestroyProperty() = 0;
  virtual void DestroyWidget() = 0;

 protected:
  // As a base-class member, redraws_ is destroyed after TypedBinding's widget_, so the widget
  // never outlives the counter in its redraw_ set.
  NoticeCounter redraws_;
};

// Prop is the property type and Editor the widget; Value is what value_changed_ carries and what
// the show setter takes; Target is the type the property pointer is cast to for BindWidget, and
// every kind here passes Property.
template <typename Prop, typename Editor, typename Value, typename Target>
class TypedBinding : public Binding {
 public:
  // Everything one editor kind needs: how to build its property and widget, the setter BindWidget
  // uses to show values, and the three steps and two probes the tests call.
  struct Recipe {
    std::function<std::unique_ptr<Prop>()> make_property;
    std::function<std::unique_ptr<Editor>(Prop&)> make_widget;
    // A pointer to a member taking Value by value, so an editor's setter must have exactly that
    // signature to fill this field.
    void (Editor::*show)(Value);
    std::function<void(Editor&)> user_edit;
    std::function<bool(const Prop&)> holds_user_value;
    std::function<void(Prop&)> external_set;
    std::function<bool(const Editor&)> shows_external_value;
  };

  // The property is made first because each make_widget reads its current value to build the
  // widget.
  explicit TypedBinding(Recipe recipe) : recipe_(std::move(recipe)) {
    property_ = recipe_.make_property();
    widget_ = recipe_.make_widget(*property_);
    // BindWidget links the two in both directions; the property, widget and show setter all come
    // from the recipe.
    BindWidget(*widget_, *property_, static_cast<Target*>(property_.get()), recipe_.show);
    // Ties the property's hidden flag to the widget's own setHidden, which the hidden-flag test
    // drives.
    widget_->Subscribe(property_.get(), property_->hidden_changed_,
                       static_cast<QWidget*>(widget_.get()), &QWidget::setHidden);
    // Both counters are attached only after BindWidget, so whatever binding itself emits is not
    // counted and a fresh binding reads zero.
    widget_->redraw_.Add(&redraws_, &NoticeCounter::On);
    property_->value_changed_.Add(&notices_, &ValueRecorder<Value>::On);
    // Shown so QTest input reaches the widget and isHidden starts false.
    widget_->show();
  }

  QWidget* Widget() override { return widget_.get(); }
  InspectableWidget* Inspectable() override { return widget_.get(); }
  Property* GetProperty() override { return property_.get(); }
  // The number of value_changed_ emissions since construction, as recorded by notices_.
  std::size_t Notices() const override { return notices_.Count(); }
  void UserEdit() override { recipe_.user_edit(*widget_); }
  bool HoldsUserValue() const override { return recipe_.holds_user_value(*property_); }
  void ExternalSet() override { recipe_.external_set(*property_); }
  bool ShowsExternalValue() const override { return recipe_.shows_external_value(*widget_); }
  // Release comes first so the widget drops its hold on the property while it still exists;
  // afterwards IsBoundTo reports false for it.
  void DestroyProperty() override {
    widget_->Release(property_.get());
    property_.reset();
  }
  // Only the widget goes; the property and its recorder stay, so later sets must reach no dead
  // widget.
  void DestroyWidget() override { widget_.reset(); }

  Prop* Typed() { return property_.get(); }

 private:
  Recipe recipe_;
  // Declared before property_, so it is destroyed after the property it listens to.
  ValueRecorder<Value> notices_;
  std::unique_ptr<Prop> property_;
  // Declared last, so it is destroyed first, while the property it subscribed to still exists.
  std::unique_ptr<Editor> widget_;
};

// The name doubles as the test-name suffix; make builds a fresh binding for each test.
struct Kind {
  const char* name;
  std::function<std::unique_ptr<Binding>()> make;
};

// Ctrl+A selects all the text, so the typed text replaces the old value rather than adding to it.
void SelectAllAndType(QWidget* target, const QString& text) {
  QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(target, text);
}

std::vector<Kind> Kinds() {
  std::vector<Kind> kinds;

  using CheckBinding = TypedBinding<BooleanProperty, CheckBox, bool, Property>;
  // The box starts unchecked from the property's false; a click at its centre flips it, and the
  // property must then read true.
  kinds.push_back({"CheckBox", [] {
    return std::make_unique<CheckBinding>(CheckBinding::Recipe{
        [] { return std::make_unique<BooleanProperty>("Enabled", false); },
        [](BooleanProperty& p) { return std::make_unique<CheckBox>(p.Get()); },
        &CheckBox::SetChecked,
        [](CheckBox& w) { QTest::mouseClick(&w, Qt::LeftButton, {}, w.rect().center()); },
        [](const BooleanProperty& p) { return p.Get(); },
        [](BooleanProperty& p) { p.Set(false); },
        [](const CheckBox& w) { return !w.isChecked(); }});
  }});

  using IntBinding = TypedBinding<IntProperty, IntEdit, int, Property>;
  // Starts at 3; replacing the whole text by 7 must give exactly one notice, and -12 checks that a
  // minus sign is shown.
  kinds.push_back({"IntEdit", [] {
    return std::make_unique<IntBinding>(IntBinding::Recipe{
        [] { return std::make_unique<IntProperty>("Count", false, 3); },
        [](IntProperty& p) { return std::make_unique<IntEdit>(p.Get(), false); },
        &IntEdit::OnSetValue,
        [](IntEdit& w) {
          w.selectAll();
          QTest::keyClick(&w, Qt::Key_7);  // one keystroke, one edit
        },
        [](const IntProperty& p) { return p.Get() == 7; },
        [](IntProperty& p) { p.Set(-12); },
        [](const IntEdit& w) { return w.text() == "-12"; }});
  }});

  using DoubleBinding = TypedBinding<DoubleProperty, DoubleEdit, double, Property>;
  // Starts at 1.0; 2.25 is exact in binary, so both the text and the parsed value compare exactly.
  kinds.push_back({"DoubleEdit", [] {
    return std::make_unique<DoubleBinding>(DoubleBinding::Recipe{
        [] { return std::make_unique<DoubleProperty>("Radius", 1.0); },
        [](DoubleProperty& p) { return std::make_unique<DoubleEdit>(p.Get(), 5); },
        &DoubleEdit::OnSetValue,
        [](DoubleEdit& w) { SelectAllAndType(&w, "4"); },
        [](const DoubleProperty& p) { return p.Get() == 4.0; },
        [](DoubleProperty& p) { p.Set(2.25); },
        [](const DoubleEdit& w) { return w.text() == "2.25" && w.value() == 2.25; }});
  }});

  using VecBinding = TypedBinding<Vec3Property, Vec3Edit, glm::vec3, Property>;
  // Only the Y field is typed into, so X and Z must keep 1 and 3 and the vector reads (1, 5, 3);
  // -1.5, 0.25 and 8 are exact in float, and 8 must show without decimals.
  kinds.push_back({"Vec3Edit", [] {
    return std::make_unique<VecBinding>(VecBinding::Recipe{
        [] { return std::make_unique<Vec3Property>("Position", glm::vec3(1, 2, 3)); },
        [](Vec3Property& p) { return std::make_unique<Vec3Edit>(p.Get()); },
        &Vec3Edit::OnSetValue,
        [](Vec3Edit& w) { SelectAllAndType(w.GetY(), "5"); },
        [](const Vec3Property& p) { return p.Get() == glm::vec3(1, 5, 3); },
        [](Vec3Property& p) { p.Set(glm::vec3(-1.5f, 0.25f, 8)); },
        [](const Vec3Edit& w) {
          return w.GetX()->text() == "-1.5" && w.GetY()->text() == "0.25" &&
                 w.GetZ()->text() == "8";
        }});
  }});

  using ChoiceBinding = TypedBinding<ChoiceProperty, ComboBox, int, Property>;
  // Starts on index 0, "Flat"; the Down key moves one entry to 1, "Smooth", and an outside set to
  // 2 must show "Wire".
  kinds.push_back({"ComboBox", [] {
    return std::make_unique<ChoiceBinding>(ChoiceBinding::Recipe{
        [] {
          return std::make_unique<ChoiceProperty>(
              "Shading", std::vector<std::string>{"Flat", "Smooth", "Wire"}, 0);
        },
        [](ChoiceProperty& p) { return std::make_unique<ComboBox>(p.GetChoices(), p.Get()); },
        &ComboBox::SetCurrentIndex,
        [](ComboBox& w) { QTest::keyClick(&w, Qt::Key_Down); },
        [](const ChoiceProperty& p) { return p.Get() == 1; },
        [](ChoiceProperty& p) { p.Set(2); },
        [](const ComboBox& w) { return w.currentIndex() == 2 && w.currentText() == "Wire"; }});
  }});

  using RangeBinding = TypedBinding<RangeProperty, Slider, double, Property>;
  // A range of 0 to 1 in steps of 0.01 gives 100 slider positions: 0.5 sits at 50, one Right key
  // moves to 51 and the property reads 51 / 100; an outside 0.37 must put the slider at 37 and
  // show 0.37 in the spin box.
  kinds.push_back({"Slider", [] {
    return std::make_unique<RangeBinding>(RangeBinding::Recipe{
        [] { return std::make_unique<RangeProperty>("Roughness", 0.0, 1.0, 0.5, 0.01); },
        [](RangeProperty& p) {
          // Built from the property's own bounds, value and step, so the widget starts where the
          // property is.
          return std::make_unique<Slider>(p.GetMin(), p.GetMax(), p.Get(), p.GetStep());
        },
        &Slider::OnSetValue,
        [](Slider& w) { QTest::keyClick(w.GetSlider(), Qt::Key_Right); },
        [](const RangeProperty& p) { return p.Get() == 51.0 / 100.0; },
        [](RangeProperty& p) { p.Set(0.37); },
        [](const Slider& w) {
          return w.GetSlider()->value() == 37 && w.GetSpinBox()->text() == "0.37";
        }});
  }});

  // The line edit carries text; a file property stands in for a scene object's name here.
  using TextBinding = TypedBinding<FileProperty, LineEdit, std::string, Property>;
  // Starts as "Sphere"; the edit appends a single character and an outside set replaces the whole
  // text.
  kinds.push_back({"LineEdit", [] {
    return std::make_unique<TextBinding>(TextBinding::Recipe{
        [] { return std::make_unique<FileProperty>("Name", FileType::Mesh, "Sphere"); },
        [](FileProperty& p) { return std::make_unique<LineEdit>(p.Get()); },
        &LineEdit::OnSetValue,
        [](LineEdit& w) {
          // end(false) moves the cursor to the end without selecting, so the key 2 appends and the
          // property reads "Sphere2".
          w.end(false);
          QTest::keyClick(&w, Qt::Key_2);
        },
        [](const FileProperty& p) { return p.Get() == "Sphere2"; },
        [](FileProperty& p) { p.Set("Ball"); },
        [](const LineEdit& w) { return w.text() == "Ball"; }});
  }});

  return kinds;
}

// Each test runs once for every kind in Kinds, and SetUp builds that kind's binding anew.
class PropertyWidgetsTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override { binding_ = GetParam().make(); }
  std::unique_ptr<Binding> binding_;
};

TEST_P(PropertyWidgetsTest, BuildingTheBindingNotifiesNothing) {
  EXPECT_EQ(binding_->Notices(), 0u);
  EXPECT_EQ(binding_->Redraws(), 0);
}

TEST_P(PropertyWidgetsTest, UserEditReachesThePropertyOnce) {
  binding_->UserEdit();
  EXPECT_TRUE(binding_->HoldsUserValue());
  EXPECT_EQ(binding_->Notices(), 1u);
}

TEST_P(PropertyWidgetsTest, ChangeMadeElsewhereIsShownWithoutASecondEdit) {
  // An outside set must reach the widget without feeding back into a second property change.
  binding_->ExternalSet();
  EXPECT_TRUE(binding_->ShowsExternalValue());
  EXPECT_EQ(binding_->Notices(), 1u);
  // The line edit shows names without asking for a redraw; every other editor asks once.
  EXPECT_EQ(binding_->Redraws(), std::string(GetParam().name) == "LineEdit" ? 0 : 1);
}

TEST_P(PropertyWidgetsTest, HiddenFlagHidesAndShowsTheWidget) {
  // Drives the flag through the hidden_changed_ subscription made in the TypedBinding constructor.
  binding_->GetProperty()->SetHidden(true);
  EXPECT_TRUE(binding_->Widget()->isHidden());
  binding_->GetProperty()->SetHidden(false);
  EXPECT_FALSE(binding_->Widget()->isHidden());
}

TEST_P(PropertyWidgetsTest, WidgetDestroyedFirstLeavesNoEntryInTheProperty) {
  Property* property = binding_->GetProperty();
  binding_->DestroyWidget();
  // Under AddressSanitizer a notice reaching the destroyed widget fails here.
  binding_->ExternalSet();
  property->SetHidden(true);
  // The recorder is not part of the widget, so it still hears the outside set, exactly once.
  EXPECT_EQ(binding_->Notices(), 1u);
  // Empty only if destroying the widget removed its Subscribe entry from the property.
  EXPECT_TRUE(property->hidden_changed_.Empty());
}

TEST_P(PropertyWidgetsTest, PropertyDestroyedFirstIsNeitherCalledNorTouched) {
  InspectableWidget* inspectable = binding_->Inspectable();
  // Both pointers are taken now; after DestroyProperty the property pointer is only compared,
  // never followed.
  const Property* property = binding_->GetProperty();
  EXPECT_TRUE(inspectable->IsBoundTo(property));
  binding_->DestroyProperty();
  EXPECT_FALSE(inspectable->IsBoundTo(property));
  // A user edit now reaches nothing, and the widget's destructor leaves the dead sets alone.
  binding_->UserEdit();
  // The widget is destroyed after its property, so its destructor must not reach the freed
  // property.
  binding_->DestroyWidget();
}

// Test names end with the kind's name, such as UserEditReachesThePropertyOnce/Slider.
INSTANTIATE_TEST_SUITE_P(Kinds, PropertyWidgetsTest, ::testing::ValuesIn(Kinds()),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           // Every name here is letters only, as gtest parameter names require.
                           return std::string(info.param.name);
                         });

}  // namespace
