#pragma once

// Drains the OpenGL error queue of the current context and logs every pending
// error at priority Error as "GL_<NAME> - <file>:<line>". Returns whether any
// error was pending. Never throws; a pending error is only reported.
bool _GLCheckError(const char* file, int line);

#define GLCheckError() _GLCheckError(__FILE__, __LINE__)

class QOpenGLFunctions_4_0_Core;

// The same through `gl`, which must be the current context's functions: for callers that have
// them at hand and check often.
bool _GLCheckError(QOpenGLFunctions_4_0_Core& gl, const char* file, int line);

#define GLCheckErrorWith(gl) _GLCheckError((gl), __FILE__, __LINE__)
