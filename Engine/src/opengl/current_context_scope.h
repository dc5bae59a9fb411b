#pragma once

#include <QPointer>

class QObject;
class QOpenGLContext;
class QSurface;

// The context current on this thread and the surface it is current on, noted so that they can be
// made current again once something else (a paint, an event loop) has made its own current. Both
// are guarded: one destroyed meanwhile is never touched. GUI thread only.
class SavedCurrentContext {
 public:
  // Notes what is current now; nothing may be.
  SavedCurrentContext();

  // Makes the noted context current on the noted surface again unless they are current already.
  // When none was current, or the noted context or surface has gone since, no context is left
  // current.
  void Restore() const;

 private:
  QPointer<QOpenGLContext> context_;
  QSurface* surface_ = nullptr;
  QPointer<QObject> surface_object_;  // surface_, as the object that tells of its end
};

// Makes `context` current on `surface` for its lifetime, then puts back what was current before
// (SavedCurrentContext). Work that makes or frees GL objects outside a paint runs inside one, so
// that it never depends on which view painted last. A failure to make the context current is
// logged as an error.
class CurrentContextScope {
 public:
  CurrentContextScope(QOpenGLContext& context, QSurface& surface);
  ~CurrentContextScope();
  CurrentContextScope(const CurrentContextScope&) = delete;
  CurrentContextScope& operator=(const CurrentContextScope&) = delete;

 private:
  const SavedCurrentContext saved_;
};
