#pragma once

#include <string>

class Mesh;
class YamlNode;

class SceneEmitter;

// The record of a mesh that has no file of its own (made in the editor, such as a smoothed copy)
// and is kept in the scene file itself, under "Assets", "Mesh Data", the mesh's name.
//
// The record is a map: "Type" (the mesh type's number), "Vertices" (the vertex count), then
// "Positions", "Normals", "Colors", "UVs" and "Triangles", each left out when that array is
// empty. Every array is written as YAML binary data (base64) of its elements in little-endian
// byte order, 32-bit floats or 32-bit unsigned indices, so that every number reads back exactly
// as it was.
namespace MeshRecord {

// Writes the record of `mesh` as the current value of the emitter's open map; throws
// std::runtime_error naming the mesh and the array for a number that is not finite, which Read
// refuses.
void Write(SceneEmitter& emitter, const Mesh& mesh);

// Fills `mesh` (empty, of the record's type) from a record. A record that is not a whole mesh
// (an unknown type, arrays whose lengths do not fit the vertex count, an index beyond the last
// vertex, a number that is not finite, data that is not base64) throws std::runtime_error naming
// the fault, before anything is stored.
void Read(const YamlNode& record, Mesh& mesh);

// The mesh type a record names; throws std::runtime_error for a type that no mesh has.
int ReadType(const YamlNode& record);

}  // namespace MeshRecord
