#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The file names the fuzz targets give their inputs: the libraries pick a reader by the name, so
// an input is named as a user would name a file that begins so.
namespace fuzz {

// The file name extension a user would give this mesh or image: the one that its leading bytes
// suggest. A mesh beginning with "ply" in any case is a ".ply" (the mesh library takes PLY's
// magic in any case).
std::string MeshExtension(const uint8_t* data, std::size_t size);
std::string ImageExtension(const uint8_t* data, std::size_t size);

}  // namespace fuzz
