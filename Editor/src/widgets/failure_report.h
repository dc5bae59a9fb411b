#pragma once

#include <QEvent>
#include <QString>

class QWidget;

// A request of the user's that failed, for the window to show where the user looks (the main
// window names it in its status bar and brings the console to the front). A widget that ran the
// request sends it up through its parents; the first that accepts it has shown it.
class FailureReportEvent : public QEvent {
 public:
  explicit FailureReportEvent(QString text);

  static QEvent::Type EventType();
  const QString& Text() const { return text_; }

 private:
  QString text_;
};

// Sends a report of `text` to `from` and then to each of its parents until one accepts it;
// false when none did (a widget outside any window that shows reports).
bool ReportFailure(QWidget* from, const QString& text);
