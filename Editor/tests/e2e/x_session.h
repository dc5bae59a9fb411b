#pragma once

#include <QByteArray>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// An X server of a test's own, where no other test's window can be in the way of its clicks,
// and real input sent to it through xdotool.
class XSession {
 public:
  XSession() = default;
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();

  // Starts Xvfb, its standard error written to `error_file`; false when it did not come up.
  bool Start(const QString& error_file);
  // ":N", once started.
  const QString& Display() const { return display_; }

  // Runs xdotool on this display; true when it ran and succeeded.
  bool Xdotool(const QStringList& arguments) const;
  // The environment for the editor on this display with the probe preloaded, given the probe's
  // variables ("VORLA_PROBE_..." and their values).
  QProcessEnvironment EditorEnvironment(const QMap<QString, QString>& probe) const;
  // Starts the editor in `editor` on this display from `folder`, with the probe preloaded and
  // its standard output and error written to "editor.out" and "editor.err" there; false when
  // it did not start.
  bool StartEditor(QProcess& editor, const QString& folder,
                   const QMap<QString, QString>& probe) const;
  // Moves the pointer and clicks (no --sync: it waits for ever when the pointer is already
  // there).
  bool Click(const QPoint& at) const;

 private:
  QProcess server_;
  QString display_;
};

// The "key<TAB>value" lines a probe report holds, by key.
QMap<QString, QStringList> ReadFacts(const QString& path);

// Waits up to `seconds` for `done`, looking every 50 ms.
bool WaitFor(double seconds, const std::function<bool()>& done);
