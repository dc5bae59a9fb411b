#pragma once

#include <QFocusEvent>
#include <QString>

#include <optional>

// The edit rule of every number field. An edit runs from a field's first change to its end
// (Return, or the focus leaving the field); on the way the field may send the numbers it reads,
// and arrow steps are part of the edit like keystrokes. When the edit ends the field's own text
// decides:
// - the text still shown for the value from before the edit: that value stays, with all its
//   digits (the text shows fewer);
// - one number within the field's range: that number is taken;
// - anything else: the value from before the edit comes back, and the text is refused (the field
//   names it to the user).
// Whatever the edit sent on the way that differs from the outcome is taken back by sending the
// outcome once more. A value set from elsewhere during an edit becomes the value from before it.
//
// The focus leaving a field ends its edit only when it goes to another widget: a popup (the
// field's own context menu) or another window leaves the field its window's focus widget, and
// the edit goes on.
inline bool KeepsEditing(const QFocusEvent& event) {
  return event.reason() == Qt::PopupFocusReason || event.reason() == Qt::ActiveWindowFocusReason;
}

// The rule holds no widget: each field tells it what it sends and what it shows, and applies
// the outcome of Finish.
template <typename Value>
class NumberEditRule {
 public:
  struct Outcome {
    Value value;  // what the field holds from now on
    bool send;    // whether the field must send it to take back what the edit sent
    bool refused;  // the text was neither the one shown before nor one number taken
  };

  // The field shows `value` outside an edit's own sending: the next edit, or the current one,
  // starts from it, and nothing sent before counts any more.
  void Start(Value value) {
    before_ = value;
    sent_ = value;
  }
  // The edit has sent `value`.
  void Sent(Value value) { sent_ = value; }

  Value Before() const { return before_; }

  // The end of the edit. `text` is the field's text, `shown_before` the text the field shows for
  // the value from before the edit, and `reading` the text's number when it is one within range.
  Outcome Finish(const QString& text, const QString& shown_before,
                 const std::optional<Value>& reading) {
    Value kept = before_;
    const bool changed = text != shown_before;
    if (changed && reading.has_value()) kept = *reading;
    const bool send = !(kept == sent_);
    Start(kept);
    return {kept, send, changed && !reading.has_value()};
  }

 private:
  Value before_ = Value();
  Value sent_ = Value();  // what the property holds after this edit's sending
};
