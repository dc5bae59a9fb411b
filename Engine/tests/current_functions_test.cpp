#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>
#include <QSurfaceFormat>

#include <new>

#include "opengl/current_functions.h"

namespace {

// The functions are kept per context between calls. A context made where a destroyed one lived
// must get its own functions, not the dead context's: the storage here is reused on purpose.
TEST(CurrentFunctions, FollowTheCurrentContextAlsoAtAReusedAddress) {
  QOffscreenSurface surface;
  surface.setFormat(QSurfaceFormat::defaultFormat());
  surface.create();
  alignas(QOpenGLContext) unsigned char storage[sizeof(QOpenGLContext)];
  for (int round = 0; round < 2; ++round) {
    auto* context = new (storage) QOpenGLContext();
    context->setFormat(QSurfaceFormat::defaultFormat());
    ASSERT_TRUE(context->create()) << "needs an X server: run under xvfb-run";
    ASSERT_TRUE(context->makeCurrent(&surface));
    QOpenGLFunctions_4_0_Core* own = context->versionFunctions<QOpenGLFunctions_4_0_Core>();
    EXPECT_EQ(CurrentFunctions(), own) << "round " << round;
    EXPECT_EQ(CurrentFunctions(), own) << "round " << round;
    EXPECT_NE(own->glGetString(GL_VERSION), nullptr);
    context->doneCurrent();
    context->~QOpenGLContext();
  }
}

}  // namespace
