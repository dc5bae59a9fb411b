/*
 * Keeps the dialog's weight and pass count in step with its two spin boxes from construction on.
 */
#include "widgets/filter_dialog.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

#include "widgets/ui_filter_dialog.h"

FilterDialog::FilterDialog(QWidget* parent) : QDialog(parent), ui_(new Ui_FilterDialog()) {
  ui_->setupUi(this);
  connect(ui_->a_spinbox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
          [this](double value) { weight_ = value; });
  connect(ui_->it_spinbox, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [this](int value) { iterations_ = value; });
  // The connections are made after setupUi, so the form's initial values are copied here by hand.
  weight_ = ui_->a_spinbox->value();
  iterations_ = ui_->it_spinbox->value();
}

FilterDialog::~FilterDialog() { delete ui_; }

int FilterDialog::exec() { return QDialog::exec(); }
