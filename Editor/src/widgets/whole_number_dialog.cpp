/*
 * Asks the user for one whole number in a modal dialog. GetNumber builds a NumberDialog with a
 * label, a WholeNumberSpinBox, a hidden range note and Ok/Cancel, runs it, and returns the
 * accepted number or, if cancelled, the starting value. NumberDialog judges the field's raw text
 * on Ok or Return, before the field ends its own edit.
 */
#include "widgets/whole_number_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include "widgets/number_refusal.h"
#include "widgets/whole_number_spin_box.h"

namespace {

// The dialog takes the field's text only when it is one number in range. It judges the text
// before the field ends its edit (which would put the shown value back): Return is caught on its
// way to the field, and the buttons take no focus from it.
class NumberDialog : public QDialog {
 public:
  NumberDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

  void Watch(WholeNumberSpinBox* field, QLabel* range) {
    field_ = field;
    range_ = range;
    field_->installEventFilter(this);
  }

  int number() const { return number_; }

  void accept() override {
    QString text = field_->text();
    int position = 0;
    // An unacceptable text leaves the dialog open, shows the range and puts the focus back for
    // another try.
    if (field_->validate(text, position) != QValidator::Acceptable) {
      range_->show();
      field_->setFocus();
      return;
    }
    number_ = field_->valueFromText(text);
    QDialog::accept();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        accept();
        // Consumed, so the field never sees this Return and keeps its text.
        return true;
      }
    }
    return QDialog::eventFilter(watched, event);
  }

 private:
  WholeNumberSpinBox* field_ = nullptr;
  QLabel* range_ = nullptr;
  int number_ = 0;
};

}  // namespace

int WholeNumberDialog::GetNumber(QWidget* parent, const QString& title, const QString& label,
                                 int value, int minimum, int maximum, bool* accepted,
                                 Qt::WindowFlags flags) {
  NumberDialog dialog(parent, flags);
  dialog.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(label, &dialog));
  auto* field = new WholeNumberSpinBox(&dialog);
  field->SetFieldName(NumberFieldName(title));
  // The range is set before the value, so the value is clamped to minimum..maximum and not to the
  // box's earlier range.
  field->setRange(minimum, maximum);
  field->setValue(value);
  // Selected so that typing replaces the starting number.
  field->selectAll();
  layout->addWidget(field);
  // For minimum 1 and maximum 10 this reads "From 1 to 10"; it is shown only after a refused Ok.
  auto* range = new QLabel(QObject::tr("From %1 to %2").arg(minimum).arg(maximum), &dialog);
  range->hide();
  layout->addWidget(range);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  for (QAbstractButton* button : buttons->buttons()) button->setFocusPolicy(Qt::NoFocus);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.Watch(field, range);
  field->setFocus();
  const bool ok = dialog.exec() == QDialog::Accepted;
  if (accepted != nullptr) *accepted = ok;
  // accepted may be null; a cancelled dialog gives back the starting value.
  return ok ? dialog.number() : value;
}
