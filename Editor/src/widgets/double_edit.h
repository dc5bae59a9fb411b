#pragma once

#include <QDoubleSpinBox>
#include <QValidator>

#include "callback_set.h"
#include "widgets/inspectable_widget.h"
#include "widgets/number_text.h"
#include "widgets/refusing_spin_box.h"

class QString;

// Editor of a real value: a spin box without arrows over the whole single-precision range whose
// text drops trailing zeros ("2" rather than "2.00000"). Outside an edit it shows the value with
// its decimals, and with an exponent from 1e15 on ("3.4e+38"); an edit takes as many digits as
// are typed, read once at the precision of the value (SetPrecision: a double, or the float of a
// vector's component).
//
// The field holds one number written without grouping, whatever the locale: a point is a
// decimal point, and so is the locale's own separator; an exponent is read; a group separator is
// never taken. The shown text uses the locale's separator and digits. Edits follow the number fields' rule
// (NumberEditRule): an edit that ends with the text shown for the value sends nothing, and one
// that ends with a text that is not one number sends the value from before it once more.
//
// Showing a value blocks the spin box's signals, so it never produces a second edit. The echo of
// the user's own keystroke (the property showing the value this edit has just sent) leaves the
// text being typed as it is; the field shows the property's value once editing ends (Return, or
// the focus leaving it). A value that comes from elsewhere is shown at once.
class DoubleEdit : public RefusingSpinBox<QDoubleSpinBox, double>, public InspectableWidget {
  Q_OBJECT

 public:
  DoubleEdit(double value, int decimals, QWidget* parent = nullptr);

  double GetValue() const { return value_; }

  // What a typed number is read as; a double unless set.
  void SetPrecision(NumberPrecision precision) { precision_ = precision; }

  QString textFromValue(double value) const override;
  double valueFromText(const QString& text) const override;
  // Acceptable for one number the value can hold; Intermediate for a text on its way to one, not
  // one number (several separators, grouping, a letter) or out of range, which an edit may not
  // end with.
  QValidator::State validate(QString& text, int& position) const override;

  // Fired with the value the user entered.
  CallbackSet<double> value_changed_;

 public slots:
  void OnChanged(double value);
  // Shows v with the spin box's signals blocked, then fires the redraw set. Inside OnChanged
  // (the echo of the user's edit) v is only stored, for the end of the edit to show.
  void OnSetValue(double value);

 protected:
  void SendValue(double value) override;
  void ShowEndOfEdit(double value) override;
  NumberRefusal Refusal(const QString& text) const override;

 private:
  // Shows the stored value, unless the spin box already holds it.
  void ShowValue();

  int decimals_;
  double value_ = 0.0;
  NumberPrecision precision_ = NumberPrecision::kDouble;
  // True while the value set runs for a user edit: what comes back then is its own echo.
  bool editing_ = false;
};
