/*
 * Builds a property-tree row that shows the given name in its single column.
 */
#include "animation/q_animatable_widget_item.h"

#include <QString>

QAnimatableWidgetItem::QAnimatableWidgetItem(const std::string& name, Animatable* animatable)
    : QTreeWidgetItem(), animatable_(animatable), name_(name) {
  setText(0, QString::fromStdString(name_));
}
