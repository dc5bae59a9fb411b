// Starts the real editor, has it open a scene whose mesh keeps the import helper busy for ever (the
// probe has the editor start a stand-in helper, stuck_import.h), and acts on
// its window through the X server while the load waits on that helper: real clicks and keys
// (xdotool), and a close request as a window manager sends it. What the user does meanwhile must
// reach nothing, then or later; a close request closes the window once the load is done, and the
// process ends. The test ends the load itself by killing the looping helper.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "stuck_import.h"
#include "x_session.h"
#include "x_window.h"

namespace {

std::string Joined(const QStringList& values) { return values.join('|').toStdString(); }

// The live child of `parent` whose command name starts with `name`, or 0.
pid_t FindChild(qint64 parent, const QString& name) {
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    QFile stat("/proc/" + entry + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(stat.readAll());
    const int open = text.indexOf('(');
    const int close = text.lastIndexOf(')');
    if (open < 0 || close < open) continue;
    const QStringList rest = text.mid(close + 2).split(' ');
    if (rest.size() < 2 || rest[0] == "Z" || rest[1].toLongLong() != parent) continue;
    if (text.mid(open + 1, close - open - 1).startsWith(name)) return static_cast<pid_t>(pid);
  }
  return 0;
}

bool Alive(pid_t pid) {
  QFile stat("/proc/" + QString::number(pid) + "/stat");
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QString text = QString::fromUtf8(stat.readAll());
  return !text.mid(text.lastIndexOf(')') + 2).startsWith("Z");
}


// The test clicks at places on the screen: the editor gets an X server of its own, where no
// other test's window can be in the way.
class EditorLoadWait : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    ASSERT_TRUE(x_.Start(Path("xvfb.err"))) << "Xvfb did not start";
    display_ = x_.Display();

    // A file on which the stand-in helper, started in the mesh helper's place, works for ever.
    const std::string loop = Path("loop.obj").toStdString();
    std::ofstream(loop, std::ios::binary) << kStuckMeshText;
    scene_ = Path("slow.yaml");
    std::ofstream(scene_.toStdString())
        << "Name: Slow\nAnimation Length: 1\nAnimation FPS: 1\nAssets:\n  Meshes:\n    Loop: "
        << loop << "\nHierarchy:\n    Rock:\n        Components: {}\n";

    ASSERT_TRUE(x_.StartEditor(editor_, folder_.path(),
                               {{"VORLA_PROBE_OPEN", scene_},
                                {"VORLA_PROBE_TARGETS", Path("targets.txt")},
                                {"VORLA_PROBE_REPORT", Path("loaded.txt")},
                                {"VORLA_PROBE_FINAL", Path("final.txt")},
                                {"VORLA_PROBE_HELPER", VORLA_STUCK_IMPORT_EXE}}))
        << editor_.errorString().toStdString();

    // The load is waiting once the helper runs; the window's targets were written before.
    ASSERT_TRUE(WaitFor(60, [this] {
      helper_ = FindChild(editor_.processId(), "vorla_stuck_imp");
      return helper_ != 0 || editor_.waitForFinished(0);
    })) << Stderr();
    ASSERT_NE(helper_, 0) << "the editor ended: " << Stderr();
    const QMap<QString, QStringList> targets = ReadFacts(Path("targets.txt"));
    ASSERT_EQ(targets["window"].size(), 1);
    window_ = targets["window"].front().toULong();
    for (const char* key : {"button", "menu"}) {
      for (const QString& line : targets[key]) {
        const QStringList parts = line.split('\t');
        if (parts.size() == 3) places_[parts[0]] = QPoint(parts[1].toInt(), parts[2].toInt());
      }
    }
    for (const char* name : {"Cube", "Sphere", "File"})
      ASSERT_TRUE(places_.contains(name)) << name;
    // The progress dialog is up after a second.
    QThread::msleep(1500);
  }

  void TearDown() override {
    if (helper_ != 0 && Alive(helper_)) ::kill(helper_, SIGKILL);
    if (editor_.state() != QProcess::NotRunning) {
      editor_.kill();
      editor_.waitForFinished(10000);
    }
  }

  bool Xdotool(const QStringList& arguments) { return x_.Xdotool(arguments); }
  bool Click(const QPoint& at) { return x_.Click(at); }

  bool RequestClose() { return XWindow::RequestClose(display_.toUtf8().constData(), window_); }
  bool Viewable() { return XWindow::Viewable(display_.toUtf8().constData(), window_); }

  QString Path(const QString& name) const { return folder_.filePath(name); }

  std::string Stderr() const {
    QFile file(Path("editor.err"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).right(4000).toStdString();
  }

  // Ends the load: the looping helper is killed, and the file fails to import.
  void EndTheLoad() {
    ASSERT_TRUE(Alive(helper_)) << "the load ended before the test was done with it";
    ASSERT_EQ(::kill(helper_, SIGKILL), 0);
  }

  QTemporaryDir folder_;
  XSession x_;
  QString display_;
  QString scene_;
  QProcess editor_;
  pid_t helper_ = 0;
  unsigned long window_ = 0;
  QMap<QString, QPoint> places_;
};

// Clicks on the toolbar and a mode key made while the load waits create nothing and change
// nothing, neither then nor after the load; the same clicks and key after the load do their
// work, and the first object made is the first of its name.
TEST_F(EditorLoadWait, InputDuringTheLoadReachesNothing) {
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", QString::number(window_)}));
  for (const char* button : {"Cube", "Cube", "Sphere"}) {
    ASSERT_TRUE(Click(places_[button])) << button;
    QThread::msleep(150);
  }
  ASSERT_TRUE(Xdotool({"key", "w"}));
  QThread::msleep(700);
  EndTheLoad();

  // The report a second after the load, when anything held back would have come out.
  ASSERT_TRUE(WaitFor(60, [this] { return QFile::exists(Path("loaded.txt.settled")); }))
      << Stderr();
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", QString::number(window_)}));
  ASSERT_TRUE(Click(places_["Cube"]));
  ASSERT_TRUE(Xdotool({"key", "w"}));
  QThread::msleep(300);
  ASSERT_TRUE(RequestClose());
  ASSERT_TRUE(editor_.waitForFinished(60000)) << "the editor did not exit";
  EXPECT_EQ(editor_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(editor_.exitCode(), 0);

  // Every item of the hierarchy, by its path: an object made while another is selected goes
  // under it.
  const QMap<QString, QStringList> settled = ReadFacts(Path("loaded.txt.settled"));
  EXPECT_EQ(Joined(settled["scene"]), "Slow");
  EXPECT_EQ(Joined(settled["item"]), "Rock");
  EXPECT_TRUE(settled["checked"].contains("Select")) << Joined(settled["checked"]);
  const QMap<QString, QStringList> final_facts = ReadFacts(Path("final.txt"));
  EXPECT_EQ(Joined(final_facts["scene"]), "Slow");
  EXPECT_EQ(Joined(final_facts["item"]), "Rock|Cube 1");
  EXPECT_TRUE(final_facts["checked"].contains("Translate")) << Joined(final_facts["checked"]);
}

// A close request during the load, then a click on the File menu: the window stays until the
// load is done, then closes, and the process ends cleanly with nothing left behind.
TEST_F(EditorLoadWait, ACloseRequestDuringTheLoadClosesOnceItIsDone) {
  ASSERT_TRUE(RequestClose());
  QThread::msleep(300);
  ASSERT_TRUE(Click(places_["File"]));
  QThread::msleep(700);
  EXPECT_TRUE(Viewable()) << "the window went while the load was not done";
  EXPECT_EQ(editor_.state(), QProcess::Running);
  EndTheLoad();

  ASSERT_TRUE(editor_.waitForFinished(60000)) << "the editor did not exit after the load";
  EXPECT_EQ(editor_.exitStatus(), QProcess::NormalExit) << Stderr();
  EXPECT_EQ(editor_.exitCode(), 0) << Stderr();
  // The load was done and shown before the window closed.
  EXPECT_EQ(Joined(ReadFacts(Path("loaded.txt"))["scene"]), "Slow");
  EXPECT_EQ(Joined(ReadFacts(Path("final.txt"))["scene"]), "Slow");
  EXPECT_FALSE(Alive(helper_));
}

}  // namespace
