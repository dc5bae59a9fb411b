#pragma once

#include <Qt>

class QString;
class QWidget;

// Asks for a whole number in a modal dialog: a label over a WholeNumberSpinBox, then OK and
// Cancel. The field reads the number the same way in every locale. OK (or Return) with a text
// that is not one whole number in the range keeps the dialog open with the text as typed, and
// shows the range under the field.
class WholeNumberDialog {
 public:
  // The number chosen, within [minimum, maximum]; `value` when the dialog is cancelled.
  // `accepted` tells whether it was.
  static int GetNumber(QWidget* parent, const QString& title, const QString& label, int value,
                       int minimum, int maximum, bool* accepted, Qt::WindowFlags flags);
};
