/*
 * Lets the user move properties between a visible list and a hidden list. exec fills both lists
 * and maps each row to its property in rows_. The hide and show buttons move the selected row
 * across and emit PropertyChanged with its new hidden flag.
 */
#include "widgets/properties_dialog.h"

#include <QAbstractItemView>
#include <QListWidget>
#include <QPushButton>
#include <QString>

#include <cassert>

#include "properties/property.h"
#include "widgets/ui_properties_dialog.h"

PropertiesDialog::PropertiesDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_PropertiesDialog>()) {
  ui_->setupUi(this);
  for (QListWidget* view : {ui_->visible_view, ui_->hidden_view}) {
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
  }
  setWindowTitle(tr("Properties"));
  connect(ui_->hide_btn, &QPushButton::clicked, this, &PropertiesDialog::OnHide);
  connect(ui_->show_btn, &QPushButton::clicked, this, &PropertiesDialog::OnShow);
}

PropertiesDialog::~PropertiesDialog() = default;

QListWidget* PropertiesDialog::GetVisibleView() const { return ui_->visible_view; }

QListWidget* PropertiesDialog::GetHiddenView() const { return ui_->hidden_view; }

Property* PropertiesDialog::GetProperty(const QListWidgetItem* row) const {
  auto it = rows_.find(row);
  return it != rows_.end() ? it->second : nullptr;
}

int PropertiesDialog::exec(const std::vector<Property*>& properties) {
  // Clearing the views deletes their rows, so rows_ is cleared with them and no deleted row stays
  // as a key.
  rows_.clear();
  ui_->visible_view->clear();
  ui_->hidden_view->clear();
  for (Property* prop : properties) {
    assert(prop != nullptr);
    auto* row = new QListWidgetItem(QString::fromStdString(prop->GetName()));
    (prop->IsHidden() ? ui_->hidden_view : ui_->visible_view)->addItem(row);
    rows_[row] = prop;
  }
  return QDialog::exec();
}

void PropertiesDialog::OnHide() { Move(ui_->visible_view, ui_->hidden_view, true); }

void PropertiesDialog::OnShow() { Move(ui_->hidden_view, ui_->visible_view, false); }

void PropertiesDialog::Move(QListWidget* from, QListWidget* to, bool hidden) {
  const QList<QListWidgetItem*> selected = from->selectedItems();
  if (selected.isEmpty()) return;
  // Single selection leaves at most one selected row. takeItem removes it without deleting it, so
  // its rows_ entry still holds after addItem.
  QListWidgetItem* row = from->takeItem(from->row(selected.first()));
  to->addItem(row);
  // A row with no entry in rows_ moves but emits nothing.
  if (Property* prop = GetProperty(row)) emit PropertyChanged(*prop, hidden);
}
