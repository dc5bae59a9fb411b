/*
 * Tests FilePicker's static filter table, its LastPath and the pick flow. In that flow, a click on
 * the button opens a QFileDialog that RunOnNextModal drives, and the chosen file reaches the bound
 * FileProperty as a path relative to the working directory. The fixture changes the process's
 * working directory and LastPath, both shared by the whole process, and restores them in TearDown.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "properties/file_property.h"
#include "widget_test_support.h"
#include "widgets/file_picker.h"

namespace {

TEST(FilePickerTest, FilterForEveryFileType) {
  const std::vector<std::pair<FileType, QString>> expected = {
      {FileType::VertexShader, "Vertex Shaders (*.vert)"},
      {FileType::FragmentShader, "Fragment Shaders (*.frag)"},
      {FileType::GeometryShader, "Geometry Shaders (*.geom)"},
      {FileType::Curve, "Curve Files (*.apts)"},
      {FileType::Image, "Image Files (*.jpg *.jpeg *.png *.bmp *.tga *.psd)"},
      {FileType::Mesh, "Mesh Files (*.obj *.ply *.stl)"},
      {FileType::Scene, "Scene Files (*.yaml)"},
  };
  // Together with the lookups below, the size check means exactly these seven types and no others.
  EXPECT_EQ(FilePicker::FileFilters.size(), expected.size());
  // at() throws for a missing type, which fails the test.
  for (const auto& entry : expected) EXPECT_EQ(FilePicker::FileFilters.at(entry.first), entry.second);
}

TEST(FilePickerTest, LastPathStartsAtAnAbsoluteDirectory) {
  // Set from the launch directory before main; only picks and the main window's file commands
  // move it.
  EXPECT_FALSE(FilePicker::LastPath.isEmpty());
  EXPECT_TRUE(QDir::isAbsolutePath(FilePicker::LastPath));
}

// Runs in a temporary working directory with a file below it and one beside it.
class FilePickerPickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    saved_cwd_ = QDir::currentPath();
    saved_last_path_ = FilePicker::LastPath;
    QDir(root_.path()).mkpath("work/profiles");
    QDir(root_.path()).mkpath("elsewhere");
    Touch(root_.filePath("work/profiles/vase.apts"));
    Touch(root_.filePath("elsewhere/cup.apts"));
    // From root/work, work/profiles/vase.apts becomes "profiles/vase.apts" and elsewhere/cup.apts
    // becomes "../elsewhere/cup.apts".
    QDir::setCurrent(root_.filePath("work"));
    BindWidget(picker_, property_, static_cast<Property*>(&property_), &FilePicker::OnSetValue);
    // notices_ counts each value_changed_ that the property sends.
    property_.value_changed_.Add(&notices_, &ValueRecorder<std::string>::On);
  }
  void TearDown() override {
    QDir::setCurrent(saved_cwd_);
    FilePicker::LastPath = saved_last_path_;
  }

  static void Touch(const QString& path) {
    QFile file(path);
    // Opening for writing creates the empty file; QFile closes it when it goes out of scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  // Picks `file` in the dialog the button opens, or cancels for an empty name.
  void Pick(const QString& file) {
    // The handler is queued before the click that opens the dialog, and it records what the dialog
    // offered before closing it either way.
    RunOnNextModal([this, file](QDialog& dialog) {
      auto& files = static_cast<QFileDialog&>(dialog);
      seen_directory_ = files.directory().absolutePath();
      seen_filters_ = files.nameFilters();
      // True unless the dialog was told not to use the platform's native dialog.
      native_ = !files.testOption(QFileDialog::DontUseNativeDialog);
      if (file.isEmpty()) {
        files.reject();
        return;
      }
      files.selectFile(file);
      dialog.accept();  // QFileDialog::accept, through the public QDialog slot
    });
    picker_.GetButton()->click();
  }

  QTemporaryDir root_;
  QString saved_cwd_;
  QString saved_last_path_;
  FileProperty property_{"Profile", FileType::Curve, ""};
  FilePicker picker_{FileType::Curve, ""};
  ValueRecorder<std::string> notices_;
  QString seen_directory_;
  QStringList seen_filters_;
  bool native_ = true;
};

TEST_F(FilePickerPickTest, FileBelowTheWorkingDirectoryGivesAPlainRelativePath) {
  Pick(root_.filePath("work/profiles/vase.apts"));
  EXPECT_EQ(property_.Get(), "profiles/vase.apts");
  // One pick gives exactly one change notice.
  EXPECT_EQ(notices_.Count(), 1u);
  EXPECT_EQ(picker_.GetPathField()->text(), "profiles/vase.apts");
  EXPECT_EQ(seen_filters_, QStringList{"Curve Files (*.apts)"});
  EXPECT_FALSE(native_);
  const QString folder = QDir(root_.filePath("work/profiles")).canonicalPath();
  // Both the picker's start folder and the shared LastPath move to the picked file's folder;
  // canonicalPath keeps links in the temporary path from breaking the comparison.
  EXPECT_EQ(QDir(picker_.GetStartFolder()).canonicalPath(), folder);
  EXPECT_EQ(QDir(FilePicker::LastPath).canonicalPath(), folder);
}

TEST_F(FilePickerPickTest, FileElsewhereClimbsOutAndTheNextDialogStartsThere) {
  Pick(root_.filePath("elsewhere/cup.apts"));
  EXPECT_EQ(property_.Get(), "../elsewhere/cup.apts");
  const QString folder = QDir(root_.filePath("elsewhere")).canonicalPath();
  EXPECT_EQ(QDir(FilePicker::LastPath).canonicalPath(), folder);
  // Showing a value later does not move the start folder.
  property_.Set("profiles/vase.apts");
  EXPECT_EQ(picker_.GetPathField()->text(), "profiles/vase.apts");
  // The cancelled pick still records where the dialog opened: the folder of the earlier pick, not
  // that of the value just shown.
  Pick("");
  EXPECT_EQ(QDir(seen_directory_).canonicalPath(), folder);
}

TEST_F(FilePickerPickTest, CancelChangesNothing) {
  FilePicker::LastPath = "/nowhere";
  Pick("");
  EXPECT_EQ(notices_.Count(), 0u);
  // A cancel sends no notice and moves neither LastPath nor the picker's empty start folder.
  EXPECT_EQ(FilePicker::LastPath, "/nowhere");
  EXPECT_EQ(picker_.GetStartFolder(), "");
}

TEST(FilePickerFieldTest, PathFieldIsReadOnlyBesideANarrowButton) {
  FilePicker picker(FileType::Image, "textures/checker.png");
  EXPECT_EQ(picker.GetPathField()->text(), "textures/checker.png");
  // The field is disabled, so the path cannot be typed in.
  EXPECT_FALSE(picker.GetPathField()->isEnabled());
  EXPECT_EQ(picker.GetButton()->text(), "...");
  EXPECT_EQ(picker.GetButton()->maximumWidth(), 25);
  // The start folder begins as the constructor's value, which here is a file path.
  EXPECT_EQ(picker.GetStartFolder(), "textures/checker.png");
}

}  // namespace
