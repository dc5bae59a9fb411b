/*
 * A press opens the menu at once, and each action triggered becomes the button's default action.
 */
#include "widgets/menu_tool_button.h"

#include <QAction>

MenuToolButton::MenuToolButton(QWidget* parent) : QToolButton(parent) {
  setPopupMode(QToolButton::InstantPopup);
  connect(this, &QToolButton::triggered, this, &QToolButton::setDefaultAction);
}
