#pragma once

#include <QScrollArea>

class QEvent;
class QObject;
class QSize;
class QWidget;

// A scroll area that scrolls its widget up and down only: it is never narrower than the widget's
// smallest width, so the panel that holds it keeps the width its rows need, as it would without
// the scroll area. The widget is resized to the area's width.
class VerticalScrollArea : public QScrollArea {
 public:
  explicit VerticalScrollArea(QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  // A new smallest width of the widget (another page shown) is the area's new one.
  bool eventFilter(QObject* watched, QEvent* event) override;
};
