#pragma once

#include <QGroupBox>
#include <QSizePolicy>
#include <QString>

#include <vector>

#include "widgets/inspectable_widget.h"

class InspectableItem;
class Property;
class QFormLayout;

// A titled group box holding one form row per property: a component on an object's page, or a
// group property nested in another box.
//
// It is an InspectableWidget only for the bookkeeping of its subscription to a group property's
// children-changed set, so that the inspector's Release walks reach it like any editor widget.
class QComponent : public QGroupBox, public InspectableWidget {
  Q_OBJECT

 public:
  QComponent(const QString& title, InspectableItem& item, QWidget* parent = nullptr);

  const QString& GetTitle() const { return title_; }
  QFormLayout* GetFormLayout() const { return layout_; }

  // Replaces every row by the rows of `properties` (each must be non-null). Taken by value so
  // that it can serve as a group property's children-changed callback.
  void SetProperties(std::vector<Property*> properties);

  // Minimum horizontally, fixed vertically, no stretch.
  static QSizePolicy size_policy_;

 private:
  QString title_;
  QFormLayout* layout_;
  InspectableItem* item_;  // not owned
};
