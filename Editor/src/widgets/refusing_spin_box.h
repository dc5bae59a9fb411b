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
#include <QtGlobal>

#include <optional>

#include "widgets/number_edit_rule.h"

// A Qt spin box `Box` of `Value`s that follows the number fields' edit rule (NumberEditRule):
// when an edit ends (Return, or the focus leaving the box) the box's own text, judged by its
// validate(), decides what the box keeps. fixup() leaves a text as it is, so a text that is not
// one number is never rewritten into one.
//
// A value the box takes while the user types, steps or pastes is what the edit sends; a value
// set from elsewhere is where the edit starts. By default the box sends through its valueChanged
// signal; a box that sends otherwise overrides SendValue and ShowEndOfEdit.
template <typename Box, typename Value>
class RefusingSpinBox : public Box {
 public:
  void fixup(QString& /*text*/) const override {}

 protected:
  explicit RefusingSpinBox(QWidget* parent) : Box(parent) {
    QObject::connect(this, QOverload<Value>::of(&Box::valueChanged), this, [this](Value value) {
      if (ending_edit_) return;
      if (user_input_ > 0) {
        rule_.Sent(value);
      } else {
        rule_.Start(value);
      }
    });
    rule_.Start(this->value());
  }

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
  }

  NumberEditRule<Value> rule_;
  int user_input_ = 0;        // inside the handling of the user's keys, steps or pastes
  bool ending_edit_ = false;  // the box is applying the end of an edit
};
