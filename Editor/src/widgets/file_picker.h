#pragma once

#include <QString>
#include <QWidget>

#include <map>
#include <string>

#include "callback_set.h"
#include "properties/file_property.h"
#include "widgets/inspectable_widget.h"

class QHBoxLayout;
class QLineEdit;
class QPushButton;

// Editor of a file property: the path, read-only, and a "..." button that opens Qt's own file
// dialog. The dialog starts at the picker's folder (the property's path, then the folder of the
// last pick); each pick also moves the editor's shared last-used directory. A pick that logs an
// error (the file could not be read) is reported to the window (ReportFailure).
class FilePicker : public QWidget, public InspectableWidget {
  Q_OBJECT

 public:
  FilePicker(FileType file_type, const std::string& path, QWidget* parent = nullptr);

  QLineEdit* GetPathField() const { return path_field_; }
  QPushButton* GetButton() const { return button_; }
  const QString& GetStartFolder() const { return start_folder_; }

  // The dialog filter of each file type; also used by the main window's file commands.
  static const std::map<FileType, QString> FileFilters;
  // The last-used directory of the whole run, first the launch directory.
  static QString LastPath;

  // Fired with the chosen file, relative to the working directory.
  CallbackSet<std::string> value_changed_;

 public slots:
  // Runs the open-file dialog.
  void OnPick();
  // Shows path, then fires the redraw set; the start folder stays.
  void OnSetValue(std::string path);

 private:
  QHBoxLayout* layout_;
  QLineEdit* path_field_;
  QPushButton* button_;
  QString start_folder_;
  FileType file_type_;
};
