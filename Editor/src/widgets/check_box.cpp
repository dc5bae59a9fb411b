/*
 * A check box for a boolean property. User toggles reach value_changed_, while SetChecked shows a
 * value with signals blocked and then fires the redraw set.
 */
#include "widgets/check_box.h"

#include <QSignalBlocker>

CheckBox::CheckBox(bool checked, QWidget* parent) : QCheckBox(parent) {
  connect(this, &QCheckBox::toggled, this, &CheckBox::OnToggled);
  setChecked(checked);
}

void CheckBox::OnToggled(bool state) { value_changed_.Invoke(state); }

void CheckBox::SetChecked(bool v) {
  {
    const QSignalBlocker blocker(this);
    setChecked(v);
  }
  redraw_.Invoke();
}
