#include "resource/image_import_process.h"

#include "file_io_exception.h"
#include "logger.h"
#include "resource/image_wire.h"
#include "resource/mesh_import_process.h"
#include "resource/texture.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace ImageImportProcess {
namespace {

// The size of the message whose first bytes are `head`, as both readers of a helper's answer
// take it: 0 while more bytes are needed; SIZE_MAX, with `problem` set, when the bytes cannot
// start a message or announce more than `cap` (the largest message an image within the limits
// makes), so that such an answer is refused at its header and nothing is reserved for it.
std::size_t AnnouncedSize(const std::string& head, std::size_t cap, std::string* problem) {
  const std::size_t size = ImageWire::FrameSize(head.data(), head.size(), problem);
  if (size == SIZE_MAX) return SIZE_MAX;
  if (size == 0) {
    if (head.size() < ImageWire::kMaxHeadSize) return 0;
    *problem = "a message header longer than any message's";
    return SIZE_MAX;
  }
  if (size > cap) {
    *problem = "more bytes than any image within the limits";
    return SIZE_MAX;
  }
  return size;
}

// Takes the helper's ImageWire message into one buffer of the size its header announces, refusing
// a header that announces more than the largest image within the limits can make (and any bytes
// past that); the buffer becomes the texture's.
class ImageWireSink : public ImportHelper::AnswerSink {
 public:
  explicit ImageWireSink(const ImageDecoder::Limits& limits)
      : limits_(limits), cap_(ImageWire::MaxMessageSize(limits)) {}

  bool Append(const char* data, std::size_t size, std::string* problem) override {
    try {
      if (!sized_) {
        // The head first, up to where its size is known: bytes that cannot start a message are
        // refused as they come, whatever follows them.
        const std::size_t head = std::min(size, ImageWire::kMaxHeadSize - bytes_.size());
        bytes_.append(data, head);
        data += head;
        size -= head;
        const std::size_t expected = AnnouncedSize(bytes_, cap_, problem);
        if (expected == SIZE_MAX) return false;
        if (expected > 0) {
          sized_ = true;
          if (expected > bytes_.capacity()) bytes_.reserve(expected);
        }
      }
      if (size > cap_ - bytes_.size()) {
        *problem = "more bytes than any image within the limits";
        return false;
      }
      bytes_.append(data, size);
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

// Takes a batch's answer: one ImageWire message per file, each into that file's own job (made
// by MakeJob), checked whole before the next begins.
class BatchSink : public ImportHelper::AnswerSink {
 public:
  BatchSink(const std::vector<std::string>& paths, const ImageDecoder::Limits& limits,
            const std::string& kind)
      : limits_(limits), kind_(kind), cap_(ImageWire::MaxMessageSize(limits)) {
    for (const std::string& path : paths) {
      parts_.push_back(MakeJob(path, limits));
      states_.push_back(State::kWaiting);
    }
  }

  bool Append(const char* data, std::size_t size, std::string* problem) override {
    while (size > 0) {
      if (current_ >= parts_.size()) {
        *problem = "more answers than images";
        return false;
      }
      ImportHelper::AnswerSink& sink = *parts_[current_].sink;
      if (expected_ == 0) {
        // The header a byte at a time: an error message may be shorter than an image's header.
        // Each look at it takes constant time, and it gives a size or a refusal within
        // kMaxHeadSize bytes, so the head stays as small as that.
        head_.push_back(*data++);
        --size;
        const std::size_t frame = AnnouncedSize(head_, cap_, problem);
        if (frame == SIZE_MAX) return false;
        if (frame == 0) continue;
        expected_ = frame;
        if (!sink.Append(head_.data(), head_.size(), problem)) return false;
        taken_ = head_.size();
      } else {
        const std::size_t count = std::min(size, expected_ - taken_);
        if (!sink.Append(data, count, problem)) return false;
        taken_ += count;
        data += count;
        size -= count;
      }
      if (taken_ == expected_) {
        if (!sink.Finish(problem)) return false;
        states_[current_++] = State::kAnswered;
        head_.clear();
        expected_ = 0;
        taken_ = 0;
      }
    }
    return true;
  }

  bool Finish(std::string* problem) override {
    if (current_ == parts_.size()) return true;
    *problem = "answers for " + std::to_string(current_) + " of " +
               std::to_string(parts_.size()) + " images";
    return false;
  }

  std::size_t Answered() const override { return current_; }

  std::string Reading(const std::string& label) const override {
    return current_ < parts_.size() ? parts_[current_].label : label;
  }

  std::vector<ImportHelper::Job> Ended(const std::string& failure, bool over_time) override {
    if (failure.empty() || current_ >= parts_.size()) return {};
    std::vector<ImportHelper::Job> jobs;
    // The file the helper was on fails with the reason when the failure is its own: it was the
    // helper's first file, or it ran out of its time (every file has whole limits of its own).
    // Otherwise the files before it may be to blame (memory they left taken, a fault that
    // showed only later), and it gets a helper of its own.
    if (current_ == 0 || over_time) {
      states_[current_] = State::kFailed;
    } else {
      states_[current_] = State::kHanded;
      jobs.push_back(MakeBatchJob({parts_[current_].label}, limits_, kind_));
    }
    // The ones after it get their own turn.
    std::vector<std::string> rest;
    for (std::size_t i = current_ + 1; i < parts_.size(); ++i) {
      states_[i] = State::kHanded;
      rest.push_back(parts_[i].label);
    }
    if (!rest.empty()) jobs.push_back(MakeBatchJob(rest, limits_, kind_));
    return jobs;
  }

  bool TakeParts(const std::string& failure,
                 std::vector<ImportHelper::Job>* parts) override {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (states_[i] == State::kHanded) continue;
      if (states_[i] == State::kFailed || states_[i] == State::kWaiting)
        parts_[i].failure = failure.empty() ? "the helper did not answer for it" : failure;
      parts->push_back(std::move(parts_[i]));
    }
    parts_.clear();
    states_.clear();
    return true;
  }

 private:
  enum class State { kWaiting, kAnswered, kFailed, kHanded };

  ImageDecoder::Limits limits_;
  std::string kind_;
  std::size_t cap_;
  std::vector<ImportHelper::Job> parts_;
  std::vector<State> states_;
  std::size_t current_ = 0;   // the file whose message is arriving
  std::string head_;          // its first bytes, until its size is known
  std::size_t expected_ = 0;  // its size once known
  std::size_t taken_ = 0;     // its bytes so far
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

ImportHelper::Job MakeBatchJob(const std::vector<std::string>& paths,
                               const ImageDecoder::Limits& limits, const std::string& kind) {
  ImportHelper::Job job;
  job.request.program = kProgram;
  job.request.kind = kind;
  job.request.arguments = {std::to_string(limits.max_side), std::to_string(limits.max_pixels)};
  job.request.arguments.insert(job.request.arguments.end(), paths.begin(), paths.end());
  job.request.limits = MeshImportProcess::GetLimits();
  job.sink = std::make_unique<BatchSink>(paths, limits, kind);
  job.label = paths.empty() ? std::string() : paths.front();
  return job;
}

std::vector<ImportHelper::Job> MakeBatchJobs(const std::vector<std::string>& paths,
                                             const ImageDecoder::Limits& limits,
                                             std::size_t batches) {
  std::vector<ImportHelper::Job> jobs;
  if (paths.empty()) return jobs;
  batches = std::clamp<std::size_t>(batches, 1, paths.size());
  std::size_t from = 0;
  for (std::size_t b = 0; b < batches; ++b) {
    // The first (size % batches) batches take one file more.
    const std::size_t count = paths.size() / batches + (b < paths.size() % batches ? 1 : 0);
    const std::vector<std::string> part(paths.begin() + static_cast<std::ptrdiff_t>(from),
                                        paths.begin() + static_cast<std::ptrdiff_t>(from + count));
    jobs.push_back(count == 1 ? MakeJob(part.front(), limits) : MakeBatchJob(part, limits));
    from += count;
  }
  return jobs;
}

std::unique_ptr<Texture> Result(const std::string& name, const std::string& path,
                                ImportHelper::Job& job) {
  if (!job.failure.empty())
    throw FileIOException("Failed to import image \"" + path + "\": " + job.failure);
  auto* sink = static_cast<ImageWireSink*>(job.sink.get());
  const ImageWire::Answer answer = sink->answer();
  if (!answer.error.empty()) throw FileIOException(answer.error);
  auto texture = std::make_unique<Texture>(name, answer.width, answer.height,
                                           std::move(sink->bytes()), answer.pixels_at);
  job.sink.reset();
  texture->SetPath(path);
  // A picture decoded from incomplete data imports with the helper's warning.
  if (!answer.warning.empty()) Debug::Log.WriteLine(answer.warning, Priority::Warning);
  return texture;
}

}  // namespace ImageImportProcess
