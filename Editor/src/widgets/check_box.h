#pragma once

#include <QCheckBox>

#include "callback_set.h"
#include "widgets/inspectable_widget.h"

// Editor of a boolean property, and of a scene object's enabled flag.
//
// Showing a value blocks the box's signals, so a change made elsewhere reaches the property
// exactly once and is not written back.
class CheckBox : public QCheckBox, public InspectableWidget {
  Q_OBJECT

 public:
  explicit CheckBox(bool checked, QWidget* parent = nullptr);

  // Fired with the state the user set.
  CallbackSet<bool> value_changed_;

 public slots:
  void OnToggled(bool state);
  // Shows v, then fires the redraw set.
  void SetChecked(bool v);
};
