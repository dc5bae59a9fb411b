#pragma once

#include <cstddef>

// What a scene file being written holds of what the reader caps, counted as the reader counts it
// (SceneManager's kMax... constants): the saved objects; the nodes of their records (each record,
// its entries, its components and their entries); the components; the entries of component
// records; the curves of component records and their keyframes; the numbers of "Mesh Data".
struct SceneFileCount {
  std::size_t objects = 0;
  std::size_t record_nodes = 0;
  std::size_t components = 0;
  std::size_t properties = 0;
  std::size_t curves = 0;
  std::size_t keyframes = 0;
  std::size_t mesh_numbers = 0;
};
