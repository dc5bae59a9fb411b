/*
 * Runs a private Xvfb server and starts programs on it: xdotool for input, and the editor with the
 * probe preloaded. Both are pointed at the display the server reported. Start must succeed first,
 * because Xdotool, EditorEnvironment and StartEditor all read display_, which otherwise stays
 * empty. ReadFacts parses a probe report, and WaitFor polls a condition.
 */
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

#include <chrono>

XSession::~XSession() {
  if (server_.state() != QProcess::NotRunning) {
    // A polite terminate gets 10 seconds before the kill.
    server_.terminate();
    if (!server_.waitForFinished(10000)) server_.kill();
  }
}

bool XSession::Start(const QString& error_file) {
  server_.setStandardErrorFile(error_file);
  // With -displayfd 1, Xvfb picks a free display number itself and writes it to its standard
  // output, which QProcess captures.
  server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1200x24", "-nolisten", "tcp"});
  if (!server_.waitForStarted(10000)) return false;
  QByteArray output;
  // The number can arrive in pieces, so output accumulates until a newline arrives, the server
  // exits or 20 seconds pass.
  WaitFor(20, [this, &output] {
    server_.waitForReadyRead(100);
    output += server_.readAllStandardOutput();
    return output.contains('\n') || server_.state() == QProcess::NotRunning;
  });
  // No newline means the server died or never answered; display_ then stays empty.
  if (!output.contains('\n')) return false;
  // For example, output "1\n" gives ":1".
  display_ = ":" + QString::fromUtf8(output).trimmed();
  return true;
}

bool XSession::Xdotool(const QStringList& arguments) const {
  QProcess xdotool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display_);
  xdotool.setProcessEnvironment(env);
  xdotool.start("xdotool", arguments);
  // True only when xdotool ended within 20 seconds, normally and with code 0.
  return xdotool.waitForFinished(20000) && xdotool.exitStatus() == QProcess::NormalExit &&
         xdotool.exitCode() == 0;
}

QProcessEnvironment XSession::EditorEnvironment(const QMap<QString, QString>& probe) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display_);
  env.remove("QT_QPA_PLATFORM");  // the test's own, when it runs without a display
  env.insert("LD_PRELOAD", VORLA_PROBE_LIB);
  // Probe entries go in after LD_PRELOAD and replace any variable of the same name.
  for (auto it = probe.begin(); it != probe.end(); ++it) env.insert(it.key(), it.value());
  if (VORLA_SANITIZED) {
    // The probe is preloaded ahead of the sanitizer runtime.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
  }
  return env;
}

bool XSession::StartEditor(QProcess& editor, const QString& folder,
                           const QMap<QString, QString>& probe) const {
  editor.setProcessEnvironment(EditorEnvironment(probe));
  editor.setWorkingDirectory(folder);
  // Files, not pipes: nobody reads a pipe while the test waits.
  editor.setStandardOutputFile(QDir(folder).filePath("editor.out"));
  editor.setStandardErrorFile(QDir(folder).filePath("editor.err"));
  editor.start(VORLA_EDITOR_EXE, QStringList());
  return editor.waitForStarted(10000);
}

bool XSession::Click(const QPoint& at) const {
  return Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

QMap<QString, QStringList> ReadFacts(const QString& path) {
  QMap<QString, QStringList> facts;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return facts;
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
    const int tab = line.indexOf('\t');
    if (tab > 0) facts[line.left(tab)] << line.mid(tab + 1);
  }
  return facts;
}

bool WaitFor(double seconds, const std::function<bool()>& done) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end =
      Clock::now() +
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // done is tested before the deadline, so a condition that is already met returns true without
  // sleeping, and one met at the last poll still counts.
  while (!done()) {
    if (Clock::now() >= end) return false;
    QThread::msleep(50);
  }
  return true;
}
