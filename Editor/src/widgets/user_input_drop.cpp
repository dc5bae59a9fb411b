#include "widgets/user_input_drop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace {
// Later than the round of events in which the event loop takes what was queued: a timer that is
// not due when that round begins fires only in a round after it.
constexpr int kQueuedInputMilliseconds = 20;
}  // namespace

UserInputDrop::UserInputDrop() { QCoreApplication::instance()->installEventFilter(this); }

void UserInputDrop::DropQueued() {
  // Owned by the application, should it end first.
  auto* drop = new UserInputDrop();
  drop->setParent(QCoreApplication::instance());
  QTimer::singleShot(kQueuedInputMilliseconds, drop, [drop] { delete drop; });
}

UserInputDrop::~UserInputDrop() {
  // Gone already when the application deletes the one it was left.
  if (QCoreApplication* application = QCoreApplication::instance())
    application->removeEventFilter(this);
}

bool UserInputDrop::IsUserInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::ToolTip:
    case QEvent::WhatsThis:
      return true;
    default:
      return false;
  }
}

bool UserInputDrop::eventFilter(QObject* /*watched*/, QEvent* event) {
  return IsUserInput(*event);
}
