#pragma once

#include <QLineEdit>
#include <QString>

#include <cstdint>

#include "callback_set.h"
#include "widgets/inspectable_widget.h"
#include "widgets/number_edit_rule.h"
#include "widgets/number_text.h"

class QEvent;
class QFocusEvent;
class QIntValidator;
class QKeyEvent;

class WholeNumberValidator;

// Editor of an integer property: a line edit that takes whole numbers, read the same way in
// every locale (digits with an optional sign, an exponent that gives a whole number, never a
// group separator).
//
// Text that is no number yet (empty, a lone "-") is sent as 0. A text that is not one whole
// number ("2.5", "1.000", "4x2") sends nothing. Edits follow the number fields' rule
// (NumberEditRule): one that ends with a text that is not one whole number sends the value from
// before it once more. Showing a value keeps the caret where it was and emits nothing, so an
// outside change reaches the property exactly once. The echo of the user's own keystroke leaves
// the text being typed as it is ("-" stays "-" while the property holds 0); the field shows the
// property's value once editing ends (Return, or the focus leaving it). A refused text is named
// in the status bar (ReportRefusedNumber), with the field's name (SetFieldName).
class IntEdit : public QLineEdit, public InspectableWidget {
  Q_OBJECT

 public:
  IntEdit(int value, bool non_negative, QWidget* parent = nullptr);

  int GetValue() const { return value_; }

  // The name the field goes by in messages (NumberFieldName); empty for "the field".
  void SetFieldName(const QString& name) { field_name_ = name; }

  // Fired with the number the user typed.
  CallbackSet<int> value_changed_;

  // Shared by the edits that take negative numbers: the whole int range. It refuses no
  // character, so its own locale never decides what an edit takes.
  static QIntValidator* const validator_;

 public slots:
  void OnChanged(const QString& text);
  // Shows v (0 for a negative v when non_negative is set), then fires the redraw set.
  void OnSetValue(int value);

 protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The number the text says within the int range (and above -1 when non_negative is set); a
  // text with no number yet says 0. Otherwise false, with the reason in `why` when given.
  bool Read(const QString& text, int* number, NumberRefusal* why = nullptr) const;
  // Sends a number, marking what comes back as the echo of this edit.
  void Send(int number);
  // Shows the stored value, unless the text already says it.
  void ShowValue();
  // The end of an edit (Return, or the focus leaving the field).
  void FinishEdit();

  int32_t value_;
  bool non_negative_;
  // This edit's own validator, which reads with the edit's locale; null with the shared one.
  WholeNumberValidator* own_validator_ = nullptr;
  // True while the value set runs for a user edit: what comes back then is its own echo.
  bool editing_ = false;
  NumberEditRule<int> rule_;
  QString field_name_;
};
