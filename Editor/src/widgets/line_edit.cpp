/*
 * Binds a line edit to a text value: each keystroke goes out through value_changed_, and a value
 * set from outside replaces the text without being sent back.
 */
#include "widgets/line_edit.h"

#include <QSignalBlocker>
#include <QString>

LineEdit::LineEdit(const std::string& text, QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, &LineEdit::OnTextChanged);
  OnSetValue(text);
}

void LineEdit::OnTextChanged(const QString& text) { value_changed_.Invoke(text.toStdString()); }

void LineEdit::OnSetValue(std::string value) {
  const int caret = cursorPosition();
  {
    // Blocking signals keeps setText from reaching OnTextChanged, so neither the constructor's
    // text nor an outside value is echoed out.
    const QSignalBlocker blocker(this);
    setText(QString::fromStdString(value));
  }
  setCursorPosition(caret);
}
