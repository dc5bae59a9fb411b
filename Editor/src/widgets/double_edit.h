#pragma once

#include <QDoubleSpinBox>

#include "callback_set.h"
#include "widgets/inspectable_widget.h"

class QString;

// Editor of a real value: a spin box without arrows over the whole single-precision range whose
// text drops trailing zeros ("2" rather than "2.00000").
//
// Showing a value blocks the spin box's signals, so it never produces a second edit.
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
  // Shows v with the spin box's signals blocked, then fires the redraw set.
  void OnSetValue(double value);

 private:
  int decimals_;
  double value_ = 0.0;
};
