#pragma once

#include <QAbstractSpinBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QString>
#include <QValidator>
#include <QWheelEvent>
#include <QtGlobal>

#include <optional>

#include "widgets/number_edit_rule.h"
#include "widgets/number_refusal.h"
#include "widgets/number_text.h"

// A Qt spin box `Box` of `Value`s that follows the number fields' edit rule (NumberEditRule):
// when an edit ends (Return, or the focus leaving the box for another widget: a popup such as
// its context menu, or another window, leaves the box its window's focus, KeepsEditing) the box's
// own text, judged by its validate(), decides what the box keeps. fixup() leaves a text as it is,
// so a text that is not one number is never rewritten into one.
//
// A value the box takes while the user types, steps or pastes (the keys, the context menu, the
// middle button's X selection, a drop: whatever the user changes in the box's text) is what the
// edit sends; a value set from elsewhere is where the edit starts. By default the box sends
// through its valueChanged signal; a box that sends otherwise overrides SendValue and
// ShowEndOfEdit. A refused text is named in the status bar (ReportRefusedNumber), with the
// field's name (SetFieldName).
//
// The wheel steps the box only while it has the keyboard focus, and never gives it the focus:
// otherwise the wheel goes on to the panel under it, which scrolls.
template <typename Box, typename Value>
class RefusingSpinBox : public Box {
 public:
  void fixup(QString& /*text*/) const override {}

  // The name the box goes by in messages (NumberFieldName); empty for "the field".
  void SetFieldName(const QString& name) { field_name_ = name; }
  const QString& FieldName() const { return field_name_; }

 protected:
  explicit RefusingSpinBox(QWidget* parent) : Box(parent) {
    this->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(this, QOverload<Value>::of(&Box::valueChanged), this, [this](Value value) {
      if (ending_edit_) return;
      if (user_input_ > 0 || text_edited_) {
        rule_.Sent(value);
      } else {
        rule_.Start(value);
      }
    });
    // The line edit says textEdited only for a change the user made, just before textChanged,
    // whose first receiver (the box, connected when it was made) reads the text and sends it.
    QLineEdit* line = this->lineEdit();
    QObject::connect(line, &QLineEdit::textEdited, this, [this] { text_edited_ = true; });
    QObject::connect(line, &QLineEdit::textChanged, this, [this] { text_edited_ = false; });
    rule_.Start(this->value());
  }

  // Why `text` is not one number the box takes (kNone when it is one).
  virtual NumberRefusal Refusal(const QString& text) const = 0;

  // Where the next edit starts, for a box that shows values with its signals blocked.
  void StartEdit(Value value) { rule_.Start(value); }

  // Sends the value an ended edit keeps, which the edit's own sending did not leave.
  virtual void SendValue(Value value) { this->setValue(value); }
  // Shows the value an ended edit keeps, in the box's own writing of it.
  virtual void ShowEndOfEdit(Value value) {
    const QSignalBlocker blocker(this);
    this->setValue(value);
    rule_.Start(this->value());
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      FinishEdit();
      // The box would send its value once more whether or not it changed.
      {
        const QSignalBlocker blocker(this);
        Box::keyPressEvent(event);
      }
      emit this->editingFinished();
      return;
    }
    ++user_input_;
    Box::keyPressEvent(event);
    --user_input_;
  }

  void focusOutEvent(QFocusEvent* event) override {
    if (KeepsEditing(*event)) {
      Box::focusOutEvent(event);
      return;
    }
    FinishEdit();
    Box::focusOutEvent(event);
  }

  void stepBy(int steps) override {
    ++user_input_;
    Box::stepBy(steps);
    --user_input_;
  }

  void contextMenuEvent(QContextMenuEvent* event) override {
    ++user_input_;
    Box::contextMenuEvent(event);
    --user_input_;
  }

  void inputMethodEvent(QInputMethodEvent* event) override {
    ++user_input_;
    Box::inputMethodEvent(event);
    --user_input_;
  }

  void wheelEvent(QWheelEvent* event) override {
    if (!this->hasFocus()) {
      event->ignore();
      return;
    }
    Box::wheelEvent(event);
  }

 private:
  void FinishEdit() {
    const QString text = this->lineEdit()->text();
    QString copy = text;
    int position = 0;
    std::optional<Value> reading;
    if (this->validate(copy, position) == QValidator::Acceptable) {
      reading = this->valueFromText(text);
    }
    const auto outcome = rule_.Finish(text, this->textFromValue(rule_.Before()), reading);
    ending_edit_ = true;
    if (outcome.send) SendValue(outcome.value);
    ShowEndOfEdit(outcome.value);
    ending_edit_ = false;
    if (outcome.refused) {
      ReportRefusedNumber(text, Refusal(text), field_name_, this->lineEdit()->text());
    }
  }

  NumberEditRule<Value> rule_;
  int user_input_ = 0;        // inside the handling of the user's keys, steps or menu
  bool text_edited_ = false;  // the user has just changed the text; the box is reading it
  bool ending_edit_ = false;  // the box is applying the end of an edit
  QString field_name_;
};
