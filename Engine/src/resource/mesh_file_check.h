#pragma once

#include <cstddef>
#include <string>

// Looks at a user's mesh file before the mesh library reads it, for the plain cuts of text
// formats on which the library's reader goes on past the end of the file, for ever or for as long
// as the counts in the file say: such a file would hold an import until the helper's
// processor-time limit, though it is plainly cut short. Only cuts that are
// certain from a quick look are refused; everything else is left to the library.
//
// A file is read as PLY when it begins with "ply" in any case (as the library takes its magic)
// and its name ends in ".ply" or in nothing another of the library's readers claims (the library
// then picks a reader by content).
namespace MeshFileCheck {

// Empty when the library may read the file at `path`; otherwise why not, as a phrase ("the PLY
// header ..."). The file is opened as a user's mesh file (SafeFile, whose Error it throws when
// the file cannot be opened or read); it is read in pieces, never whole, and no further than the
// mesh-file cap. Refused are a PLY file that ends without its header's "end_header" line, and a
// text PLY file with fewer lines after its header than the element counts the header announces
// (the reader takes one element a line).
std::string CutShort(const std::string& path);

}  // namespace MeshFileCheck
