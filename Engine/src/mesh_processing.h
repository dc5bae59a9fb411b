#pragma once

class Mesh;

// Stateless mesh filters; for now the umbrella (Laplacian) smoothing step behind the editor's
// "Filter Selected" command.
namespace MeshProcessing {

// Moves every vertex of `in` towards the mean of its edge neighbours:
// P'[j] = (P[j] + weight * mean of neighbours) / (1 + weight), so weight 0 changes nothing,
// positive weights smooth and negative ones sharpen; then recomputes area-weighted smooth
// normals. Writes positions, normals, uvs (copied) and triangles (copied) to `out`, whose colours
// stay as they were. `out` may be `in`: everything is read before anything is written.
// Triangles with an index outside the vertex range, and a trailing partial triple, take no part;
// a vertex without a usable face normal gets the normal (0, 0, 0).
void FilterMesh(const Mesh& in, Mesh& out, double weight);

}  // namespace MeshProcessing
