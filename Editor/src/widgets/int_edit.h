#pragma once

#include <QLineEdit>

#include <cstdint>

#include "callback_set.h"
#include "widgets/inspectable_widget.h"

class QFocusEvent;
class QIntValidator;
class QKeyEvent;
class QString;

// Editor of an integer property: a line edit that accepts whole numbers only, read the same way
// in every locale (digits with an optional sign, never a group separator).
//
// Text that is no number yet (empty, a lone "-") is sent as 0. A text that is not one whole
// number ("2.5", "1.000") sends nothing; an edit that ends with one is refused: the value the
// field had before the edit is sent once more and shown. Showing a value keeps the caret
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
  // The end of an edit (Return, or the focus leaving the field).
  void FinishEdit();

  int32_t value_;
  bool non_negative_;
  // True while the value set runs for a user edit: what comes back then is its own echo.
  bool editing_ = false;
  // The value before the current edit's first keystroke, which a refused edit puts back.
  int32_t before_edit_ = 0;
  bool sent_during_edit_ = false;  // the current edit has sent a value
  bool text_refused_ = false;      // the text in the field is not one whole number
};
