#pragma once

#include <memory>

#include "resource/import_prefetch.h"

class AssetManager;
class YamlNode;

// Starts, side by side, the helper imports of the user files that a scene file's "Assets"
// section names, before the section is read entry by entry: the entries' own import calls then
// take the finished results, in their order and with their log lines as before. Gathers only
// the entries those calls would import (well-formed entries, not internal names, not a library
// mesh named with its own file, paths that pass the user-file checks); everything else is left
// to the entry-by-entry read, which reports it as ever. Null when there is nothing to import.
std::unique_ptr<ImportPrefetch> PrefetchUserAssets(const YamlNode& section,
                                                   const AssetManager& assets);
