// Allowed: making and showing a context calls no OpenGL.
#include <QOpenGLContext>
#include <QtWidgets/QOpenGLWidget>
#include "opengl/gl_renderer.h"
