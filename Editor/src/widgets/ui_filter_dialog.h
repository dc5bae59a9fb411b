#pragma once

class QDialog;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QSpinBox;
class QVBoxLayout;

// The mesh filter dialog's form: the weight "a" and the iteration count above Ok and Cancel.
// The widgets belong to the dialog; the holder only keeps pointers.
class Ui_FilterDialog {
 public:
  void setupUi(QDialog* dialog);
  void retranslateUi(QDialog* dialog);

  QVBoxLayout* verticalLayout = nullptr;
  QFormLayout* form_layout = nullptr;
  QLabel* a_label = nullptr;
  QDoubleSpinBox* a_spinbox = nullptr;
  QLabel* it_label = nullptr;
  QSpinBox* it_spinbox = nullptr;
  QDialogButtonBox* button_box = nullptr;
};
