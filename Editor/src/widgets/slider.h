#pragma once

#include <QWidget>

#include "callback_set.h"
#include "widgets/inspectable_widget.h"

class DoubleEdit;
class QSlider;

// Editor of a range property: a horizontal slider over [min, max] in whole steps, followed by a
// spin box for exact values. Values typed into the spin box are passed on unclamped; the handle
// then rests at the nearer end.
class Slider : public QWidget, public InspectableWidget {
  Q_OBJECT

 public:
  // max below min counts as min (an empty range); value is pulled into the range for showing.
  Slider(double min, double max, double value, double step, QWidget* parent = nullptr);

  DoubleEdit* GetSpinBox() const { return spin_box_; }
  QSlider* GetSlider() const { return slider_; }
  double GetValue() const { return value_; }
  double GetMin() const { return min_; }
  double GetRange() const { return range_; }
  double GetSteps() const { return steps_; }

  // Fired with the value the user chose with the slider or typed.
  CallbackSet<double> value_changed_;

 public slots:
  // The spin box's value set.
  void OnChanged(double value);
  // Moves the handle and shows v in the spin box with both signals blocked, then fires the
  // redraw set.
  void OnSetValue(double value);

 private slots:
  void OnSliderMoved(int position);

 private:
  DoubleEdit* spin_box_;
  QSlider* slider_;
  double value_;
  double min_;
  double range_;
  double steps_;  // a whole number
};
