#pragma once

#include <cstddef>
#include <cstdint>

// Deleting OpenGL names needs a current context of the share group they were made in, which an
// owner that is destroyed from ordinary code (a scene going, a shape rebuilding its mesh) does
// not always have. Owners therefore remember the group they made their names in and release the
// names here: they are deleted at once when a context of that group is current, and otherwise
// kept until DeleteReleasedGLNames runs with one current (renderers do at the start of every
// paint). Names of a group whose last context has gone are dropped: they went with it. GUI
// thread only.

enum class GLNameKind { Buffer, VertexArray, Texture, Shader, Program };

// Identifies the share group of the current context for as long as that group lives; ids are
// never reused. 0 when no context is current.
uint64_t CurrentShareGroup();

// Deletes `count` names of one kind made in `group`, now or later as described above.
void ReleaseGLNames(uint64_t group, GLNameKind kind, const uint32_t* names, std::size_t count);

// Deletes the names kept for the current context's share group; nothing without a context.
void DeleteReleasedGLNames();

// Names still waiting, over all groups.
std::size_t ReleasedGLNameCount();
