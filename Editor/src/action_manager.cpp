/*
 * Keeps QActions parented to one QObject in a map by name; creation rejects a taken key and lookup
 * rejects an unknown one, both with std::invalid_argument.
 */
#include "action_manager.h"

#include <QAction>
#include <QObject>

#include <stdexcept>
#include <utility>

ActionManager::ActionManager(QObject* parent) : parent_(parent) {}

QAction* ActionManager::CreateAction(const std::string& text, std::string name) {
  if (name.empty()) name = text;
  if (actions_.count(name) != 0) throw std::invalid_argument("Action already exists");
  auto* action = new QAction(QObject::tr(text.c_str()), parent_);
  actions_.emplace(std::move(name), action);
  return action;
}

QAction*& ActionManager::operator[](const std::string& name) {
  auto it = actions_.find(name);
  if (it == actions_.end()) throw std::invalid_argument("Action does not exist");
  // A reference into the map, so a caller may replace the stored pointer in place.
  return it->second;
}
