#pragma once

#include <QStackedWidget>

#include <cstddef>
#include <unordered_map>
#include <vector>

// Complete for the slots' argument types, so that connections to them compile anywhere.
#include "widgets/inspectable_item.h"

class Property;
class QFormLayout;

// The property panel: a stack of the pages of inspectable items (scene objects, assets) showing
// one at a time, with an empty page for "nothing selected" at index 0; also the factory that
// turns an engine property into a bound editor row.
//
// The inspector holds the page of every item added, but only pages that were shown sit in the
// widget stack; the others wait, unparented and hidden, until they are selected. Every widget a
// stack takes goes to the bottom of its parent's child list, a shift of the whole list, so a
// scene of many objects would make filling the stack quadratic. count() and indexOf() answer for
// all the pages held: the stack's first, then the waiting ones.
class Inspector : public QStackedWidget {
  Q_OBJECT

 public:
  explicit Inspector(QWidget* parent = nullptr);

  QWidget* GetEmptyPage() const { return empty_page_; }

  // The pages held, in the stack or waiting to be shown, the empty page included.
  int count() const;
  // The page's place among those held, or -1.
  int indexOf(QWidget* page) const;

  // Adds the editor row of `property` to `layout` and binds widget and property both ways; the
  // widget's redraw and asset-picker requests go to `item`. A null property or one of a kind
  // without an editor logs "UNKNOWN PROPERTY" (a warning) and adds nothing; a matrix adds
  // nothing silently; a group property becomes a nested group box that rebuilds itself when the
  // group's children change.
  static void AddProperty(QFormLayout& layout, Property* property, InspectableItem& item);

 public slots:
  // Adds the item's page unless the stack holds it already.
  void OnAddInspectable(InspectableItem& item);
  // Takes the item's page out of the stack without deleting it.
  void OnRemoveInspectable(InspectableItem& item);
  // Shows the item's page (adding it first if needed), or the empty page for null.
  void OnSelectInspectable(InspectableItem* item);

 private:
  // Takes a waiting page off the waiting list (it must be there).
  void Unwait(const QObject* page);

  QWidget* empty_page_;
  // Pages added and not shown yet, not in the stack, in no order; and each one's slot there.
  std::vector<const QObject*> waiting_;
  std::unordered_map<const QObject*, std::size_t> waiting_slot_;
};
