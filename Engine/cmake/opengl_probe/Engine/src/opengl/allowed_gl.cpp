// Allowed: the engine's OpenGL folder.
#include <QOpenGLFunctions_4_0_Core>
#include <GL/gl.h>
