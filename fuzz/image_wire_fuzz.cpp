// Reads the input as the image import helper's answer, which comes from a process that decodes
// outside files and may have been cut short or led astray: once as the answer for one image,
// once as a batch's answer for three. Any bytes give images within the limits, import errors or
// a refusal, in time proportional to their length; the same bytes read in pieces, as they come
// from the pipe, give the same outcome.

#include "resource/image_import_process.h"
#include "resource/image_wire.h"
#include "resource/import_helper.h"
#include "resource/texture.h"
#include "file_io_exception.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

ImageDecoder::Limits Limits() {
  ImageDecoder::Limits limits;
  limits.max_side = 64;
  limits.max_pixels = 64 * 48;
  return limits;
}

struct Outcome {
  bool taken = false;
  std::string problem;
  std::size_t answered = 0;
};

// Hands the bytes over in pieces of `piece` bytes, then finishes.
Outcome Take(ImportHelper::AnswerSink& sink, const std::string& bytes, std::size_t piece) {
  Outcome outcome;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    if (!sink.Append(bytes.data() + at, std::min(piece, bytes.size() - at), &outcome.problem)) {
      outcome.answered = sink.Answered();
      return outcome;
    }
  }
  outcome.taken = sink.Finish(&outcome.problem);
  outcome.answered = sink.Answered();
  return outcome;
}

bool Same(const Outcome& a, const Outcome& b) {
  return a.taken == b.taken && a.problem == b.problem && a.answered == b.answered;
}

// The texture of a finished single-image job, or its import error: a texture is within the
// limits and holds its pixels, a message is never empty.
void CheckResult(ImportHelper::Job& job) {
  const ImageDecoder::Limits limits = Limits();
  try {
    const std::unique_ptr<Texture> texture = ImageImportProcess::Result("T", "a", job);
    const std::uint64_t width = texture->GetWidth();
    const std::uint64_t height = texture->GetHeight();
    if (width == 0 || height == 0 || width > limits.max_side || height > limits.max_side ||
        width * height > limits.max_pixels || texture->GetPixelsSize() != width * height * 4)
      std::abort();
  } catch (const FileIOException& e) {
    if (std::string(e.what()).empty()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t piece = bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes.back()) % 64;

  // One image: the reader as the helper's bytes arrive agrees with the whole message's check.
  ImageWire::Answer answer;
  std::string problem;
  const bool decoded = ImageWire::Decode(bytes, Limits(), &answer, &problem);
  ImportHelper::Job whole = ImageImportProcess::MakeJob("a", Limits());
  ImportHelper::Job pieces = ImageImportProcess::MakeJob("a", Limits());
  const Outcome at_once = Take(*whole.sink, bytes, bytes.size() + 1);
  if (at_once.taken != decoded || !Same(at_once, Take(*pieces.sink, bytes, piece))) std::abort();
  if (decoded) {
    // A valid message is its own frame, and its warning or error is within the cap.
    if (ImageWire::FrameSize(bytes.data(), bytes.size()) != bytes.size()) std::abort();
    if (answer.warning.size() > ImageWire::kMaxErrorLength ||
        answer.error.size() > ImageWire::kMaxErrorLength)
      std::abort();
    CheckResult(whole);
  }

  // A batch of three: the same answers however the bytes arrive, never more than were asked.
  ImportHelper::Job batch = ImageImportProcess::MakeBatchJob({"a", "b", "c"}, Limits());
  ImportHelper::Job batch_pieces = ImageImportProcess::MakeBatchJob({"a", "b", "c"}, Limits());
  const Outcome batch_at_once = Take(*batch.sink, bytes, bytes.size() + 1);
  if (!Same(batch_at_once, Take(*batch_pieces.sink, bytes, piece)) || batch_at_once.answered > 3)
    std::abort();
  std::vector<ImportHelper::Job> parts;
  batch.sink->TakeParts(batch_at_once.taken ? "" : batch_at_once.problem, &parts);
  std::size_t answered = 0;
  for (ImportHelper::Job& part : parts) {
    if (!part.failure.empty()) continue;
    ++answered;
    CheckResult(part);
  }
  if (answered != batch_at_once.answered) std::abort();
  return 0;
}
