/*
 * Notes the OpenGL context and surface current on this thread and makes them current again later.
 * A scope switches to a given pair, and its destructor restores the pair noted in its saved_
 * member.
 */
#include "opengl/current_context_scope.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurface>
#include <QWindow>

#include "logger.h"

namespace {

// The QObject of a surface, whose end a QPointer can follow.
QObject* SurfaceObject(QSurface* surface) {
  if (surface == nullptr) return nullptr;
  switch (surface->surfaceClass()) {
    case QSurface::Window: return static_cast<QWindow*>(surface);
    case QSurface::Offscreen: return static_cast<QOffscreenSurface*>(surface);
  }
  // A surface class other than Window or Offscreen gives no object, so Restore treats it as gone.
  return nullptr;
}

bool IsCurrent(const QOpenGLContext& context, const QSurface& surface) {
  return QOpenGLContext::currentContext() == &context && context.surface() == &surface;
}

}  // namespace

SavedCurrentContext::SavedCurrentContext()
    : context_(QOpenGLContext::currentContext()),
      surface_(context_ != nullptr ? context_->surface() : nullptr),
      surface_object_(SurfaceObject(surface_)) {}

void SavedCurrentContext::Restore() const {
  // surface_ is a raw pointer; surface_object_ is the guard that turns null when the surface is
  // destroyed, so it must be checked before surface_ is dereferenced.
  if (context_ != nullptr && surface_ != nullptr && surface_object_ != nullptr) {
    if (!IsCurrent(*context_, *surface_)) context_->makeCurrent(surface_);
    return;
  }
  if (QOpenGLContext* current = QOpenGLContext::currentContext()) current->doneCurrent();
}

CurrentContextScope::CurrentContextScope(QOpenGLContext& context, QSurface& surface) {
  // saved_ is built before this body runs, so it already holds the pair current before the switch.
  if (IsCurrent(context, surface)) return;
  if (!context.makeCurrent(&surface)) {
    Debug::Log.WriteLine("An OpenGL context could not be made current on its surface", Priority::Error);
  }
}

CurrentContextScope::~CurrentContextScope() { saved_.Restore(); }
