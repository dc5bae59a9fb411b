#pragma once

#include <string>

// Puts the mesh library's failure texts in the words of the file it failed on: the library names
// its own checks and buffers ("Validation failed: Mesh  contains no faces", "Cannot parse string
// ... as a real number"), where the user needs what is wrong with the file and where.
namespace MeshImportReason {

// The reason to give for a failed import of the file whose bytes are `bytes`, from the library's
// text `text`. Put in the file's words are:
//   - a file of UTF-16 text (a byte-order mark, or ASCII characters in 16-bit units), whatever the
//     library said of it;
//   - a mesh without faces (only points, or lines the reader drops) and a scene without meshes;
//   - an STL file that is neither text nor a binary STL of the size its triangle count gives;
//   - a number that does not parse, with the line it stands on when the file shows where.
// Any other text is returned as the library wrote it.
std::string FromLibrary(const std::string& text, const std::string& bytes);

}  // namespace MeshImportReason
