// Starts the real editor from a foreign working directory and checks what a
// user sees at start-up, then that closing the window ends the process cleanly.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// QT_MESSAGE_PATTERN puts this in front of every Qt message, so PrintsNoQtMessage finds Qt's
// output as the stderr lines that contain it.
constexpr char kQtMessageMark[] = "[Qt message] ";

struct Report {
  // Values keep file order, and a key given on several lines collects them all, as the dock and
  // tabbed facts do.
  QMap<QString, QStringList> facts;  // key -> every value given for it
};

Report ReadReport(const QString& path) {
  Report report;
  QFile file(path);
  // An absent or unreadable report yields no facts, so each fact check fails on its own instead of
  // stopping the suite.
  if (!file.open(QIODevice::ReadOnly)) return report;
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
    const int tab = line.indexOf('\t');
    // Only the first tab splits the line: "dock\tinspectorDock\tInspector\tright" stores
    // "inspectorDock\tInspector\tright" under "dock". Lines without a tab, lines with an empty
    // key, and the empty piece after a final newline are dropped.
    if (tab > 0) report.facts[line.left(tab)] << line.mid(tab + 1);
  }
  return report;
}

// The editor runs once for the whole suite, in SetUpTestSuite; every test only reads what that run
// left in the static members below.
class EditorStartup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_dir_ = new QTemporaryDir();
    ASSERT_TRUE(work_dir_->isValid());
    // The report goes inside the temporary directory, which is also the editor's working
    // directory, so the editor starts from somewhere other than its executable's folder.
    report_path_ = work_dir_->filePath("report.txt");

    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", VORLA_PROBE_LIB);
    env.insert("VORLA_PROBE_REPORT", report_path_);
    // Every message that Qt itself prints is marked, so that it stands out from the editor's own
    // log lines.
    env.insert("QT_MESSAGE_PATTERN", QString(kQtMessageMark) + "%{type}: %{message}");
    if (VORLA_SANITIZED) {
      // The probe is preloaded ahead of the sanitizer runtime.
      env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    }
    editor.setProcessEnvironment(env);
    editor.setWorkingDirectory(work_dir_->path());
    editor.start(VORLA_EDITOR_EXE, QStringList());
    ASSERT_TRUE(editor.waitForStarted(10000)) << editor.errorString().toStdString();
    // A false result is kept for ClosingTheWindowExitsCleanly, and the kill stops a process that
    // stayed longer than 90 seconds.
    finished_ = editor.waitForFinished(90000);
    if (!finished_) editor.kill();
    exit_status_ = editor.exitStatus();
    exit_code_ = editor.exitCode();
    stderr_ = QString::fromUtf8(editor.readAllStandardError());
    // The report is read only after the editor has ended, so no write to it is still under way.
    report_ = new Report(ReadReport(report_path_));
  }

  static void TearDownTestSuite() {
    delete report_;
    delete work_dir_;
  }

  static QString ExecutableDir() {
    // The inner canonicalPath is the executable's folder with links resolved; canonicalFilePath of
    // it keeps the comparison with the logged directory exact.
    return QFileInfo(QFileInfo(VORLA_EDITOR_EXE).canonicalPath()).canonicalFilePath();
  }

  // An absent key yields an empty list, because the non-const operator[] inserts one.
  static const QStringList& Facts(const char* key) { return report_->facts[key]; }

  static inline QTemporaryDir* work_dir_ = nullptr;
  static inline QString report_path_;
  static inline bool finished_ = false;
  static inline QProcess::ExitStatus exit_status_ = QProcess::CrashExit;
  static inline int exit_code_ = -1;
  static inline QString stderr_;
  static inline Report* report_ = nullptr;
};

TEST_F(EditorStartup, ClosingTheWindowExitsCleanly) {
  ASSERT_TRUE(finished_) << "the editor did not exit after its window was closed";
  EXPECT_EQ(exit_status_, QProcess::NormalExit) << stderr_.toStdString();
  EXPECT_EQ(exit_code_, 0) << stderr_.toStdString();
}

// A start prints the editor's own log lines and nothing from Qt: no warning, no notice.
TEST_F(EditorStartup, PrintsNoQtMessage) {
  QStringList qt_lines;
  for (const QString& line : stderr_.split('\n')) {
    if (line.contains(kQtMessageMark)) qt_lines << line;
  }
  EXPECT_TRUE(qt_lines.isEmpty()) << qt_lines.join('\n').toStdString();
}

TEST_F(EditorStartup, ShowsTitleAndReadyStatus) {
  EXPECT_EQ(Facts("title"), QStringList{"VORLA Editor"});
  EXPECT_EQ(Facts("status"), QStringList{"Ready"});
  // This is a whole-line match: "Ready" must be a line of its own, not part of a longer one.
  EXPECT_TRUE(stderr_.split('\n').contains("Ready")) << stderr_.toStdString();
}

TEST_F(EditorStartup, WorkingDirectoryIsTheExecutablesDirectory) {
  const QString line = "Current Working Directory: " + ExecutableDir();
  EXPECT_TRUE(Facts("console").contains(line)) << Facts("console").join('\n').toStdString();
  EXPECT_TRUE(stderr_.split('\n').contains(line)) << stderr_.toStdString();
  // Proves that the editor moved away from the directory it was started in.
  EXPECT_NE(ExecutableDir(), QFileInfo(work_dir_->path()).canonicalFilePath());
}

TEST_F(EditorStartup, OpenGLVersionIsLoggedBeforeTheWorkingDirectory) {
  const QStringList lines = stderr_.split('\n');
  const int ready = lines.indexOf("Ready");
  int version = -1;
  // Stops at the first line that starts with "OpenGL"; if there is none, version stays -1.
  for (int i = 0; i < lines.size() && version < 0; ++i) {
    if (lines[i].startsWith("OpenGL")) version = i;
  }
  const int directory = lines.indexOf("Current Working Directory: " + ExecutableDir());
  ASSERT_GE(ready, 0);
  // The expected order is Ready, then the first OpenGL line, then the working directory. A missing
  // line leaves -1, which fails its check.
  EXPECT_GT(version, ready) << stderr_.toStdString();
  EXPECT_GT(directory, version) << stderr_.toStdString();
}

TEST_F(EditorStartup, ShowsTheDefaultScene) {
  // Joining with '|' checks count and order at once: exactly these three objects, in this order.
  EXPECT_EQ(Facts("scene").join('|').toStdString(), "Untitled Scene");
  EXPECT_EQ(Facts("object").join('|').toStdString(), "Sphere|Key Light|Fill Light");
}

TEST_F(EditorStartup, DocksAreInPlaceAndTabbed) {
  const QStringList docks = Facts("dock");
  // Each entry is the dock's object name, title and area, forming the tab-separated value of one
  // "dock" fact.
  const QStringList expected = {
      "inspectorDock\tInspector\tright", "hierarchyDock\tHierarchy\tleft",
      "consoleDock\tConsole\tbottom",    "sceneDock\tScene\ttop",
      "assetsDock\tAssets\tleft",        "animatorDock\tAnimation\tbottom"};
  for (const QString& dock : expected) {
    EXPECT_TRUE(docks.contains(dock)) << dock.toStdString() << "\nin\n"
                                      << docks.join('\n').toStdString();
  }
  const QStringList tabbed = Facts("tabbed");
  // Tabbed pairs are listed in both directions; the scene and inspector docks appear with an empty
  // second field.
  EXPECT_TRUE(tabbed.contains("hierarchyDock\tassetsDock"));
  EXPECT_TRUE(tabbed.contains("assetsDock\thierarchyDock"));
  EXPECT_TRUE(tabbed.contains("consoleDock\tanimatorDock"));
  EXPECT_TRUE(tabbed.contains("animatorDock\tconsoleDock"));
  EXPECT_TRUE(tabbed.contains("sceneDock\t"));
  EXPECT_TRUE(tabbed.contains("inspectorDock\t"));
}

TEST_F(EditorStartup, WindowIsDrawnAtItsSize) {
  QImage shot(report_path_ + ".png");
  ASSERT_FALSE(shot.isNull());
  EXPECT_GE(shot.width(), 1146);
  EXPECT_GE(shot.height(), 793);
}

}  // namespace
