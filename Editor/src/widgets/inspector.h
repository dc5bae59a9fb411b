#pragma once

#include <QStackedWidget>

// Complete for the slots' argument types, so that connections to them compile anywhere.
#include "widgets/inspectable_item.h"

class Property;
class QFormLayout;

// The property panel: a stack of the pages of inspectable items (scene objects, assets) showing
// one at a time, with an empty page for "nothing selected" at index 0; also the factory that
// turns an engine property into a bound editor row.
class Inspector : public QStackedWidget {
  Q_OBJECT

 public:
  explicit Inspector(QWidget* parent = nullptr);

  QWidget* GetEmptyPage() const { return empty_page_; }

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
  QWidget* empty_page_;
};
