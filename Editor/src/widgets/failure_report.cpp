/*
 * Walks a failure report up a widget's parent chain, one synchronous send per widget, and stops at
 * the first widget that accepts it.
 */
#include "widgets/failure_report.h"

#include <QCoreApplication>
#include <QWidget>

#include <utility>

FailureReportEvent::FailureReportEvent(QString text)
    : QEvent(EventType()), text_(std::move(text)) {}

QEvent::Type FailureReportEvent::EventType() {
  // Registered on the first call only, so every report in the run carries the same event type.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

bool ReportFailure(QWidget* from, const QString& text) {
  FailureReportEvent report(text);
  for (QWidget* widget = from; widget != nullptr; widget = widget->parentWidget()) {
    // Widgets that do not know the event leave it ignored.
    report.ignore();
    QCoreApplication::sendEvent(widget, &report);
    if (report.isAccepted()) return true;
  }
  return false;
}
