/*
 * Builds the properties dialog's form on a given dialog: a row of two centred headings, then a row
 * holding the "Visible" list, a column of two move buttons and the "Hidden" list, with an Ok box
 * at the bottom. The widgets are parented to the dialog, which deletes them, and the layouts all
 * nest into verticalLayout_2, the dialog's own layout. retranslateUi, called from setupUi, sets
 * every text and can run again for another language.
 */
#include "widgets/ui_properties_dialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSizePolicy>
#include <QVBoxLayout>

void Ui_PropertiesDialog::setupUi(QDialog* dialog) {
  // A name the dialog already has is kept; the object names set here are what connectSlotsByName
  // matches slot names against.
  if (dialog->objectName().isEmpty()) dialog->setObjectName("PropertiesDialog");
  dialog->resize(400, 300);

  verticalLayout_2 = new QVBoxLayout(dialog);
  verticalLayout_2->setObjectName("verticalLayout_2");

  horizontalLayout_2 = new QHBoxLayout();
  horizontalLayout_2->setObjectName("horizontalLayout_2");
  visible_lbl = new QLabel(dialog);
  visible_lbl->setObjectName("visible_lbl");
  visible_lbl->setAlignment(Qt::AlignCenter);
  horizontalLayout_2->addWidget(visible_lbl);
  hidden_lbl = new QLabel(dialog);
  hidden_lbl->setObjectName("hidden_lbl");
  hidden_lbl->setAlignment(Qt::AlignCenter);
  horizontalLayout_2->addWidget(hidden_lbl);
  verticalLayout_2->addLayout(horizontalLayout_2);

  horizontalLayout = new QHBoxLayout();
  horizontalLayout->setObjectName("horizontalLayout");
  visible_view = new QListWidget(dialog);
  visible_view->setObjectName("visible_view");
  horizontalLayout->addWidget(visible_view);

  button_layout = new QVBoxLayout();
  button_layout->setObjectName("button_layout");
  // Empty layouts with stretch keep the buttons in the middle of the height.
  spacer1 = new QVBoxLayout();
  spacer1->setObjectName("spacer1");
  button_layout->addLayout(spacer1, 1);
  // The arrows point from the list on the left ("Visible") to the one on the right ("Hidden") and
  // back, following the order in which the widgets are added to horizontalLayout.
  hide_btn = new QPushButton(dialog);
  hide_btn->setObjectName("hide_btn");
  hide_btn->setMaximumWidth(35);
  button_layout->addWidget(hide_btn);
  show_btn = new QPushButton(dialog);
  show_btn->setObjectName("show_btn");
  show_btn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  show_btn->setMinimumWidth(30);
  show_btn->setMaximumWidth(35);
  show_btn->setFlat(false);
  button_layout->addWidget(show_btn);
  spacer2 = new QVBoxLayout();
  spacer2->setObjectName("spacer2");
  button_layout->addLayout(spacer2, 1);
  horizontalLayout->addLayout(button_layout);

  hidden_view = new QListWidget(dialog);
  hidden_view->setObjectName("hidden_view");
  horizontalLayout->addWidget(hidden_view);
  verticalLayout_2->addLayout(horizontalLayout);

  buttonBox = new QDialogButtonBox(dialog);
  buttonBox->setObjectName("buttonBox");
  buttonBox->setOrientation(Qt::Horizontal);
  // Ok alone: each move takes effect as soon as it is made, so there is nothing to cancel.
  buttonBox->setStandardButtons(QDialogButtonBox::Ok);
  verticalLayout_2->addWidget(buttonBox);

  retranslateUi(dialog);
  QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  // Runs last, once every named child exists.
  QMetaObject::connectSlotsByName(dialog);
}

void Ui_PropertiesDialog::retranslateUi(QDialog* dialog) {
  dialog->setWindowTitle(QCoreApplication::translate("PropertiesDialog", "Dialog"));
  visible_lbl->setText(QCoreApplication::translate("PropertiesDialog", "Visible"));
  hidden_lbl->setText(QCoreApplication::translate("PropertiesDialog", "Hidden"));
  hide_btn->setText(QCoreApplication::translate("PropertiesDialog", "->"));
  show_btn->setText(QCoreApplication::translate("PropertiesDialog", "<-"));
}
