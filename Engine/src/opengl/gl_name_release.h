#pragma once

#include <cstddef>
#include <cstdint>

// Deleting OpenGL names needs a current context of the share group they were made in, which an
// owner that is destroyed from ordinary code (a scene going, a shape rebuilding its mesh) does
// not always have. Owners therefore remember the group they made their names in and release the
// names here: they are deleted at once when a context of that group is current, and otherwise
// kept until DeleteReleasedGLNames runs with one current (renderers do at the start of every
// paint). Names of a group whose last context has gone are dropped: they went with it.
//
// Vertex arrays are containers, which the contexts of a group do not share: a name means a
// vertex array of the one context that made it, another context may hand out the same name for
// one of its own. Their owners remember that context instead (CurrentContextId), and their names
// are deleted only with it current, or dropped with it when it goes. GUI thread only.

enum class GLNameKind { Buffer, VertexArray, Texture, Shader, Program };

// Identifies the share group of the current context for as long as that group lives; ids are
// never reused. 0 when no context is current.
uint64_t CurrentShareGroup();

// Identifies the current context itself for as long as it lives, with ids never reused and never
// those of a group. 0 when no context is current.
uint64_t CurrentContextId();

// Deletes `count` names of one kind, now or later as described above. `owner` is the group the
// names were made in (CurrentShareGroup then), for vertex arrays the context (CurrentContextId).
void ReleaseGLNames(uint64_t owner, GLNameKind kind, const uint32_t* names, std::size_t count);

// Deletes the names kept for the current context's share group and for the context itself;
// nothing without a context.
void DeleteReleasedGLNames();

// Names still waiting, over all groups.
std::size_t ReleasedGLNameCount();
