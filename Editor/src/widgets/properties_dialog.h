#pragma once

#include <QDialog>

#include <map>
#include <memory>
#include <vector>

class Property;
class QListWidget;
class QListWidgetItem;
class Ui_PropertiesDialog;

// Lets the user choose which properties of a scene object are shown: two lists, "Visible" and
// "Hidden", and buttons that move one property between them. Every move is announced at once
// with PropertyChanged; nothing is undone when the dialog closes.
class PropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PropertiesDialog(QWidget* parent = nullptr);
  ~PropertiesDialog() override;

  using QDialog::exec;
  // Lists the properties (each must be non-null) by their hidden flags and runs the dialog
  // modally; returns the dialog's result.
  virtual int exec(const std::vector<Property*>& properties);

  QListWidget* GetVisibleView() const;
  QListWidget* GetHiddenView() const;
  // The property a row stands for, null for a row of neither list.
  Property* GetProperty(const QListWidgetItem* row) const;

 signals:
  void PropertyChanged(Property& prop, bool hidden);

 private slots:
  void OnHide();
  void OnShow();

 private:
  // Moves the first selected row of `from` to the end of `to` and announces it.
  void Move(QListWidget* from, QListWidget* to, bool hidden);

  std::unique_ptr<Ui_PropertiesDialog> ui_;
  // Each row, wherever it is, bound to its own property (names may repeat).
  std::map<const QListWidgetItem*, Property*> rows_;
};
