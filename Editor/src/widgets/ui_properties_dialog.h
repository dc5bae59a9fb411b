#pragma once

class QDialog;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

// The properties dialog's form: the "Visible" and "Hidden" lists with the move buttons between
// them and an OK button box. The widgets belong to the dialog; the holder only keeps pointers.
class Ui_PropertiesDialog {
 public:
  void setupUi(QDialog* dialog);
  void retranslateUi(QDialog* dialog);

  QVBoxLayout* verticalLayout_2 = nullptr;
  QHBoxLayout* horizontalLayout_2 = nullptr;
  QLabel* visible_lbl = nullptr;
  QLabel* hidden_lbl = nullptr;
  QHBoxLayout* horizontalLayout = nullptr;
  QListWidget* visible_view = nullptr;
  QVBoxLayout* button_layout = nullptr;
  QVBoxLayout* spacer1 = nullptr;
  QPushButton* hide_btn = nullptr;
  QPushButton* show_btn = nullptr;
  QVBoxLayout* spacer2 = nullptr;
  QListWidget* hidden_view = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
};
