#include "widgets/import_progress_dialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>

#include "opengl/current_context_scope.h"
#include "widgets/user_input_drop.h"

namespace {

// Refuses close requests: the dialog goes when the import is done, not before.
class CloseGuard : public QObject {
 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    event->ignore();
    return true;
  }
};

// Processes the pending events with user input dropped, and puts back the OpenGL context that
// was current; the events may destroy it or its surface, which are then left alone.
void ProcessEventsDroppingInput() {
  const SavedCurrentContext current;
  {
    const UserInputDrop drop;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  current.Restore();
}

}  // namespace

ImportProgressDialog::ImportProgressDialog(QWidget* parent)
    : parent_(parent),
      connection_(ImportHelper::ProgressCallbacks().Connect(this,
                                                            &ImportProgressDialog::OnProgress)) {}

ImportProgressDialog::~ImportProgressDialog() = default;

QString ImportProgressDialog::Label(const ImportHelper::Progress& progress) {
  QString text = QCoreApplication::translate("ImportProgressDialog", "Reading \"%1\"")
                     .arg(QString::fromStdString(progress.label));
  if (progress.total > 1) {
    text += QCoreApplication::translate("ImportProgressDialog", " (%1 of %2 files done)")
                .arg(progress.finished)
                .arg(progress.total);
  }
  return text;
}

void ImportProgressDialog::OnProgress(const ImportHelper::Progress& progress) {
  if (progress.done) {
    if (dialog_ != nullptr) dialog_->hide();
    return;
  }
  if (progress.elapsed_seconds >= kShowAfterSeconds) {
    if (dialog_ == nullptr) {
      // Not modal: a modal progress dialog would handle user input in setValue.
      dialog_ = std::make_unique<QProgressDialog>(parent_);
      dialog_->setWindowTitle(QCoreApplication::translate("ImportProgressDialog", "Importing"));
      dialog_->setCancelButton(nullptr);
      dialog_->setAutoClose(false);
      dialog_->setAutoReset(false);
      dialog_->setMinimumDuration(0);
      close_guard_ = std::make_unique<CloseGuard>();
      dialog_->installEventFilter(close_guard_.get());
    }
    // While the only file is read there is nothing to count: the bar shows that it is busy.
    const int total = progress.total > 1 ? static_cast<int>(progress.total) : 0;
    dialog_->setRange(0, total);
    dialog_->setValue(total > 0 ? static_cast<int>(progress.finished) : 0);
    dialog_->setLabelText(Label(progress));
    if (!dialog_->isVisible()) dialog_->show();
  }
  ProcessEventsDroppingInput();
}
