#include "widgets/q_component.h"

#include <QFormLayout>
#include <QLayout>
#include <QList>
#include <QWidget>

#include <cassert>

#include "widgets/inspector.h"

QSizePolicy QComponent::size_policy_(QSizePolicy::Minimum, QSizePolicy::Fixed);

QComponent::QComponent(const QString& title, InspectableItem& item, QWidget* parent)
    : QGroupBox(title, parent), title_(title), layout_(new QFormLayout()), item_(&item) {
  size_policy_.setHorizontalStretch(0);
  size_policy_.setVerticalStretch(0);
  setAlignment(Qt::AlignHCenter);
  setSizePolicy(size_policy_);
  setLayout(layout_);
  layout_->setFormAlignment(Qt::AlignCenter);
}

void QComponent::SetProperties(std::vector<Property*> properties) {
  // The rows' widgets take their entries out of the old properties' sets as they go; a group
  // announces its new children while the old ones still exist.
  const QList<QWidget*> rows = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  delete layout();
  for (QWidget* row : rows) delete row;

  layout_ = new QFormLayout();
  layout_->setFormAlignment(Qt::AlignCenter);
  for (Property* property : properties) {
    assert(property != nullptr);
    Inspector::AddProperty(*layout_, property, *item_);
  }
  setLayout(layout_);
}
