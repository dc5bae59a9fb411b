/*
 * Stores a fixed label list and an index. Get and GetLabel fall back to -1 and the empty string,
 * Set clamps out-of-range indices to the last label, and CopyFrom takes only index and flags.
 */
#include "properties/choice_property.h"

ChoiceProperty::ChoiceProperty(const std::string& name, const std::vector<std::string>& labels,
                               int index)
    : Property(name), labels_(labels), index_(index) {}

int ChoiceProperty::Get() const { return labels_.empty() ? -1 : index_; }

std::string ChoiceProperty::GetLabel() const {
  if (labels_.empty()) return std::string();
  // The constructor takes the index unchecked; never read outside the labels.
  if (index_ < 0 || static_cast<std::size_t>(index_) >= labels_.size()) return std::string();
  return labels_[static_cast<std::size_t>(index_)];
}

void ChoiceProperty::Set(int index) {
  index_ = index;
  // The unsigned cast sends negatives past any size: with 3 labels, 5 and -1 both store 2; with no
  // labels, -1.
  if (static_cast<unsigned int>(index) >= labels_.size())
    index_ = static_cast<int>(labels_.size()) - 1;
  if (IsNotifying()) value_changed_.Invoke(index_);
}

void ChoiceProperty::CopyFrom(Property* other) {
  auto* source = dynamic_cast<ChoiceProperty*>(other);
  if (source == nullptr) return;
  CopyFlagsFrom(*source);
  index_ = source->index_;
}
