#pragma once

// The helper program that tests put in the mesh import helper's place (MeshImportProcess::
// SetProgram) when they need an import that never ends: it loops on a file that begins with
// kStuckMeshText and hands every other file to the real helper.
inline constexpr char kStuckImportProgram[] = "vorla_stuck_import";
inline constexpr char kStuckMeshText[] = "# vorla_stuck_import never ends on this file\n";
