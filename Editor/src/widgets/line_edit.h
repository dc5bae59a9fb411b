#pragma once

#include <QLineEdit>

#include <string>

#include "callback_set.h"
#include "widgets/inspectable_widget.h"

class QString;

// Editor of a text value (a scene object's name); every keystroke is sent on as UTF-8.
//
// Showing a value keeps the caret where it was, emits nothing and requests no redraw.
class LineEdit : public QLineEdit, public InspectableWidget {
  Q_OBJECT

 public:
  explicit LineEdit(const std::string& text, QWidget* parent = nullptr);

  // Fired with the text the user typed.
  CallbackSet<std::string> value_changed_;

 public slots:
  void OnSetValue(std::string value);

 private slots:
  void OnTextChanged(const QString& text);
};
