#pragma once

#include <QObject>

class QEvent;

// While it lives, every user input event of the application (clicks, moves, the wheel, keys,
// shortcuts, context menus, touch, tablet and drag-and-drop) is dropped wherever it goes, so
// that what the user does while the editor reads files reaches nothing, then or later. Window
// events (paints, resizes, close requests) pass. GUI thread only.
class UserInputDrop : public QObject {
 public:
  UserInputDrop();
  ~UserInputDrop() override;
  UserInputDrop(const UserInputDrop&) = delete;
  UserInputDrop& operator=(const UserInputDrop&) = delete;

  static bool IsUserInput(const QEvent& event);

  // Keeps input dropped until the event loop has taken what is queued already: the input that
  // came while the caller was busy goes, what comes after works.
  static void DropQueued();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
