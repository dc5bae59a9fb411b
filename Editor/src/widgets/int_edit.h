#pragma once

#include <QLineEdit>

#include <cstdint>

#include "callback_set.h"
#include "widgets/inspectable_widget.h"

class QFocusEvent;
class QIntValidator;
class QKeyEvent;
class QString;

// Editor of an integer property: a line edit that accepts whole numbers only.
//
// Text that is not a number (empty, a lone "-") is sent as 0. Showing a value keeps the caret
// where it was and emits nothing, so an outside change reaches the property exactly once. The
// echo of the user's own keystroke leaves the text being typed as it is ("-" stays "-" while the
// property holds 0); the field shows the property's value once editing ends (Return, or the
// focus leaving it).
class IntEdit : public QLineEdit, public InspectableWidget {
  Q_OBJECT

 public:
  IntEdit(int value, bool non_negative, QWidget* parent = nullptr);

  int GetValue() const { return value_; }

  // Fired with the number the user typed.
  CallbackSet<int> value_changed_;

  // Shared by every edit: the whole int range.
  static QIntValidator* const validator_;

 public slots:
  void OnChanged(const QString& text);
  // Shows v (0 for a negative v when non_negative is set), then fires the redraw set.
  void OnSetValue(int value);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Shows the stored value, unless the text already says it.
  void ShowValue();

  int32_t value_;
  bool non_negative_;
  // True while the value set runs for a user edit: what comes back then is its own echo.
  bool editing_ = false;
};
