#pragma once

class QSurfaceFormat;

// The surface format every OpenGL surface of the process uses: OpenGL 4.0
// core, double-buffered, 8-bit stencil, 4 samples.
QSurfaceFormat DefaultSurfaceFormat();
