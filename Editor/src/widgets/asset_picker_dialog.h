#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;

// The "Select Asset" dialog: a list the asset browser fills; a double-click on an entry picks it
// and accepts. There are no buttons; closing the window rejects.
class AssetPickerDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AssetPickerDialog(QWidget* parent = nullptr);

  QListWidget* GetList() const { return list_; }
  // The entry double-clicked in the last run, null when the run was rejected.
  QListWidgetItem* GetPickedItem() const { return picked_; }

 public slots:
  int exec() override;

 private slots:
  void OnItemDoubleClicked(QListWidgetItem* item);

 private:
  QListWidget* list_;
  QListWidgetItem* picked_ = nullptr;  // not owned; an entry of list_
};
