#pragma once

#include <QComboBox>

#include <string>
#include <vector>

#include "callback_set.h"
#include "widgets/inspectable_widget.h"

// Editor of a choice property: one item per label, the current index is the choice.
//
// Showing a value blocks the box's signals, so a change made elsewhere is not written back.
class ComboBox : public QComboBox, public InspectableWidget {
  Q_OBJECT

 public:
  ComboBox(const std::vector<std::string>& choices, int index, QWidget* parent = nullptr);

  // Fired with the index the user chose.
  CallbackSet<int> value_changed_;

 public slots:
  void OnSelected(int selection);
  // Makes i current, then fires the redraw set.
  void SetCurrentIndex(int i);
};
