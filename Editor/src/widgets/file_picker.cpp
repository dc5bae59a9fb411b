/*
 * Builds the editor row for a file property and runs its pick. The button opens Qt's non-native
 * open-file dialog, filtered by the property's file type. The chosen file's folder becomes both
 * this picker's start folder and the shared last path. The file is then passed, relative to the
 * working directory, to the value set while a log watch looks for errors. OnSetValue only changes
 * the shown text and fires the redraw set.
 */
#include "widgets/file_picker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "log_watch.h"
#include "logger.h"
#include "widgets/failure_report.h"

const std::map<FileType, QString> FilePicker::FileFilters = {
    {FileType::VertexShader, "Vertex Shaders (*.vert)"},
    {FileType::FragmentShader, "Fragment Shaders (*.frag)"},
    {FileType::GeometryShader, "Geometry Shaders (*.geom)"},
    {FileType::Curve, "Curve Files (*.apts)"},
    {FileType::Image, "Image Files (*.jpg *.jpeg *.png *.bmp *.tga *.psd)"},
    {FileType::Mesh, "Mesh Files (*.obj *.ply *.stl)"},
    {FileType::Scene, "Scene Files (*.yaml)"},
};

QString FilePicker::LastPath = QDir::currentPath();

FilePicker::FilePicker(FileType file_type, const std::string& path, QWidget* parent)
    : QWidget(parent),
      layout_(new QHBoxLayout(this)),
      path_field_(new QLineEdit(QString::fromStdString(path))),
      button_(new QPushButton("...")),
      start_folder_(QString::fromStdString(path)),
      file_type_(file_type) {
  layout_->setContentsMargins(0, 0, 0, 0);
  // Disabled, so the user cannot type a path; it changes only through the dialog or OnSetValue.
  path_field_->setDisabled(true);
  button_->setMaximumWidth(25);
  layout_->addWidget(path_field_);
  layout_->addWidget(button_);
  connect(button_, &QPushButton::clicked, this, &FilePicker::OnPick);
}

void FilePicker::OnPick() {
  const auto filter = FileFilters.find(file_type_);
  const QString file = QFileDialog::getOpenFileName(
      this, tr("Open File"), start_folder_, filter != FileFilters.end() ? filter->second : QString(),
      nullptr, QFileDialog::DontUseNativeDialog);
  // An empty name means the dialog was cancelled, and nothing changes.
  if (file.isEmpty()) return;
  start_folder_ = QFileInfo(file).absolutePath();
  LastPath = start_folder_;
  // With working directory /w, picking /w/shaders/a.vert gives shaders/a.vert; a file outside /w
  // gets leading ../ steps.
  const QString relative = QDir(QDir::currentPath()).relativeFilePath(file);
  // The property's listeners read the file (a profile, a shader stage) and log what fails; the
  // user, who just picked it, is told where they look.
  const LogWatch watch(Debug::Log);
  value_changed_.Invoke(relative.toStdString());
  if (watch.SawError()) ReportFailure(this, QString::fromStdString(watch.LastError()));
}

void FilePicker::OnSetValue(std::string path) {
  path_field_->setText(QString::fromStdString(path));
  redraw_.Invoke();
}
