/*
 * Create tears down any earlier surface and context, then builds both in the default format and
 * makes the context current; Destroy releases the context before the surface it was current on.
 */
#include "offscreen_context.h"

#include <QSurfaceFormat>

::testing::AssertionResult OffscreenContext::Create(Sharing sharing) {
  // Calling Create twice replaces the old pair instead of leaking it.
  Destroy();
  surface_ = std::make_unique<QOffscreenSurface>();
  surface_->setFormat(QSurfaceFormat::defaultFormat());
  surface_->create();
  context_ = std::make_unique<QOpenGLContext>();
  context_->setFormat(QSurfaceFormat::defaultFormat());
  if (sharing == Sharing::kGlobal) context_->setShareContext(QOpenGLContext::globalShareContext());
  if (!context_->create())
    return ::testing::AssertionFailure() << "no OpenGL context: run the tests under xvfb-run";
  if (!context_->makeCurrent(surface_.get()))
    return ::testing::AssertionFailure() << "cannot make the OpenGL context current";
  return ::testing::AssertionSuccess();
}

void OffscreenContext::DoneCurrent() {
  if (IsValid()) context_->doneCurrent();
}

void OffscreenContext::Destroy() {
  DoneCurrent();
  context_.reset();
  surface_.reset();
}
