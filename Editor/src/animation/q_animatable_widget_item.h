#pragma once

#include <QTreeWidgetItem>

#include <string>

class Animatable;

// A row of the animation panel's property tree: an animatable property, or a component or group
// row (without animatable) whose children are the properties beneath it.
//
// The animatable is not owned; it belongs to a component of the object the panel shows, and the
// panel drops every row before that object goes.
class QAnimatableWidgetItem : public QTreeWidgetItem {
 public:
  QAnimatableWidgetItem(const std::string& name, Animatable* animatable);

  Animatable* GetAnimatable() const { return animatable_; }
  const std::string& GetName() const { return name_; }

 private:
  Animatable* animatable_;
  std::string name_;
};
