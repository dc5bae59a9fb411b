#pragma once

#include <QToolButton>

// A tool button whose menu opens on press and whose face becomes the action last chosen from
// the menu (icon, text, tool tip), which a click then triggers.
class MenuToolButton : public QToolButton {
  Q_OBJECT

 public:
  explicit MenuToolButton(QWidget* parent = nullptr);
};
