#pragma once

#include <string>
#include <vector>

#include "callback_set.h"
#include "properties/property.h"

// A choice among fixed labels, held as the chosen index; every Set notifies.
class ChoiceProperty : public Property {
 public:
  // The labels are fixed for the property's life; the index is stored as given.
  ChoiceProperty(const std::string& name, const std::vector<std::string>& labels, int index);

  // The index, or -1 without labels.
  int Get() const;
  // The chosen label, or the empty string without labels.
  std::string GetLabel() const;
  std::vector<std::string> GetChoices() const { return labels_; }
  // An index outside the labels (any negative one included) selects the last label.
  void Set(int index) override;
  // Copies the index and flags; the labels stay this property's own.
  void CopyFrom(Property* other) override;

  CallbackSet<int> value_changed_;

 private:
  std::vector<std::string> labels_;
  int index_;
};
