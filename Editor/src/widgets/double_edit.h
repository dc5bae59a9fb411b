#pragma once

#include <QDoubleSpinBox>

#include "callback_set.h"
#include "widgets/inspectable_widget.h"

class QString;

// Editor of a real value: a spin box without arrows over the whole single-precision range whose
// text drops trailing zeros ("2" rather than "2.00000").
//
// Showing a value blocks the spin box's signals, so it never produces a second edit. The echo of
// the user's own keystroke (the property showing the value this edit has just sent) leaves the
// text being typed as it is; the field shows the property's value once editing ends (Return, or
// the focus leaving it). A value that comes from elsewhere is shown at once.
class DoubleEdit : public QDoubleSpinBox, public InspectableWidget {
  Q_OBJECT

 public:
  DoubleEdit(double value, int decimals, QWidget* parent = nullptr);

  double GetValue() const { return value_; }

  QString textFromValue(double value) const override;

  // Fired with the value the user entered.
  CallbackSet<double> value_changed_;

 public slots:
  void OnChanged(double value);
  // Shows v with the spin box's signals blocked, then fires the redraw set. Inside OnChanged
  // (the echo of the user's edit) v is only stored, for the end of the edit to show.
  void OnSetValue(double value);

 private:
  // Shows the stored value, unless the spin box already holds it.
  void ShowValue();
  void OnEditingFinished();

  int decimals_;
  double value_ = 0.0;
  // True while the value set runs for a user edit: what comes back then is its own echo.
  bool editing_ = false;
};
