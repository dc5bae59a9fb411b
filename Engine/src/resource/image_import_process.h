#pragma once

#include <memory>
#include <string>
#include <vector>

#include "resource/image_decoder.h"
#include "resource/import_helper.h"

class Texture;

// Decodes a user's image file in the image helper ("vorla_image_import" beside the executable),
// started by ImportHelper like the mesh helper and under the same limits, so that a decoder fault
// on a malformed file costs an import error and nothing else. The helper answers in the checked
// ImageWire format; the answer becomes the texture's buffer as it arrived.
//
//   vorla_image_import image <memory bytes> <cpu seconds> -- <largest side> <largest pixels> <path>
//
// The images of one scene load go in batches: one helper decodes several files in turn and
// answers one ImageWire message per file, in the order asked, each checked as it arrives.
//
//   vorla_image_import images <memory bytes> <cpu seconds> -- <largest side> <largest pixels>
//                      <path> <path>...
//
// Every file gets the whole processor-time limit of its own (the helper renews it before each
// file) and the whole wall-clock limit (it restarts with every answer); the memory limit holds
// for the whole batch. When the helper fails (a crash, a time-out, a malformed answer), the
// files it answered keep their images and the rest are retried in a new batch in the same
// ImportHelper::Run. The file it was on fails with the reason when the failure was its own (it
// was the helper's first file, or ran out of its time); otherwise it is retried alone first.
namespace ImageImportProcess {

inline constexpr char kProgram[] = "vorla_image_import";
inline constexpr char kKind[] = "image";
inline constexpr char kBatchKind[] = "images";

// A helper job decoding the file at `path` within `limits` (not yet run; see ImportHelper::Run).
ImportHelper::Job MakeJob(const std::string& path, const ImageDecoder::Limits& limits);

// A helper job decoding the files at `paths` one after another. After its Run, its sink's
// TakeParts gives one finished job per file that this job (and not a retry) holds the outcome
// of, each as MakeJob(path, limits) would have finished. `kind` is kBatchKind but in tests.
ImportHelper::Job MakeBatchJob(const std::vector<std::string>& paths,
                               const ImageDecoder::Limits& limits,
                               const std::string& kind = kBatchKind);

// The files spread over at most `batches` batch jobs, neighbours together.
std::vector<ImportHelper::Job> MakeBatchJobs(const std::vector<std::string>& paths,
                                             const ImageDecoder::Limits& limits,
                                             std::size_t batches);

// The texture a finished job brought, named `name` with the path `path`, or its failure as a
// FileIOException "Failed to import image \"path\": <reason>".
std::unique_ptr<Texture> Result(const std::string& name, const std::string& path,
                                ImportHelper::Job& job);

}  // namespace ImageImportProcess
