#include "widgets/inspectable_widget.h"

#include <QWidget>

#include <algorithm>

InspectableWidget::~InspectableWidget() {
  // The widget's own sets are already gone; only the owners' sets need cleaning.
  for (Record& record : records_)
    if (record.in_owner_set) record.remove();
}

std::vector<InspectableWidget::Record>::iterator InspectableWidget::Find(const Record& key) {
  return std::find_if(records_.begin(), records_.end(), [&key](const Record& record) {
    return record.set == key.set && record.receiver == key.receiver &&
           record.method == key.method;
  });
}

bool InspectableWidget::IsBoundTo(const void* owner) const {
  return std::any_of(records_.begin(), records_.end(),
                     [owner](const Record& record) { return record.owner == owner; });
}

bool InspectableWidget::IsSubscribed(const void* set, const void* receiver) const {
  return std::any_of(records_.begin(), records_.end(), [set, receiver](const Record& record) {
    return record.in_owner_set && record.set == set && record.receiver == receiver;
  });
}

void InspectableWidget::Forget(const void* owner) {
  // Take the records out first: removing an own entry runs no callback, but keep the list
  // consistent whatever a removal does.
  std::vector<Record> forgotten;
  auto keep = std::stable_partition(records_.begin(), records_.end(),
                                    [owner](const Record& record) { return record.owner != owner; });
  std::move(keep, records_.end(), std::back_inserter(forgotten));
  records_.erase(keep, records_.end());
  for (Record& record : forgotten)
    if (!record.in_owner_set) record.remove();
}

void InspectableWidget::ForgetAll() {
  std::vector<Record> forgotten;
  forgotten.swap(records_);
  for (Record& record : forgotten)
    if (!record.in_owner_set) record.remove();
}

void InspectableWidget::ForgetInTree(QWidget* root, const void* owner) {
  if (root == nullptr) return;
  if (auto* widget = dynamic_cast<InspectableWidget*>(root)) widget->Forget(owner);
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* widget = dynamic_cast<InspectableWidget*>(child)) widget->Forget(owner);
}

void InspectableWidget::ForgetAllInTree(QWidget* root) {
  if (root == nullptr) return;
  if (auto* widget = dynamic_cast<InspectableWidget*>(root)) widget->ForgetAll();
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* widget = dynamic_cast<InspectableWidget*>(child)) widget->ForgetAll();
}
