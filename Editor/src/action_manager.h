#pragma once

#include <string>
#include <unordered_map>

class QAction;
class QObject;

// The registry of the main window's actions: every action by key, so that
// the toolbar, the menus and later state changes find it by name. The actions
// belong to their Qt parent; the registry only refers to them.
class ActionManager {
 public:
  explicit ActionManager(QObject* parent);

  // Creates an action with the translated `text`, keyed by `name`, or by
  // `text` when `name` is empty. Throws std::invalid_argument "Action already
  // exists" when the key is taken.
  QAction* CreateAction(const std::string& text, std::string name = "");

  // The action under `name`; throws std::invalid_argument "Action does not
  // exist" when there is none.
  QAction*& operator[](const std::string& name);

 private:
  QObject* parent_;
  std::unordered_map<std::string, QAction*> actions_;
};
