/*
 * Finds, queries and drops the widget's subscription records; dropping a record destroys its
 * ScopedConnection, which takes the entry out of its set. Records match on set, receiver and the
 * raw bytes of the method pointer, never on owner. The tree helpers apply a release to the root
 * and to every inspectable descendant widget.
 */
#include "widgets/inspectable_widget.h"

#include <QWidget>

#include <algorithm>

// The owner is not compared, which lets Unsubscribe search with a null owner.
std::vector<InspectableWidget::Record>::iterator InspectableWidget::Find(const Record& key) {
  return std::find_if(records_.begin(), records_.end(), [&key](const Record& record) {
    return record.set == key.set && record.receiver == key.receiver &&
           record.method == key.method;
  });
}

bool InspectableWidget::IsBoundTo(const void* owner) const {
  // A subscription whose set died with its owner binds nothing any more.
  return std::any_of(records_.begin(), records_.end(), [owner](const Record& record) {
    return record.owner == owner && record.connection.IsConnected();
  });
}

bool InspectableWidget::IsSubscribed(const void* set, const void* receiver) const {
  return std::any_of(records_.begin(), records_.end(), [set, receiver](const Record& record) {
    return record.in_owner_set && record.set == set && record.receiver == receiver &&
           record.connection.IsConnected();
  });
}

void InspectableWidget::Release(const void* owner) {
  // Take the records out first, then let their connections go: the list stays consistent
  // whatever a removal does.
  std::vector<Record> released;
  // stable_partition keeps the remaining records in their order and gathers the owner's records at
  // the tail.
  auto keep = std::stable_partition(records_.begin(), records_.end(),
                                    [owner](const Record& record) { return record.owner != owner; });
  std::move(keep, records_.end(), std::back_inserter(released));
  records_.erase(keep, records_.end());
}

void InspectableWidget::ReleaseAll() {
  std::vector<Record> released;
  // The swap empties records_ before the connections in `released` are destroyed at the end of the
  // scope.
  released.swap(records_);
}

void InspectableWidget::ReleaseInTree(QWidget* root, const void* owner) {
  if (root == nullptr) return;
  if (auto* widget = dynamic_cast<InspectableWidget*>(root)) widget->Release(owner);
  // findChildren searches recursively, so editors nested in groups or inner widgets are reached as
  // well.
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* widget = dynamic_cast<InspectableWidget*>(child)) widget->Release(owner);
}

void InspectableWidget::ReleaseAllInTree(QWidget* root) {
  if (root == nullptr) return;
  if (auto* widget = dynamic_cast<InspectableWidget*>(root)) widget->ReleaseAll();
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* widget = dynamic_cast<InspectableWidget*>(child)) widget->ReleaseAll();
}
