// Allowed: the viewport draws and reads back its picking buffer.
#include <QOpenGLFunctions>
