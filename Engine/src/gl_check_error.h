#pragma once

// Drains the OpenGL error queue of the current context and logs every pending
// error at priority Error as "GL_<NAME> - <file>:<line>". Returns whether any
// error was pending. Never throws; a pending error is only reported.
bool _GLCheckError(const char* file, int line);

#define GLCheckError() _GLCheckError(__FILE__, __LINE__)
