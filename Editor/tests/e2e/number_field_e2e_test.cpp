// Starts the real editor on a scene whose object has a translation with more digits than the
// inspector shows, and edits its vector field through the X server as a user would: a click in
// the Y field and Return alone, then a number typed into X. The saved file keeps Y to the last
// digit and holds the typed X. A middle-button paste of the X selection is part of the edit: a
// text refused after it puts back the value from before the paste.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <fstream>
#include <string>

#include "x_session.h"
#include "x_window.h"

namespace {

// The three numbers of the first "Value: [x, y, z]" after the line holding `key`.
QStringList VectorAfter(const QString& path, const QString& key) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  bool seen = false;
  for (const QString& line : lines) {
    if (line.trimmed() == key + ":") seen = true;
    const int open = line.indexOf("Value: [");
    if (seen && open >= 0) {
      QString inside = line.mid(open + 8);
      inside.chop(inside.size() - inside.indexOf(']'));
      QStringList numbers = inside.split(',');
      for (QString& number : numbers) number = number.trimmed();
      return numbers;
    }
  }
  return {};
}

class EditorNumberField : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    ASSERT_TRUE(x_.Start(Path("xvfb.err"))) << "Xvfb did not start";
    scene_ = Path("digits.yaml");
    std::ofstream(scene_.toStdString())
        << "Name: Digits\nAnimation Length: 1\nAnimation FPS: 1\nAssets:\n  Meshes: {}\n"
           "Hierarchy:\n    Lamp:\n        Components:\n            Transform:\n"
           "                Translation:\n                    Value: [0.5, 1.4142135, -3]\n";
    ASSERT_TRUE(x_.StartEditor(editor_, folder_.path(),
                               {{"VORLA_PROBE_OPEN", scene_},
                                {"VORLA_PROBE_SELECT", "Lamp"},
                                {"VORLA_PROBE_TARGETS", Path("targets.txt")},
                                {"VORLA_PROBE_REPORT", Path("loaded.txt")},
                                {"VORLA_PROBE_FINAL", Path("final.txt")}}))
        << editor_.errorString().toStdString();
    ASSERT_TRUE(WaitFor(90, [this] {
      return QFile::exists(Path("targets.txt.fields")) || editor_.waitForFinished(0);
    })) << Stderr();
    const QMap<QString, QStringList> targets = ReadFacts(Path("targets.txt"));
    ASSERT_EQ(targets["window"].size(), 1);
    window_ = targets["window"].front().toULong();
    const QMap<QString, QStringList> fields = ReadFacts(Path("targets.txt.fields"));
    for (const QString& line : fields["field"]) {
      const QStringList parts = line.split('\t');
      if (parts.size() == 3) fields_[parts[0]] = QPoint(parts[1].toInt(), parts[2].toInt());
    }
  }

  void TearDown() override {
    if (editor_.state() != QProcess::NotRunning) {
      editor_.kill();
      editor_.waitForFinished(10000);
    }
  }

  QString Path(const QString& name) const { return folder_.filePath(name); }

  // Saves with Ctrl+S and closes the window as its user would; the editor must exit cleanly.
  void SaveAndClose() {
    ASSERT_TRUE(x_.Xdotool({"key", "ctrl+s"}));
    QThread::msleep(1000);
    ASSERT_TRUE(XWindow::RequestClose(x_.Display().toUtf8().constData(), window_));
    ASSERT_TRUE(editor_.waitForFinished(60000)) << "the editor did not exit";
    EXPECT_EQ(editor_.exitCode(), 0) << Stderr();
  }

  std::string Stderr() const {
    QFile file(Path("editor.err"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).right(4000).toStdString();
  }

  QTemporaryDir folder_;
  XSession x_;
  QString scene_;
  QProcess editor_;
  unsigned long window_ = 0;
  QMap<QString, QPoint> fields_;
};

TEST_F(EditorNumberField, ReturnAloneInAVectorFieldKeepsEveryDigit) {
  ASSERT_TRUE(fields_.contains("Translation/Y"))
      << QStringList(fields_.keys()).join(',').toStdString();
  ASSERT_TRUE(fields_.contains("Translation/X"));
  ASSERT_TRUE(x_.Xdotool({"windowfocus", "--sync", QString::number(window_)}));
  ASSERT_TRUE(x_.Click(fields_["Translation/Y"]));
  QThread::msleep(300);
  ASSERT_TRUE(x_.Xdotool({"key", "Return"}));
  QThread::msleep(300);
  // A number typed into X reaches the scene: the keys went where the test meant them to.
  ASSERT_TRUE(x_.Click(fields_["Translation/X"]));
  QThread::msleep(300);
  ASSERT_TRUE(x_.Xdotool({"key", "ctrl+a", "2", "Return"}));
  QThread::msleep(300);
  ASSERT_NO_FATAL_FAILURE(SaveAndClose());

  const QStringList saved = VectorAfter(scene_, "Translation");
  ASSERT_EQ(saved.size(), 3) << Stderr();
  EXPECT_EQ(saved[0].toFloat(), 2.0f);
  EXPECT_EQ(saved[1].toFloat(), 1.4142135f) << saved[1].toStdString();
  EXPECT_EQ(saved[2].toFloat(), -3.0f);
}

TEST_F(EditorNumberField, AMiddleButtonPasteIsPartOfTheEdit) {
  ASSERT_TRUE(fields_.contains("Translation/X"))
      << QStringList(fields_.keys()).join(',').toStdString();
  ASSERT_TRUE(fields_.contains("Translation/Z"));
  ASSERT_TRUE(x_.Xdotool({"windowfocus", "--sync", QString::number(window_)}));
  // A double click on the 3 of Z's "-3" selects it: the X selection holds "3".
  const QPoint z = fields_["Translation/Z"];
  ASSERT_TRUE(x_.Xdotool({"mousemove", QString::number(z.x()), QString::number(z.y())}));
  ASSERT_TRUE(x_.Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
  QThread::msleep(300);
  // The middle button pastes it into X's "0.5", where the pointer is: past the end of the text.
  const QPoint x = fields_["Translation/X"];
  ASSERT_TRUE(x_.Xdotool({"mousemove", QString::number(x.x()), QString::number(x.y())}));
  ASSERT_TRUE(x_.Xdotool({"click", "2"}));
  QThread::msleep(300);
  // A letter after the pasted digit makes a text that is not a number, refused on Return.
  ASSERT_TRUE(x_.Xdotool({"key", "End", "x", "Return"}));
  QThread::msleep(300);
  ASSERT_NO_FATAL_FAILURE(SaveAndClose());

  const QStringList saved = VectorAfter(scene_, "Translation");
  ASSERT_EQ(saved.size(), 3) << Stderr();
  EXPECT_EQ(saved[0].toFloat(), 0.5f) << saved[0].toStdString();
  EXPECT_EQ(saved[2].toFloat(), -3.0f);
  // The paste reached the field: the refusal names the text it made.
  EXPECT_NE(Stderr().find("\"0.53x\" is not a number: \"Translation\" X keeps 0.5"),
            std::string::npos)
      << Stderr();
}

}  // namespace
