#pragma once

class Mesh;

// Fills the generated meshes of the built-in library. Each replaces the
// mesh's arrays; every triangle is counter-clockwise seen from outside.
namespace BuiltinMeshes {

// Axis-aligned unit cube centred at the origin: 24 vertices (4 per face, in
// the order -z, +z, -x, +x, -y, +y), 36 indices, per-face normals, colours
// and uvs.
void BuildCube(Mesh& mesh);

// Square base of edge 1 at y = -0.5 with its apex at (0, 0.5, 0): 16
// vertices, 18 indices; side normals are stored as given, not unit length.
void BuildPyramid(Mesh& mesh);

// A smooth closed banana of 146 vertices and 288 triangles with unit
// normals, filling the box x -0.445..0.443, y -0.109..0.109, z -0.313..0.249.
void BuildBanana(Mesh& mesh);

}  // namespace BuiltinMeshes
