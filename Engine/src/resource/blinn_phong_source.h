#pragma once

// GLSL sources of the built-in Blinn-Phong program, compiled from text rather
// than from files so that the default material never depends on the assets
// folder.
namespace BlinnPhongSource {
extern const char* const kVertex;
extern const char* const kFragment;
}  // namespace BlinnPhongSource
