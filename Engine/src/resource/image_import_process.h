#pragma once

#include <memory>
#include <string>

#include "resource/image_decoder.h"
#include "resource/import_helper.h"

class Texture;

// Decodes a user's image file in the image helper ("vorla_image_import" beside the executable),
// started by ImportHelper like the mesh helper and under the same limits, so that a decoder fault
// on a malformed file costs an import error and nothing else. The helper answers in the checked
// ImageWire format; the answer becomes the texture's buffer as it arrived.
//
//   vorla_image_import image <memory bytes> <cpu seconds> -- <largest side> <largest pixels> <path>
namespace ImageImportProcess {

inline constexpr char kProgram[] = "vorla_image_import";
inline constexpr char kKind[] = "image";

// A helper job decoding the file at `path` within `limits` (not yet run; see ImportHelper::Run).
ImportHelper::Job MakeJob(const std::string& path, const ImageDecoder::Limits& limits);

// The texture a finished job brought, named `name` with the path `path`, or its failure as a
// FileIOException "Failed to import image \"path\": <reason>".
std::unique_ptr<Texture> Result(const std::string& name, const std::string& path,
                                ImportHelper::Job& job);

}  // namespace ImageImportProcess
