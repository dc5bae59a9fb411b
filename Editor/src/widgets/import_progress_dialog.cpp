#include "widgets/import_progress_dialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QProgressDialog>
#include <QSurface>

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
  if (progress.elapsed_seconds < kShowAfterSeconds) return;
  if (dialog_ == nullptr) {
    // Not modal: a modal progress dialog would handle user input in setValue.
    dialog_ = std::make_unique<QProgressDialog>(parent_);
    dialog_->setWindowTitle(QCoreApplication::translate("ImportProgressDialog", "Importing"));
    dialog_->setCancelButton(nullptr);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
  }
  dialog_->setRange(0, static_cast<int>(progress.total));
  dialog_->setValue(static_cast<int>(progress.finished));
  dialog_->setLabelText(Label(progress));
  if (!dialog_->isVisible()) dialog_->show();

  QOpenGLContext* context = QOpenGLContext::currentContext();
  QSurface* surface = context != nullptr ? context->surface() : nullptr;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (context != nullptr &&
      (QOpenGLContext::currentContext() != context || context->surface() != surface))
    context->makeCurrent(surface);
}
