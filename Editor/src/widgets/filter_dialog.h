#pragma once

#include <QDialog>

class Ui_FilterDialog;

// The modal "Mesh Filter" dialog asking for the smoothing weight a (-0.5 to 0.5, two decimals)
// and the number of passes (1 to 100). The values follow the spin boxes on every change, also
// when the dialog is then cancelled, so one dialog kept for the run offers the last entries again.
class FilterDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FilterDialog(QWidget* parent = nullptr);
  ~FilterDialog() override;

  // Returns QDialog::Accepted for Ok, QDialog::Rejected for Cancel or closing the window.
  int exec() override;

  double GetWeight() const { return weight_; }
  int GetIterations() const { return iterations_; }

  // The form, for the widgets' object names and tests.
  const Ui_FilterDialog& GetForm() const { return *ui_; }

 private:
  Ui_FilterDialog* ui_;  // owned
  double weight_ = 0.5;
  int iterations_ = 1;
};
