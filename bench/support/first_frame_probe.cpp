// Preloaded by the start-up benchmark into the program it starts. When the first OpenGL widget
// of the program has shown a frame (its frameSwapped), it writes one line to the file named by
// VORLA_FIRST_FRAME_REPORT: the monotonic clock in nanoseconds and the process's peak resident
// memory in KiB, separated by a blank. Then it ends the program at once: what follows is not
// start-up.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QOpenGLWidget>
#include <QVariant>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long PeakResidentKiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long peak = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::strtol(line + 6, nullptr, 10);
  }
  std::fclose(status);
  return peak;
}

void ReportAndEnd() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long nanos = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  const long peak = PeakResidentKiB();
  if (const char* path = std::getenv("VORLA_FIRST_FRAME_REPORT")) {
    if (std::FILE* out = std::fopen(path, "w")) {
      std::fprintf(out, "%lld %ld\n", nanos, peak);
      std::fclose(out);
    }
  }
  _exit(0);
}

// Connects to the frameSwapped of every OpenGL widget as it is first shown.
class Watch : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* widget = qobject_cast<QOpenGLWidget*>(object)) {
        if (!widget->property("vorla_first_frame_watched").toBool()) {
          widget->setProperty("vorla_first_frame_watched", true);
          QObject::connect(widget, &QOpenGLWidget::frameSwapped, widget, &ReportAndEnd);
        }
      }
    }
    return false;
  }
};

void StartWatching() { qApp->installEventFilter(new Watch(qApp)); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartWatching)
