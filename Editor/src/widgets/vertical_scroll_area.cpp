#include "widgets/vertical_scroll_area.h"

#include <QEvent>
#include <QScrollBar>
#include <QSize>
#include <QWidget>

#include <algorithm>

VerticalScrollArea::VerticalScrollArea(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize VerticalScrollArea::minimumSizeHint() const {
  QSize hint = QScrollArea::minimumSizeHint();
  if (widget() == nullptr) return hint;
  const int width = widget()->minimumSizeHint().width() + 2 * frameWidth() +
                    verticalScrollBar()->sizeHint().width();
  hint.setWidth(std::max(hint.width(), width));
  return hint;
}

QSize VerticalScrollArea::sizeHint() const {
  QSize hint = QScrollArea::sizeHint();
  hint.setWidth(std::max(hint.width(), minimumSizeHint().width()));
  return hint;
}

bool VerticalScrollArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QScrollArea::eventFilter(watched, event);
}
