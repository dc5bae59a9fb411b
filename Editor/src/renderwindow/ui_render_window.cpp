/*
 * Builds the export dialog's form: a vertical layout on the dialog holding one container, whose
 * own layout the dialog fills with its render view. It then sets the placeholder title.
 */
#include "renderwindow/ui_render_window.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMetaObject>
#include <QVBoxLayout>
#include <QWidget>

void Ui_RenderWindow::setupUi(QDialog* dialog) {
  if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("RenderWindow"));
  dialog->resize(803, 504);
  render_window_layout = new QVBoxLayout(dialog);
  render_window_layout->setObjectName(QStringLiteral("render_window_layout"));
  render_view_cont = new QWidget(dialog);
  render_view_cont->setObjectName(QStringLiteral("render_view_cont"));
  render_view_cont_layout = new QVBoxLayout(render_view_cont);
  render_view_cont_layout->setSpacing(0);
  render_view_cont_layout->setObjectName(QStringLiteral("render_view_cont_layout"));
  // With no margins or spacing, the container matches the render view's fixed render size exactly.
  render_view_cont_layout->setContentsMargins(0, 0, 0, 0);
  render_window_layout->addWidget(render_view_cont);

  retranslateUi(dialog);
  QMetaObject::connectSlotsByName(dialog);
}

void Ui_RenderWindow::retranslateUi(QDialog* dialog) {
  dialog->setWindowTitle(QCoreApplication::translate("RenderWindow", "Dialog", nullptr));
}
