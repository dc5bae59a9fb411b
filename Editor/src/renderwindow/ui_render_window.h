#pragma once

class QDialog;
class QVBoxLayout;
class QWidget;

// The frame-export dialog's form: a container for the render view, filled by the dialog. Every
// widget belongs to its Qt parent; the holder only keeps pointers.
class Ui_RenderWindow {
 public:
  QVBoxLayout* render_window_layout = nullptr;
  QWidget* render_view_cont = nullptr;
  QVBoxLayout* render_view_cont_layout = nullptr;

  void setupUi(QDialog* dialog);
  void retranslateUi(QDialog* dialog);
};
