/*
 * Mirrors one scene object as a tree item with an inspector page that is built when first needed.
 * The constructor files each existing component and ties the item, through scoped connections, to
 * the object's component, parent, hidden and name notices. Every component gets an entry holding
 * its pointer, its page box and the properties it offers; order_ keeps the insertion order and
 * properties_ is the flat list handed to the properties dialog. After the page is filled,
 * AddComponent and RemoveComponent keep the boxes, order_ and properties_ in step. ReleaseObject
 * cuts every engine pointer and connection so the item can outlive the scene.
 */
#include "hierarchy/q_object_widget_item.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cassert>

#include "properties/double_property.h"
#include "properties/property.h"
#include "properties/vec3_property.h"
#include "resource/mesh.h"
#include "scene/components/geometry.h"
#include "scene/scene_object.h"
#include "widgets/asset_picker.h"
#include "widgets/check_box.h"
#include "widgets/inspectable_widget.h"
#include "widgets/line_edit.h"
#include "widgets/properties_dialog.h"
#include "widgets/q_component.h"

QObjectWidgetItem::QObjectWidgetItem(SceneObject& object)
    : QTreeWidgetItem(),
      InspectableItem(FillLater{}),
      object_(&object),
      uid_(object.GetUID()),
      name_(object.GetName()) {
  // Components present now are filed before subscribing, so later component-added notices only
  // bring new ones.
  for (Component* component : object.GetComponents()) AddComponent(*component);

  // Matches the five connections made below.
  object_connections_.reserve(5);
  object_connections_.push_back(object.component_added_.Connect(this, &QObjectWidgetItem::AddComponent));
  object_connections_.push_back(
      object.component_removed_.Connect(this, &QObjectWidgetItem::RemoveComponent));
  object_connections_.push_back(
      object.parent_changed_.Connect(this, &QObjectWidgetItem::OnParentChanged));
  object_connections_.push_back(
      object.hidden_changed_.Connect(this, &QObjectWidgetItem::OnHiddenChanged));
  object_connections_.push_back(object.name_changed_.Connect(this, &QObjectWidgetItem::OnNameChanged));

  setFlags(flags() | Qt::ItemIsEditable);
  // name_edit_ is still null here, so only name_ and the column-0 text are set.
  OnNameChanged(name_);
}

void QObjectWidgetItem::FillPage() {
  name_edit_ = new LineEdit(name_);
  enabled_box_ = new CheckBox(object_ != nullptr && object_->IsEnabled());
  edit_button_ = new QPushButton(QObject::tr("Edit Properties"));
  auto* header = new QFrame();
  auto* header_layout = new QHBoxLayout(header);
  header_layout->setContentsMargins(0, 0, 0, 0);
  header_layout->addWidget(enabled_box_);
  header_layout->addWidget(name_edit_);
  auto* bottom = new QFrame();
  auto* bottom_layout = new QVBoxLayout(bottom);
  bottom_layout->addStretch();
  GetLayout()->addWidget(header);
  GetLayout()->addWidget(edit_button_);
  GetLayout()->addWidget(bottom);

  // The button is the connection's context, so the connection ends when the button is deleted.
  QObject::connect(edit_button_, &QPushButton::clicked, edit_button_, [this] { EditProperties(); });

  // A released item's object and components may be gone: its page shows the last name only.
  if (object_ == nullptr) return;
  // at() cannot miss here because AddComponent and RemoveComponent always add and erase a type in
  // order_ and components_ together.
  for (ComponentType type : order_) AddComponentBox(type, components_.at(type));

  // The page's editors record their ties to the object, so they leave its sets themselves.
  SceneObject& object = *object_;
  // A toggle of the box calls SetEnabled on the object; the next line carries the object's own
  // changes back into the box.
  enabled_box_->AddTarget(&object, enabled_box_->value_changed_, &object,
                          &SceneObject::SetEnabled);
  enabled_box_->Subscribe(&object, object.enabled_changed_, enabled_box_, &CheckBox::SetChecked);
  enabled_box_->redraw_.Add(static_cast<InspectableItem*>(this),
                            &InspectableItem::OnRedrawRequested);
  name_edit_->AddTarget(&object, name_edit_->value_changed_, &object, &SceneObject::SetName);
}

LineEdit* QObjectWidgetItem::GetNameEdit() const {
  GetWidget();
  return name_edit_;
}

CheckBox* QObjectWidgetItem::GetEnabledBox() const {
  GetWidget();
  return enabled_box_;
}

QPushButton* QObjectWidgetItem::GetEditButton() const {
  GetWidget();
  return edit_button_;
}

PropertiesDialog* QObjectWidgetItem::GetPropertiesDialog() const {
  // The dialog is made on first request and reused; a visibility toggle in it sets the property's
  // hidden flag.
  if (dialog_ == nullptr) {
    dialog_ = std::make_unique<PropertiesDialog>();
    QObject::connect(dialog_.get(), &PropertiesDialog::PropertyChanged, dialog_.get(),
                     [](Property& prop, bool hidden) { prop.SetHidden(hidden); });
  }
  return dialog_.get();
}

// The connections go with the members; the page (deleted by the InspectableItem base next) takes
// its widgets' connections along.
QObjectWidgetItem::~QObjectWidgetItem() = default;

void QObjectWidgetItem::ReleaseObject() {
  object_ = nullptr;
  // Clearing the scoped connections leaves the object's sets. Each entry keeps its box and its
  // place in order_ but loses its component and offered properties, so nothing can reach them
  // later.
  object_connections_.clear();
  ReleaseEngine();
  properties_.clear();
  for (auto& entry : components_) {
    entry.second.component = nullptr;
    entry.second.offered.clear();
  }
}

QComponent* QObjectWidgetItem::GetComponentBox(ComponentType type) const {
  GetWidget();
  auto it = components_.find(type);
  return it == components_.end() ? nullptr : it->second.box;
}

void QObjectWidgetItem::AddComponentBox(ComponentType type, ComponentEntry& entry) {
  // The last widget is the bottom stretch frame, so the box goes just before it. With only header,
  // button and frame, n is 3 and the box lands at index 2; a second box then lands at index 3.
  const int n = GetLayout()->count();
  auto* box = new QComponent(QString::fromStdString(Component::TypeToString(type)), *this);
  entry.box = box;
  assert(entry.box != nullptr);
  GetLayout()->insertWidget(n - 1, box);
  box->SetProperties(entry.component->GetProperties());
  // A shape's "Mesh" is the shape's own generated mesh, which it replaces and frees silently:
  // the picker shows its name but must not follow it.
  auto* geometry = dynamic_cast<Geometry*>(entry.component);
  if (geometry != nullptr && type != ComponentType::Geometry && geometry->GetMesh() != nullptr) {
    for (AssetPicker* picker : box->findChildren<AssetPicker*>())
      picker->Release(geometry->GetMesh());
  }
}

void QObjectWidgetItem::AddComponent(Component& component) {
  const ComponentType type = component.GetType();
  // A box still filed under this type belongs to a component that is gone.
  if (components_.count(type) > 0) RemoveComponent(Component::TypeToCategory(type));

  ComponentEntry& entry = components_[type];
  entry.component = &component;
  order_.push_back(type);
  if (IsPageFilled()) AddComponentBox(type, entry);

  std::vector<Property*>& offered = entry.offered;
  const std::vector<Property*>& own = component.GetProperties();
  offered.reserve(3 * own.size());  // at most three entries each
  for (Property* property : own) {
    // A vector is offered as its three axes. A component with one Vec3Property and one plain
    // property therefore offers four entries.
    if (auto* vector = dynamic_cast<Vec3Property*>(property)) {
      offered.push_back(vector->GetPropertyX());
      offered.push_back(vector->GetPropertyY());
      offered.push_back(vector->GetPropertyZ());
    } else {
      offered.push_back(property);
    }
  }
  // properties_ lists the offered properties in the order the components were added.
  properties_.insert(properties_.end(), offered.begin(), offered.end());
}

void QObjectWidgetItem::RemoveComponent(ComponentType category) {
  for (auto it = components_.begin(); it != components_.end();) {
    const ComponentType type = it->first;
    // An entry matches when its type is the category itself or belongs to it.
    if (type != category && Component::TypeToCategory(type) != category) {
      ++it;
      continue;
    }
    if (QComponent* box = it->second.box) {
      // The component and its properties are destroyed already; the assets its pickers follow
      // are not, so the pickers leave those sets properly before everything else is released.
      for (AssetPicker* picker : box->findChildren<AssetPicker*>())
        if (picker->GetShownAsset() != nullptr) picker->OnSetValue(nullptr);
      InspectableWidget::ReleaseAllInTree(box);
      box->hide();
      GetLayout()->removeWidget(box);
      // Deferred: the removal may have been started from inside one of the box's widgets.
      box->deleteLater();
    }
    order_.erase(std::remove(order_.begin(), order_.end(), type), order_.end());

    const std::vector<Property*>& offered = it->second.offered;
    // Only this entry's offered properties leave the flat list; other components' entries keep
    // their place.
    properties_.erase(std::remove_if(properties_.begin(), properties_.end(),
                                     [&offered](Property* property) {
                                       return std::find(offered.begin(), offered.end(),
                                                        property) != offered.end();
                                     }),
                      properties_.end());
    // erase returns the next iterator, so the loop goes on without stepping past an entry.
    it = components_.erase(it);
  }
}

void QObjectWidgetItem::OnParentChanged(SceneObject& new_parent) {
  // The object is forwarded with the notice; after ReleaseObject nothing is sent.
  if (object_ != nullptr) parent_changed_.Invoke(*object_, new_parent);
}

void QObjectWidgetItem::OnHiddenChanged(bool hidden) {
  // An item outside a tree gets its hidden flag from the view once it is inserted.
  if (treeWidget() == nullptr) return;
  // Editor-only objects stay out of sight whatever their hidden flag says.
  setHidden(hidden || (object_ != nullptr && object_->IsInternal()));
}

void QObjectWidgetItem::OnNameChanged(std::string name) {
  // name_edit_ exists only once the page is filled.
  if (name_edit_ != nullptr) name_edit_->OnSetValue(name);
  name_ = name;
  setText(0, QString::fromStdString(name_));
}

void QObjectWidgetItem::EditProperties() {
  // The dialog edits the flat property list; the notice that follows makes the hierarchy view
  // announce the selected object again.
  GetPropertiesDialog()->exec(properties_);
  properties_changed_.Invoke();
}
