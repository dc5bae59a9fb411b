/*
 * Builds the mesh filter dialog's form on a given dialog: the weight "a" and the iteration count
 * as two labelled number fields, above an Ok/Cancel box wired to accept and reject. setupUi must
 * run before retranslateUi, because retranslateUi reads the labels made here and casts the fields
 * back to the spin box types created here.
 */
#include "widgets/ui_filter_dialog.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "widgets/decimal_spin_box.h"
#include "widgets/number_refusal.h"
#include "widgets/whole_number_spin_box.h"

void Ui_FilterDialog::setupUi(QDialog* dialog) {
  // A name the dialog already has is kept; the object names set below are what connectSlotsByName
  // matches slot names against.
  if (dialog->objectName().isEmpty()) dialog->setObjectName("FilterDialog");
  dialog->resize(217, 99);

  verticalLayout = new QVBoxLayout(dialog);
  verticalLayout->setObjectName("verticalLayout");
  form_layout = new QFormLayout();
  form_layout->setObjectName("form_layout");

  a_label = new QLabel(dialog);
  a_label->setObjectName("a_label");
  form_layout->setWidget(0, QFormLayout::LabelRole, a_label);
  a_spinbox = new DecimalSpinBox(dialog);
  a_spinbox->setObjectName("a_spinbox");
  a_spinbox->setButtonSymbols(QAbstractSpinBox::NoButtons);
  a_spinbox->setMinimum(-0.5);
  a_spinbox->setMaximum(0.5);
  a_spinbox->setSingleStep(0.01);
  // Starts at the top of its range, which runs from -0.5 to 0.5.
  a_spinbox->setValue(0.5);
  form_layout->setWidget(0, QFormLayout::FieldRole, a_spinbox);

  it_label = new QLabel(dialog);
  it_label->setObjectName("it_label");
  form_layout->setWidget(1, QFormLayout::LabelRole, it_label);
  it_spinbox = new WholeNumberSpinBox(dialog);
  it_spinbox->setObjectName("it_spinbox");
  it_spinbox->setMinimum(1);
  it_spinbox->setMaximum(100);
  form_layout->setWidget(1, QFormLayout::FieldRole, it_spinbox);
  verticalLayout->addLayout(form_layout);

  button_box = new QDialogButtonBox(dialog);
  button_box->setObjectName("button_box");
  button_box->setOrientation(Qt::Horizontal);
  button_box->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
  verticalLayout->addWidget(button_box);

  retranslateUi(dialog);
  QObject::connect(button_box, SIGNAL(accepted()), dialog, SLOT(accept()));
  QObject::connect(button_box, SIGNAL(rejected()), dialog, SLOT(reject()));
  QMetaObject::connectSlotsByName(dialog);
}

void Ui_FilterDialog::retranslateUi(QDialog* dialog) {
  dialog->setWindowTitle(QCoreApplication::translate("FilterDialog", "Mesh Filter"));
  a_label->setText(QCoreApplication::translate("FilterDialog", "a"));
  it_label->setText(QCoreApplication::translate("FilterDialog", "Iterations"));
  // The fields are named in refusal messages after the translated label texts, so these lines must
  // follow the setText calls above.
  static_cast<DecimalSpinBox*>(a_spinbox)->SetFieldName(NumberFieldName(a_label->text()));
  static_cast<WholeNumberSpinBox*>(it_spinbox)->SetFieldName(NumberFieldName(it_label->text()));
}
