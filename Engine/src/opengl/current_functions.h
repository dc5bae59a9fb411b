#pragma once

class QOpenGLFunctions_4_0_Core;

// The resolved OpenGL 4.0 core functions of the context current on this thread. Fetched per
// operation rather than kept, so that GL objects may outlive the context they were made in as
// long as another context of the share group is current. A missing context, or one without
// 4.0 core, is a programming error (assertion).
QOpenGLFunctions_4_0_Core* CurrentFunctions();
