#pragma once

#include <QTreeWidgetItem>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "callback_set.h"
#include "scene/components/component.h"
#include "widgets/inspectable_item.h"

class CheckBox;
class LineEdit;
class PropertiesDialog;
class Property;
class QComponent;
class QPushButton;
class SceneObject;

// The hierarchy's tree item of one scene object, and the inspector page of that object: its
// enabled flag and name, an "Edit Properties" button running the item's properties dialog, and
// one group box per component with a row per property.
//
// The page's rows and the properties dialog are built the first time they are needed (the page
// shown or asked for, the dialog run or asked for), from the object as it is then; the item
// itself keeps the property list and the components' order from the start. A scene of many
// objects thus costs a tree item and an empty page per object until an object is inspected.
//
// The item follows its object through the object's callback sets. It stays bound until either
// the item is destroyed while the object lives (the destructor leaves every set of the object,
// its components and their properties) or Abandon() announces that the object is gone or about
// to go without notice; after Abandon the item touches nothing of the engine and GetSceneObject
// returns null.
class QObjectWidgetItem : public QTreeWidgetItem, public InspectableItem {
 public:
  explicit QObjectWidgetItem(SceneObject& object);
  ~QObjectWidgetItem() override;

  std::string GetName() const override { return name_; }

  // Null once abandoned.
  SceneObject* GetSceneObject() const { return object_; }
  // The object's uid, kept after Abandon.
  uint64_t GetUID() const { return uid_; }

  // The page's widgets; asking for one fills the page.
  LineEdit* GetNameEdit() const;
  CheckBox* GetEnabledBox() const;
  QPushButton* GetEditButton() const;
  // Made on first use.
  PropertiesDialog* GetPropertiesDialog() const;
  // The group box of a component type, or null; fills the page.
  QComponent* GetComponentBox(ComponentType type) const;
  // What the properties dialog offers: the components' properties, vectors replaced by their
  // X, Y, Z children.
  const std::vector<Property*>& GetPropertyList() const { return properties_; }

  // Callbacks on the object's sets.
  void AddComponent(Component& component);
  // `category` is what the object announces: the category the removed component was filed
  // under (a shape's box goes with Geometry). The component is already destroyed.
  void RemoveComponent(ComponentType category);
  void OnParentChanged(SceneObject& new_parent);
  void OnHiddenChanged(bool hidden);
  void OnNameChanged(std::string name);

  // Runs the properties dialog on the property list, then fires properties_changed_.
  void EditProperties();

  // The object is gone (or goes without notice): drop every tie to it untouched.
  void Abandon();

  // Fired with (the object, its new parent).
  CallbackSet<SceneObject&, SceneObject&> parent_changed_;
  // Fired after the properties dialog closed.
  CallbackSet<> properties_changed_;

 protected:
  void FillPage() override;

 private:
  struct ComponentEntry {
    Component* component = nullptr;    // not owned; the entry goes when the component does
    QComponent* box = nullptr;         // child of the page; null while the page is unfilled
    std::vector<Property*> offered;    // its share of properties_, compared by address only
  };

  void Unsubscribe();
  // The group box of a component, inserted before the page's bottom frame.
  void AddComponentBox(ComponentType type, ComponentEntry& entry);

  mutable std::unique_ptr<PropertiesDialog> dialog_;
  SceneObject* object_;  // not owned; null once abandoned
  uint64_t uid_;
  std::string name_;
  // The page's widgets, null while the page is unfilled.
  LineEdit* name_edit_ = nullptr;
  CheckBox* enabled_box_ = nullptr;
  QPushButton* edit_button_ = nullptr;
  std::vector<Property*> properties_;
  std::map<ComponentType, ComponentEntry> components_;
  // The component types in the order their components were added: the order of the boxes.
  std::vector<ComponentType> order_;
};
