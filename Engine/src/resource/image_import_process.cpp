#include "resource/image_import_process.h"

#include "file_io_exception.h"
#include "resource/image_wire.h"
#include "resource/mesh_import_process.h"
#include "resource/texture.h"

#include <algorithm>
#include <new>
#include <utility>

namespace ImageImportProcess {
namespace {

// Takes the helper's ImageWire message into one buffer of the size its header announces, refusing
// more than the largest image within the limits can make; the buffer becomes the texture's.
class ImageWireSink : public ImportHelper::AnswerSink {
 public:
  explicit ImageWireSink(const ImageDecoder::Limits& limits)
      : limits_(limits), cap_(ImageWire::MaxMessageSize(limits)) {}

  bool Append(const char* data, std::size_t size, std::string* problem) override {
    if (size > cap_ - bytes_.size()) {
      *problem = "more bytes than any image within the limits";
      return false;
    }
    try {
      bytes_.append(data, size);
      if (!sized_) {
        const std::size_t expected = ImageWire::MessageSize(bytes_);
        if (expected > 0) {
          sized_ = true;
          if (expected > bytes_.capacity()) bytes_.reserve(std::min(expected, cap_));
        }
      }
    } catch (const std::bad_alloc&) {
      *problem = "out of memory while taking the image";
      return false;
    }
    return true;
  }

  bool Finish(std::string* problem) override {
    return ImageWire::Decode(bytes_, limits_, &answer_, problem);
  }

  const ImageWire::Answer& answer() const { return answer_; }
  std::string& bytes() { return bytes_; }

 private:
  ImageDecoder::Limits limits_;
  std::size_t cap_;
  bool sized_ = false;
  std::string bytes_;
  ImageWire::Answer answer_;
};

}  // namespace

ImportHelper::Job MakeJob(const std::string& path, const ImageDecoder::Limits& limits) {
  ImportHelper::Job job;
  job.request.program = kProgram;
  job.request.kind = kKind;
  job.request.arguments = {std::to_string(limits.max_side), std::to_string(limits.max_pixels),
                           path};
  job.request.limits = MeshImportProcess::GetLimits();
  job.sink = std::make_unique<ImageWireSink>(limits);
  job.label = path;
  return job;
}

std::unique_ptr<Texture> Result(const std::string& name, const std::string& path,
                                ImportHelper::Job& job) {
  if (!job.failure.empty())
    throw FileIOException("Failed to import image \"" + path + "\": " + job.failure);
  auto* sink = static_cast<ImageWireSink*>(job.sink.get());
  const ImageWire::Answer answer = sink->answer();
  if (!answer.error.empty()) throw FileIOException(answer.error);
  auto texture = std::make_unique<Texture>(name, answer.width, answer.height,
                                           std::move(sink->bytes()), ImageWire::kHeaderSize);
  job.sink.reset();
  texture->SetPath(path);
  return texture;
}

}  // namespace ImageImportProcess
