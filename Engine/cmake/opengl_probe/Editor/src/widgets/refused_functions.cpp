// Refused: an editor panel fetching OpenGL functions.
#include <QWidget>
  #  include <QtGui/QOpenGLFunctions_4_0_Core>
