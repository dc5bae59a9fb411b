/*
 * A modal list dialog with no buttons. A double-click records the entry and accepts, and closing
 * the window rejects. exec clears the recorded entry first, so GetPickedItem stays null after a
 * rejected run.
 */
#include "widgets/asset_picker_dialog.h"

#include <QListWidget>
#include <QSizePolicy>
#include <QVBoxLayout>

AssetPickerDialog::AssetPickerDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      list_(new QListWidget()) {
  setWindowTitle(tr("Select Asset"));
  setMinimumWidth(512);
  setMinimumHeight(512);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  connect(list_, &QListWidget::itemDoubleClicked, this, &AssetPickerDialog::OnItemDoubleClicked);
}

int AssetPickerDialog::exec() {
  // An entry of an earlier run may have been deleted with the list's previous content.
  picked_ = nullptr;
  return QDialog::exec();
}

void AssetPickerDialog::OnItemDoubleClicked(QListWidgetItem* item) {
  picked_ = item;
  accept();
}
