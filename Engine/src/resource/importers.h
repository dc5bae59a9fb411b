#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <assimp/color4.h>
#include <assimp/vector3.h>

class Mesh;
class Texture;
struct MeshArrays;

// Turns image files into textures (through ImageDecoder, Qt's image readers) and mesh files into
// meshes (through Assimp).
// Every failure, including an unusable library result, leaves as a FileIOException whose message
// names the file in double quotes.
namespace Importers {

// Images declaring more pixels than this are refused before they are decoded (8192 x 8192).
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{8192} * 8192;
// The largest texture side assumed until the renderer reports its own (GL 4.1's minimum).
inline constexpr unsigned kDefaultMaxTextureSize = 16384;

// The largest texture side the GL accepts; an image with a longer side is refused. Zero
// restores the default.
void SetMaxTextureSize(unsigned size);
unsigned GetMaxTextureSize();

// Decodes the image forced to 8-bit RGBA, top row first; the texture's path is `path`. The file
// is checked as a user's image file (SafeFile) and decoded in the image helper process
// (ImageImportProcess: started like the mesh helper and under the same limits; a scene load's
// images are decoded side by side beforehand, see ImportPrefetch), whose decoder
// refuses a header that declares more than the largest texture side or kMaxImagePixels before
// it decodes anything. A crash, a time-out or a malformed answer of the helper fails with a
// FileIOException like any other failure.
std::unique_ptr<Texture> ImportTexture(const std::string& name, const std::string& path);

// The same decoding in this process, for the images shipped with the editor.
std::unique_ptr<Texture> ImportTextureInProcess(const std::string& name, const std::string& path);

// Imports the first triangle mesh of the file with Assimp's real-time maximum-quality
// post-processing, in the mesh's own coordinates; the mesh's path is `path`. The import runs in
// the helper process (MeshImportProcess): a file that crashes or hangs the mesh library fails
// with a FileIOException like any other. A file of several meshes logs a warning that says how
// many, and how many of their vertices the one imported holds.
std::unique_ptr<Mesh> ImportMesh(const std::string& name, const std::string& path);

// The same import in this process, for the mesh files shipped with the editor, which are
// trusted and must load within a new scene's time budget.
std::unique_ptr<Mesh> ImportMeshInProcess(const std::string& name, const std::string& path);

// The mesh ImportMeshInProcess makes of the arrays it read from `path`; they move into it.
std::unique_ptr<Mesh> MeshFromArrays(const std::string& name, const std::string& path,
                                     MeshArrays&& arrays);

}  // namespace Importers

// Appends x, then y (components > 1), then z (components > 2) of each of the count vectors.
void assimp2vector(const aiVector3D* values, unsigned count, std::vector<float>& out,
                   int components);

// Appends r, then g (components > 1), b (> 2) and a (> 3) of each of the count colours.
void assimp2vector(const aiColor4D* values, unsigned count, std::vector<float>& out,
                   int components);
