#pragma once

#include <QScrollArea>

class QEvent;
class QObject;
class QSize;
class QWidget;

// A scroll area that scrolls its widget up and down only: it is never narrower than the widget's
// smallest width, so the panel that holds it keeps the width its rows need, as it would without
// the scroll area (and the width of the scroll bar while it shows). The widget is resized to the
// area's width.
class VerticalScrollArea : public QScrollArea {
 public:
  explicit VerticalScrollArea(QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  // A new smallest width of the widget (another page shown), or the bar shown or hidden, changes
  // the area's.
  bool eventFilter(QObject* watched, QEvent* event) override;
};
