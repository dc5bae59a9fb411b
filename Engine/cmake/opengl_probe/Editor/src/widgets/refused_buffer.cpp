// Refused: a Qt OpenGL object wrapper in the editor.
#include "QOpenGLBuffer"
