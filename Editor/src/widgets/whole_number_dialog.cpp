#include "widgets/whole_number_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>

#include "widgets/whole_number_spin_box.h"

int WholeNumberDialog::GetNumber(QWidget* parent, const QString& title, const QString& label,
                                 int value, int minimum, int maximum, bool* accepted,
                                 Qt::WindowFlags flags) {
  QDialog dialog(parent, flags);
  dialog.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(label, &dialog));
  auto* field = new WholeNumberSpinBox(&dialog);
  field->setRange(minimum, maximum);
  field->setValue(value);
  field->selectAll();
  layout->addWidget(field);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  field->setFocus();
  const bool ok = dialog.exec() == QDialog::Accepted;
  if (accepted != nullptr) *accepted = ok;
  return ok ? field->value() : value;
}
