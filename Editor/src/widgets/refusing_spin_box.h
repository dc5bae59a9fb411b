#pragma once

#include <QAbstractSpinBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QString>
#include <QValidator>
#include <QtGlobal>

// The edit rule of the editor's spin boxes, over a Qt spin box `Box` of `Value`s: an edit whose
// text is not one number in the box's range when it ends (Return or focus out) is refused, and
// the box goes back to the value it had when the edit began. The text is judged by the box's own
// validate(); fixup() leaves it as it is, so a text that is not one number is never rewritten
// into one.
template <typename Box, typename Value>
class RefusingSpinBox : public Box {
 public:
  void fixup(QString& /*text*/) const override {}

 protected:
  explicit RefusingSpinBox(QWidget* parent) : Box(parent) {
    QObject::connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
      // The box holds the last number the edit read on its way to a text that is none.
      if (text_refused_) this->setValue(before_edit_);
      text_refused_ = false;
      before_edit_ = this->value();
    });
    QObject::connect(this->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
      int position = 0;
      QString copy = text;
      text_refused_ = this->validate(copy, position) != QValidator::Acceptable;
    });
    // A value set while the user is not in the field is where the next edit starts.
    QObject::connect(this, QOverload<Value>::of(&Box::valueChanged), this, [this] {
      if (!this->hasFocus()) before_edit_ = this->value();
    });
  }

  void focusInEvent(QFocusEvent* event) override {
    before_edit_ = this->value();
    Box::focusInEvent(event);
  }

 private:
  Value before_edit_ = Value();
  bool text_refused_ = false;  // the text typed last is not one number
};
