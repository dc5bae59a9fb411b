// Refused: a Qt header that only wraps the GL header.
#include <string>
#include <qopengl.h>
