#pragma once

#include <memory>
#include <string>
#include <vector>

#include <assimp/color4.h>
#include <assimp/vector3.h>

class Mesh;
class Texture;

// Turns image files into textures (through SOIL) and mesh files into meshes (through Assimp).
// Every failure, including an unusable library result, leaves as a FileIOException whose message
// names the file in double quotes.
namespace Importers {

// Decodes the image forced to 8-bit RGBA, top row first; the texture's path is `path`.
std::unique_ptr<Texture> ImportTexture(const std::string& name, const std::string& path);

// Imports the first triangle mesh of the file with Assimp's real-time maximum-quality
// post-processing, in the mesh's own coordinates; the mesh's path is `path`.
std::unique_ptr<Mesh> ImportMesh(const std::string& name, const std::string& path);

}  // namespace Importers

// Appends x, then y (components > 1), then z (components > 2) of each of the count vectors.
void assimp2vector(const aiVector3D* values, unsigned count, std::vector<float>& out,
                   int components);

// Appends r, then g (components > 1), b (> 2) and a (> 3) of each of the count colours.
void assimp2vector(const aiColor4D* values, unsigned count, std::vector<float>& out,
                   int components);
