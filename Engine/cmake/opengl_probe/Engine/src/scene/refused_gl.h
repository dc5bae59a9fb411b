// Refused: engine code outside the OpenGL folder.
#pragma once
#include <GL/gl.h>
