// The image helper decodes outside files, so its answers are outside input: however long or
// malformed, they are read in time and memory proportional to their length, and a message that
// breaks the format's rules fails its file with the rule it broke.
#include "resource/image_wire.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "file_io_exception.h"
#include "resource/image_import_process.h"
#include "resource/import_helper.h"
#include "resource/import_prefetch.h"
#include "resource/importers.h"
#include "resource/mesh_import_process.h"
#include "resource/texture.h"

namespace {

std::string U32(std::uint32_t value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string Times(const std::string& unit, std::size_t count) {
  std::string out;
  out.reserve(unit.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

std::string ImageMessage(std::uint32_t width, std::uint32_t height) {
  return "VIMG" + U32(1) + U32(0) + U32(width) + U32(height) +
         std::string(std::size_t{width} * height * 4, '\x40');
}

// The most bytes the format lets pass before a message's size is known: a warning of the
// longest text and the header of the image after it.
constexpr std::size_t kHeadCap = 16 + ImageWire::kMaxErrorLength + ImageWire::kHeaderSize;

ImageDecoder::Limits SmallLimits() {
  ImageDecoder::Limits limits;
  limits.max_side = 64;
  limits.max_pixels = 64 * 64;
  return limits;
}

// Hands `bytes` to `sink` in pieces of `piece` bytes (ImportHelper::Run hands over up to a
// megabyte at once), then finishes it; the problem of the call that refused, or empty.
std::string Take(ImportHelper::AnswerSink& sink, const std::string& bytes, std::size_t piece) {
  std::string problem;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    if (!sink.Append(bytes.data() + at, std::min(piece, bytes.size() - at), &problem))
      return problem;
  if (!sink.Finish(&problem)) return problem;
  return std::string();
}

// Each of these answers is refused within its first kHeadCap bytes, whatever and however much
// follows, by the single-image reader and the batch reader alike, in one piece or a byte at a
// time, with the rule it broke.
TEST(ImageWireHostileAnswers, AMalformedHeadIsRefusedWithinTheHeadCap) {
  const std::string longest(ImageWire::kMaxErrorLength, 'w');
  const std::string error = ImageWire::EncodeError("e");
  struct Case {
    const char* name;
    std::string bytes;
    const char* problem;
  };
  const Case cases[] = {
      {"AMegabyteOfLongestWarnings",
       Times(ImageWire::EncodeWarning(longest), (std::size_t{1} << 20) / longest.size()),
       "more than one warning before an image"},
      {"AHundredThousandShortWarnings", Times(ImageWire::EncodeWarning("w"), 100000),
       "more than one warning before an image"},
      {"WarningBeforeAnError", ImageWire::EncodeWarning(longest) + Times(error, 60000),
       "a warning without an image"},
      {"WarningBeforeNoMessage", ImageWire::EncodeWarning("w") + std::string(1 << 20, 'x'),
       "no image message"},
      {"WarningOverTheCap",
       "VIMG" + U32(1) + U32(2) + U32(1 << 30) + std::string(1 << 20, 'w'),
       "warning text too long"},
      {"ErrorOverTheCap", "VIMG" + U32(1) + U32(1) + U32(1 << 30) + std::string(1 << 20, 'e'),
       "error text too long"},
      {"NoMessage", std::string(1 << 20, 'x'), "no image message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ImageWire::FrameSize(c.bytes.data(), kHeadCap), SIZE_MAX);
    EXPECT_EQ(ImageWire::FrameSize(c.bytes.data(), c.bytes.size()), SIZE_MAX);
    for (const std::size_t piece : {c.bytes.size(), std::size_t{1}}) {
      SCOPED_TRACE("in pieces of " + std::to_string(piece));
      ImportHelper::Job single = ImageImportProcess::MakeJob("a", SmallLimits());
      EXPECT_EQ(Take(*single.sink, c.bytes, piece), c.problem);
      // In a batch, after a file that was answered.
      ImportHelper::Job batch = ImageImportProcess::MakeBatchJob({"a", "b"}, SmallLimits());
      EXPECT_EQ(Take(*batch.sink, ImageMessage(1, 1) + c.bytes, piece), c.problem);
      EXPECT_EQ(batch.sink->Answered(), 1u);
    }
  }
}

// Hands `bytes` to `sink` in pieces of `piece` bytes without finishing it: the problem of the
// call that refused, or empty when every piece was taken.
std::string Append(ImportHelper::AnswerSink& sink, const std::string& bytes, std::size_t piece) {
  std::string problem;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    if (!sink.Append(bytes.data() + at, std::min(piece, bytes.size() - at), &problem))
      return problem;
  return std::string();
}

std::string ImageHeader(std::uint32_t width, std::uint32_t height) {
  return "VIMG" + U32(1) + U32(0) + U32(width) + U32(height);
}

// A header that announces more bytes than the largest message within the limits (the longest
// warning and the largest image) is refused as its last byte arrives, before any pixel, by the
// single-image reader and the batch reader alike and in the same words. One byte less is taken.
TEST(ImageWireHostileAnswers, AnImageAnnouncedOverTheCapIsRefusedAtItsHeader) {
  ASSERT_EQ(ImageWire::MaxMessageSize(SmallLimits()), kHeadCap + 64 * 64 * 4);
  const std::string short_warning = ImageWire::EncodeWarning("w");
  struct Case {
    const char* name;
    std::string head;
    const char* problem;  // empty: the header is taken
  };
  const Case cases[] = {
      {"WithinTheCap", ImageHeader(64, 80), ""},
      {"OneByteOverTheCap", short_warning + ImageHeader(64, 80),
       "more bytes than any image within the limits"},
      {"OneRowMore", ImageHeader(64, 81), "more bytes than any image within the limits"},
      {"FourGigapixels", ImageHeader(0x10000, 0x10000),
       "more bytes than any image within the limits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t piece : {c.head.size(), std::size_t{1}}) {
      SCOPED_TRACE("in pieces of " + std::to_string(piece));
      ImportHelper::Job single = ImageImportProcess::MakeJob("a", SmallLimits());
      EXPECT_EQ(Append(*single.sink, c.head, piece), c.problem);
      // In a batch, after a file that was answered.
      ImportHelper::Job batch = ImageImportProcess::MakeBatchJob({"a", "b"}, SmallLimits());
      EXPECT_EQ(Append(*batch.sink, ImageMessage(1, 1) + c.head, piece), c.problem);
      EXPECT_EQ(batch.sink->Answered(), 1u);
    }
  }
}

// The one warning an image may have is still read, the longest included, in any pieces.
TEST(ImageWireHostileAnswers, TheLongestWarningBeforeTheLargestImageIsTaken) {
  const std::string warning(ImageWire::kMaxErrorLength, 'w');
  const std::string bytes = ImageWire::EncodeWarning(warning) + ImageMessage(64, 64) +
                            ImageWire::EncodeWarning("v") + ImageMessage(1, 1);
  ASSERT_EQ(ImageWire::FrameSize(bytes.data(), kHeadCap), kHeadCap + 64 * 64 * 4);
  for (const std::size_t piece : {bytes.size(), std::size_t{4099}, std::size_t{1}}) {
    SCOPED_TRACE("in pieces of " + std::to_string(piece));
    ImportHelper::Job batch = ImageImportProcess::MakeBatchJob({"a", "b"}, SmallLimits());
    EXPECT_EQ(Take(*batch.sink, bytes, piece), "");
    EXPECT_EQ(batch.sink->Answered(), 2u);
  }
}

// A helper that answers a file with an endless run of warnings fails that file with the reason;
// the files around it keep their pictures.
TEST(ImageWireHostileAnswers, AHelperWritingOnlyWarningsFailsItsFileAlone) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  std::vector<std::string> paths;
  for (int i = 0; i < 3; ++i) {
    const std::string path = folder.path().toStdString() + "/file" + std::to_string(i);
    if (i == 1) {
      std::ofstream(path, std::ios::binary) << "warnings";
    } else {
      QImage image(3, 2, QImage::Format_RGB32);
      image.fill(QColor(10 * i, 100, 200));
      ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    }
    paths.push_back(path);
  }
  ImageDecoder::Limits limits;
  limits.max_side = Importers::GetMaxTextureSize();
  limits.max_pixels = Importers::kMaxImagePixels;
  std::vector<ImportHelper::Job> jobs;
  jobs.push_back(ImageImportProcess::MakeBatchJob(paths, limits, "images-misbehaving"));
  ImportPrefetch prefetch(std::move(jobs));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(paths[i]);
    std::string error;
    std::unique_ptr<Texture> texture;
    try {
      texture = Importers::ImportTexture("T", paths[i]);
    } catch (const FileIOException& e) {
      error = e.what();
    }
    if (i == 1) {
      EXPECT_EQ(error, "Failed to import image \"" + paths[i] +
                           "\": the helper's answer is malformed (more than one warning before "
                           "an image)");
    } else {
      ASSERT_NE(texture, nullptr) << error;
      EXPECT_EQ(texture->GetWidth(), 3u);
      EXPECT_EQ(texture->GetPixels()[0], 10 * i);
    }
  }
}

}  // namespace
