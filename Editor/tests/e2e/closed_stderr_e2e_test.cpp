// Starts the real editor with its standard error a pipe whose reader has already closed it, has
// it open a scene whose names carry terminal escape sequences, and checks that the editor keeps
// running to a clean exit and that its console shows those names escaped.
#include "probed_editor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

QStringList ReportValues(const QString& path, const QString& key) {
  QStringList values;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return values;
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
    if (line.startsWith(key + '\t')) values << line.mid(key.size() + 1);
  }
  return values;
}

TEST(EditorWithClosedStandardError, KeepsRunningAndEscapesNamesFromFiles) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string scene = folder.filePath("escapes.yaml").toStdString();
  const std::string report = folder.filePath("report.txt").toStdString();
  std::ofstream(scene) << "Name: Escapes\nAnimation Length: 1\nAnimation FPS: 1\nHierarchy:\n"
                          "    Plain:\n        Components:\n"
                          "            \"Odd\\e[31m\\e]0;title\\a\": {}\n";

  ProbedEditor probed({"VORLA_PROBE_REPORT=" + report, "VORLA_PROBE_OPEN=" + scene});

  // The pipe's reader is closed before the editor starts: its first log line already meets it.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  // The editor starts with SIGPIPE at its default action, whatever this test inherited.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  char program[] = VORLA_EDITOR_EXE;
  char* argv[] = {program, nullptr};
  pid_t editor = 0;
  ASSERT_EQ(posix_spawn(&editor, program, &actions, &attributes, argv, probed.Environment()), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[1]);

  ASSERT_EQ(ProbedEditor::Wait(editor), "");

  const QString report_path = QString::fromStdString(report);
  EXPECT_EQ(ReportValues(report_path, "scene"), QStringList{"Escapes"});
  const QStringList console = ReportValues(report_path, "console");
  EXPECT_TRUE(console.contains("Unsupported component type \"Odd\\x1b[31m\\x1b]0;title\\x07\""))
      << console.join('\n').toStdString();
  for (const QString& line : console) {
    EXPECT_FALSE(line.contains(QChar(0x1b))) << line.toStdString();
    EXPECT_FALSE(line.contains(QChar(0x07))) << line.toStdString();
  }
}

}  // namespace
