/*
 * Sizes a scroll area that scrolls vertically only. Its minimum width is the widget's smallest
 * width plus the frame and, while the bar is shown, the vertical bar, and the hints are recomputed
 * when either of those changes.
 */
#include "widgets/vertical_scroll_area.h"

#include <QEvent>
#include <QScrollBar>
#include <QSize>
#include <QWidget>

#include <algorithm>

VerticalScrollArea::VerticalScrollArea(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets eventFilter see the bar being shown or hidden, which changes the minimum width.
  verticalScrollBar()->installEventFilter(this);
}

QSize VerticalScrollArea::minimumSizeHint() const {
  QSize hint = QScrollArea::minimumSizeHint();
  if (widget() == nullptr) return hint;
  // The bar takes its width from the widget's only while it is shown.
  const QScrollBar* bar = verticalScrollBar();
  // For example, a widget needing 200 pixels, a 1-pixel frame and a shown 12-pixel bar give 214.
  const int width = std::max(widget()->minimumSizeHint().width(), widget()->minimumWidth()) +
                    2 * frameWidth() +
                    (bar->isVisibleTo(this) ? bar->sizeHint().width() : 0);
  hint.setWidth(std::max(hint.width(), width));
  return hint;
}

QSize VerticalScrollArea::sizeHint() const {
  // As the widget would ask for without the area, while it fits.
  if (widget() == nullptr) return QScrollArea::sizeHint();
  QSize hint = widget()->sizeHint().expandedTo(widget()->minimumSize()) +
               QSize(2 * frameWidth(), 2 * frameWidth());
  hint.setWidth(std::max(hint.width(), minimumSizeHint().width()));
  return hint;
}

bool VerticalScrollArea::eventFilter(QObject* watched, QEvent* event) {
  const bool bar_shown_or_hidden = watched == verticalScrollBar() &&
                                   (event->type() == QEvent::Show || event->type() == QEvent::Hide);
  if ((watched == widget() && event->type() == QEvent::LayoutRequest) || bar_shown_or_hidden) {
    // Asks the parent layout to read the hints again.
    updateGeometry();
  }
  return QScrollArea::eventFilter(watched, event);
}
