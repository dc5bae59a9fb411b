/*
 * Returns a fresh QSurfaceFormat describing the requested OpenGL surface; it affects nothing until
 * a caller hands it to Qt.
 */
#include "opengl/surface_format.h"

#include <QSurfaceFormat>

QSurfaceFormat DefaultSurfaceFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(4, 0);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setStencilBufferSize(8);
  format.setSamples(4);
  return format;
}
