#pragma once

#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <memory>

// An OpenGL context in the default surface format with an offscreen surface to make it current
// on, for tests and their fixtures. Destroy() (or the destructor) releases both.
class OffscreenContext {
 public:
  // Whether the context shares its objects with the application's global share context, as
  // the editor's views do, so that what a scene uploads is usable from them.
  enum class Sharing { kOwn, kGlobal };

  ~OffscreenContext() { Destroy(); }

  // Makes the surface and the context and makes the context current.
  ::testing::AssertionResult Create(Sharing sharing);
  bool MakeCurrent() { return IsValid() && context_->makeCurrent(surface_.get()); }
  void DoneCurrent();
  void Destroy();

  bool IsValid() const { return context_ && context_->isValid(); }
  QOpenGLContext* context() const { return context_.get(); }

 private:
  std::unique_ptr<QOffscreenSurface> surface_;
  std::unique_ptr<QOpenGLContext> context_;
};
