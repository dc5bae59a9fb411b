/*
 * Holds the inspector's pages and builds property rows. Pages handed over by items wait outside
 * the stack, unparented and hidden, in a vector whose slots a map records. count and indexOf place
 * these waiting pages after the stacked ones. Selecting a page fills it through GetWidget and
 * moves it into the stack. AddProperty picks an editor by the property's concrete type, adds it as
 * a labelled row, wires it both ways to the property and makes it follow the property's hidden
 * flag.
 */
#include "widgets/inspector.h"

#include <QFormLayout>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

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
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/shader_program.h"
#include "resource/texture.h"
#include "widgets/asset_picker.h"
#include "widgets/check_box.h"
#include "widgets/color_picker.h"
#include "widgets/combo_box.h"
#include "widgets/double_edit.h"
#include "widgets/file_picker.h"
#include "widgets/inspectable_item.h"
#include "widgets/int_edit.h"
#include "widgets/number_refusal.h"
#include "widgets/q_component.h"
#include "widgets/slider.h"
#include "widgets/vec3_edit.h"

namespace {

// Subscribes the picker to the typed value set of a resource property over T; false when the
// property is not one over T.
template <typename T>
bool BindResource(AssetPicker& picker, Property* property) {
  // The cast matches only ResourceProperty over exactly T, so a property over another type returns
  // false and the caller tries the next type.
  auto* resource = dynamic_cast<ResourceProperty<T>*>(property);
  if (resource == nullptr) return false;
  picker.Subscribe(property, resource->value_changed_, &picker, &AssetPicker::OnSetResource<T>);
  return true;
}

// Rows 1 to 8 and 10 share everything but the widget and its two bindings; `bind` adds
// (property, Set) to the widget's value set and (widget, show) to the property's value set.
template <typename Widget, typename Bind>
void AddEditorRow(QFormLayout& layout, Property* property, InspectableItem& item, Widget* widget,
                  bool hidden, Bind bind) {
  layout.addRow(QString::fromStdString(property->GetName()), widget);
  bind(widget);
  // labelForField finds the label that addRow made; if it is null, the row neither hides nor
  // follows the hidden flag.
  QWidget* label = layout.labelForField(widget);
  if (label != nullptr) {
    if (hidden) {
      widget->hide();
      label->hide();
    }
    // The field and its label both follow hidden_changed_, so the whole row shows or hides
    // together; the cast makes QWidget the receiver type for setHidden.
    widget->Subscribe(property, property->hidden_changed_, static_cast<QWidget*>(widget),
                      &QWidget::setHidden);
    widget->Subscribe(property, property->hidden_changed_, label, &QWidget::setHidden);
  }
  // Joined last, after bind and the initial hide, so building the row sends nothing into the
  // item's redraw.
  widget->redraw_.Add(&item, &InspectableItem::OnRedrawRequested);
}

}  // namespace

// The empty page is the stack's first page and is shown whenever no item is selected.
Inspector::Inspector(QWidget* parent) : QStackedWidget(parent), empty_page_(new QWidget()) {
  addWidget(empty_page_);
}

int Inspector::count() const {
  return QStackedWidget::count() + static_cast<int>(waiting_.size());
}

int Inspector::indexOf(QWidget* page) const {
  const auto found = waiting_slot_.find(page);
  // With 3 pages in the stack, the waiting page in slot 1 has index 4.
  if (found != waiting_slot_.end()) return QStackedWidget::count() + static_cast<int>(found->second);
  // Only pages of the stack have it as parent; a search for another would find nothing.
  if (page == nullptr || page->parentWidget() != this) return -1;
  return QStackedWidget::indexOf(page);
}

// Precondition: the page is waiting. The last waiting entry moves into the freed slot, so removal
// takes constant time; e.g. waiting [A, B, C] minus A leaves [C, B], with C recorded in slot 0.
// The destroyed connection is then dropped, so a later deletion does not unwait the page a second
// time.
void Inspector::Unwait(const QObject* page) {
  const auto found = waiting_slot_.find(page);
  const std::size_t slot = found->second;
  waiting_slot_.erase(found);
  const QObject* last = waiting_.back();
  waiting_.pop_back();
  if (last != page) {
    waiting_[slot] = last;
    waiting_slot_[last] = slot;
  }
  disconnect(page, &QObject::destroyed, this, nullptr);
}

void Inspector::OnAddInspectable(InspectableItem& item) {
  // The page is filled when it is first shown, and joins the stack then.
  QWidget* page = item.GetPage();
  // A null page, or one already held (waiting or stacked), is ignored, so adding the same item
  // twice changes nothing.
  if (page == nullptr || indexOf(page) >= 0) return;
  // Out of the stack the page has no parent; a page that came from elsewhere leaves it, as it
  // would on joining the stack.
  if (page->parentWidget() != nullptr) page->setParent(nullptr);
  page->hide();
  waiting_slot_.emplace(page, waiting_.size());
  waiting_.push_back(page);
  // A page its item deletes while it waits is no longer held; the stack does the same by itself.
  connect(page, &QObject::destroyed, this,
          [this](QObject* gone) { Unwait(gone); });
}

// A waiting page is simply unwaited; a stacked page is taken out of the stack, and by Qt's rules
// removeWidget does not delete it.
void Inspector::OnRemoveInspectable(InspectableItem& item) {
  QWidget* page = item.GetPage();
  if (page == nullptr) return;
  if (waiting_slot_.count(page) != 0) {
    Unwait(page);
  } else if (indexOf(page) >= 0) {
    removeWidget(page);
  }
}

// A null item or a deleted page shows the empty page. GetWidget fills an unfilled page first, so a
// page stays unfilled until it is first selected.
void Inspector::OnSelectInspectable(InspectableItem* item) {
  QWidget* page = item != nullptr ? item->GetWidget() : nullptr;
  if (page == nullptr) {
    setCurrentWidget(empty_page_);
    return;
  }
  if (waiting_slot_.count(page) != 0) Unwait(page);
  // A page that is already one of the stack's own pages is not added again; addWidget reparents a
  // new page to the stack.
  if (page->parentWidget() != this || QStackedWidget::indexOf(page) < 0) addWidget(page);
  setCurrentWidget(page);
}

// Builds one form row for a property, choosing the editor by dynamic_cast in a fixed order; the
// first match wins. Null and unmatched properties log a warning; a Mat4Property gets no row at
// all.
void Inspector::AddProperty(QFormLayout& layout, Property* property, InspectableItem& item) {
  layout.setVerticalSpacing(0);
  if (property == nullptr) {
    Debug::Log.WriteLine("UNKNOWN PROPERTY", Priority::Warning);
    return;
  }
  const bool hidden = property->IsHidden();
  // What a number field of the row is called when it refuses a text.
  const QString field_name = NumberFieldName(QString::fromStdString(property->GetName()));
  // The value sets call the property through its base, so the concrete override runs.
  Property* target = property;

  // Resource properties are tested first; each is bound through the type-erased Set and, for four
  // asset types, through its typed value set.
  if (auto* resource = dynamic_cast<ResourcePropertyBase*>(property)) {
    Asset* asset = resource->GetAsset();
    auto* picker =
        new AssetPicker(asset != nullptr ? asset->GetName() : std::string(), resource->GetAssetType());
    picker->picker_requested_.Add(&item, &InspectableItem::OnAssetPickerRequested);
    // Follow the asset shown at build time (its new names, its unloading) before the picker's
    // redraw set is joined: building a row requests no redraw.
    if (asset != nullptr) picker->OnSetValue(asset);
    AddEditorRow(layout, property, item, picker, hidden, [&](AssetPicker* widget) {
      widget->AddTarget(property, widget->value_changed_, resource, &ResourcePropertyBase::Set);
      // || stops at the first matching type; a resource over any other type gets no typed
      // subscription, so the picker does not follow its changes.
      const bool bound = BindResource<Texture>(*widget, property) ||
                         BindResource<Mesh>(*widget, property) ||
                         BindResource<Material>(*widget, property) ||
                         BindResource<ShaderProgram>(*widget, property);
      (void)bound;
    });
    return;
  }
  if (auto* boolean = dynamic_cast<BooleanProperty*>(property)) {
    AddEditorRow(layout, property, item, new CheckBox(boolean->Get()), hidden,
                 [&](CheckBox* widget) {
                   // The widget's value set calls Set on the property, and the property's value
                   // set calls back into the widget to show new values; each later row follows
                   // this pattern.
                   widget->AddTarget(property, widget->value_changed_, target, &Property::Set);
                   widget->Subscribe(property, boolean->value_changed_, widget,
                                     &CheckBox::SetChecked);
                 });
    return;
  }
  if (auto* integer = dynamic_cast<IntProperty*>(property)) {
    AddEditorRow(layout, property, item, new IntEdit(integer->Get(), false), hidden,
                 [&](IntEdit* widget) {
                   // Gives the number field the row's name for when it refuses a text.
                   widget->SetFieldName(field_name);
                   widget->AddTarget(property, widget->value_changed_, target, &Property::Set);
                   widget->Subscribe(property, integer->value_changed_, widget,
                                     &IntEdit::OnSetValue);
                 });
    return;
  }
  if (auto* real = dynamic_cast<DoubleProperty*>(property)) {
    AddEditorRow(layout, property, item, new DoubleEdit(real->Get(), 5), hidden,
                 [&](DoubleEdit* widget) {
                   widget->SetFieldName(field_name);
                   widget->AddTarget(property, widget->value_changed_, target, &Property::Set);
                   widget->Subscribe(property, real->value_changed_, widget,
                                     &DoubleEdit::OnSetValue);
                 });
    return;
  }
  if (auto* vector = dynamic_cast<Vec3Property*>(property)) {
    AddEditorRow(layout, property, item, new Vec3Edit(vector->Get()), hidden,
                 [&](Vec3Edit* widget) {
                   widget->SetFieldName(field_name);
                   widget->AddTarget(property, widget->value_changed_, target, &Property::Set);
                   widget->Subscribe(property, vector->value_changed_, widget,
                                     &Vec3Edit::OnSetValue);
                   // The only editor that honours the locked flag.
                   widget->setDisabled(vector->IsLocked());
                   // Each axis spin box follows the hidden flag of its own component property,
                   // recorded under that component as owner, so one axis can hide on its own.
                   const std::pair<DoubleProperty*, QWidget*> axes[] = {
                       {vector->GetPropertyX(), widget->GetX()},
                       {vector->GetPropertyY(), widget->GetY()},
                       {vector->GetPropertyZ(), widget->GetZ()}};
                   for (const auto& axis : axes) {
                     widget->Subscribe(axis.first, axis.first->hidden_changed_, axis.second,
                                       &QWidget::setHidden);
                     // Applies the current flag now, because the subscription reacts only to later
                     // changes.
                     axis.second->setHidden(axis.first->IsHidden());
                   }
                 });
    return;
  }
  if (auto* choice = dynamic_cast<ChoiceProperty*>(property)) {
    // The choices and the current index are taken at build time; later index changes arrive
    // through SetCurrentIndex.
    AddEditorRow(layout, property, item, new ComboBox(choice->GetChoices(), choice->Get()), hidden,
                 [&](ComboBox* widget) {
                   widget->AddTarget(property, widget->value_changed_, target, &Property::Set);
                   widget->Subscribe(property, choice->value_changed_, widget,
                                     &ComboBox::SetCurrentIndex);
                 });
    return;
  }
  if (auto* range = dynamic_cast<RangeProperty*>(property)) {
    AddEditorRow(layout, property, item,
                 new Slider(range->GetMin(), range->GetMax(), range->Get(), range->GetStep()),
                 hidden, [&](Slider* widget) {
                   widget->GetSpinBox()->SetFieldName(field_name);
                   widget->AddTarget(property, widget->value_changed_, target, &Property::Set);
                   widget->Subscribe(property, range->value_changed_, widget,
                                     &Slider::OnSetValue);
                 });
    return;
  }
  if (auto* file = dynamic_cast<FileProperty*>(property)) {
    AddEditorRow(layout, property, item, new FilePicker(file->GetFileType(), file->Get()), hidden,
                 [&](FilePicker* widget) {
                   widget->AddTarget(property, widget->value_changed_, target, &Property::Set);
                   widget->Subscribe(property, file->value_changed_, widget,
                                     &FilePicker::OnSetValue);
                 });
    return;
  }
  // Matrix properties get no row and no warning.
  if (dynamic_cast<Mat4Property*>(property) != nullptr) return;
  if (auto* color = dynamic_cast<ColorProperty*>(property)) {
    AddEditorRow(layout, property, item, new ColorPicker(color->UsesAlpha(), color->Get()), hidden,
                 [&](ColorPicker* widget) {
                   widget->AddTarget(property, widget->value_changed_, target, &Property::Set);
                   widget->Subscribe(property, color->value_changed_, widget,
                                     &ColorPicker::OnSetValue);
                 });
    return;
  }
  // A group becomes a nested QComponent row without a label; it receives the group's child list
  // once now and again on each children_changed_.
  if (auto* group = dynamic_cast<GroupProperty*>(property)) {
    auto* component = new QComponent(QString::fromStdString(group->GetLabel()), item);
    layout.addRow(component);
    component->Subscribe(property, group->children_changed_, component,
                         &QComponent::SetProperties);
    component->SetProperties(group->GetProperties());
    // The hidden flag is applied only at build time; the group row does not subscribe to
    // hidden_changed_.
    if (hidden) component->hide();
    return;
  }
  // Reached by any property type that none of the casts above matched.
  Debug::Log.WriteLine("UNKNOWN PROPERTY", Priority::Warning);
}
