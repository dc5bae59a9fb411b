// Batches of images decoded by one helper: every file gets its own checked answer, and a file
// that crashes, hangs or garbles the helper fails alone while the others keep their pictures.
#include "resource/image_import_process.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <thread>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "callback_set.h"
#include "file_io_exception.h"
#include "import_limits.h"
#include "logger.h"
#include "resource/image_wire.h"
#include "resource/import_helper.h"
#include "resource/import_prefetch.h"
#include "resource/importers.h"
#include "resource/mesh_import_process.h"
#include "resource/texture.h"

namespace {

constexpr char kMisbehaving[] = "images-misbehaving";

ImageDecoder::Limits DecoderLimits() {
  ImageDecoder::Limits limits;
  limits.max_side = Importers::GetMaxTextureSize();
  limits.max_pixels = Importers::kMaxImagePixels;
  return limits;
}

class ImageBatchTest : public testing::Test {
 protected:
  // The texture imported from `path`, or null with the import's error in `error`.
  static std::unique_ptr<Texture> Import(const std::string& path, std::string& error) {
    try {
      return Importers::ImportTexture("T", path);
    } catch (const FileIOException& e) {
      error = e.what();
      return nullptr;
    }
  }

  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  // The wall-clock limit for batches in which good pictures share a helper with one that hangs
  // (HangLimitSeconds), measured on a picture like theirs.
  double HangLimit() const {
    const std::string path = WritePng(25);
    return HangLimitSeconds([&path] { Importers::ImportTexture("Measured", path); });
  }

  // A 3 x 2 PNG of one colour, told apart by its red.
  std::string WritePng(int index) const {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(10 * index, 100, 200));
    const std::string path = Path("good" + std::to_string(index) + ".png");
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
  }

  std::string WriteText(const std::string& name, const std::string& text) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string Path(const std::string& name) const {
    return folder_.path().toStdString() + "/" + name;
  }

  static void ExpectPicture(const Texture& texture, int index) {
    ASSERT_EQ(texture.GetWidth(), 3u);
    ASSERT_EQ(texture.GetHeight(), 2u);
    const unsigned char* pixel = texture.GetPixels();
    EXPECT_EQ(pixel[0], 10 * index);
    EXPECT_EQ(pixel[1], 100);
    EXPECT_EQ(pixel[2], 200);
    EXPECT_EQ(pixel[3], 255);
  }

  QTemporaryDir folder_;
};

TEST_F(ImageBatchTest, OneHelperAnswersEveryFileOfItsBatchInOrder) {
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) paths.push_back(WritePng(i));
  paths.push_back(WriteText("broken.png", "not an image at all"));
  std::vector<ImportHelper::Job> jobs;
  jobs.push_back(ImageImportProcess::MakeBatchJob(paths, DecoderLimits()));
  ImportHelper::Run(jobs);
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_EQ(ImportHelper::PeakAliveOfLastRun(), 1u);
  EXPECT_EQ(jobs[0].failure, "");
  std::vector<ImportHelper::Job> parts;
  ASSERT_TRUE(jobs[0].sink->TakeParts(jobs[0].failure, &parts));
  ASSERT_EQ(parts.size(), paths.size());
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(parts[i].label, paths[i]);
    ExpectPicture(*ImageImportProcess::Result("T", paths[i], parts[i]), i);
  }
  try {
    ImageImportProcess::Result("T", paths[5], parts[5]);
    ADD_FAILURE() << "the broken file imported";
  } catch (const FileIOException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Failed to import image \"" + paths[5] + "\": not a recognised image format");
  }
}

// A helper that dies, hangs or garbles its answer on one file of its batch: the files before
// it keep their answers, that file fails with the helper's reason, and the ones after it are
// retried in the same run. The load's imports then take them one by one, as a scene load does.
TEST_F(ImageBatchTest, AFileThatBreaksTheHelperFailsAloneInItsBatch) {
  const double limit = HangLimit();
  ScopedImportLimits hang(HangLimits(limit));
  const std::string late = "the import took longer than " + ImportHelper::Seconds(limit);
  struct Case {
    const char* name;
    std::vector<std::string> files;  // "png" for a good image, else what the helper does there
    std::string reason;
  };
  const Case cases[] = {
      {"Crash", {"png", "png", "crash", "png", "png"},
       "the import helper crashed on this file (signal 6, Aborted)"},
      {"Hang", {"png", "hang", "png", "png"}, late},
      {"Garble", {"png", "png", "png", "garble", "png"},
       "the helper's answer is malformed (unknown status)"},
      {"CrashFirstAndLast", {"crash", "png", "png", "crash"},
       "the import helper crashed on this file (signal 6, Aborted)"},
      {"TwoInARow", {"png", "crash", "crash", "png"},
       "the import helper crashed on this file (signal 6, Aborted)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < c.files.size(); ++i)
      paths.push_back(c.files[i] == "png"
                          ? WritePng(static_cast<int>(i))
                          : WriteText(std::string(c.name) + std::to_string(i), c.files[i]));
    const HelperRuns counter;
    std::vector<ImportHelper::Job> jobs;
    jobs.push_back(ImageImportProcess::MakeBatchJob(paths, DecoderLimits(), kMisbehaving));
    ImportPrefetch prefetch(std::move(jobs));
    for (std::size_t i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE(paths[i]);
      std::string error;
      std::unique_ptr<Texture> texture = Import(paths[i], error);
      if (c.files[i] == "png") {
        ASSERT_NE(texture, nullptr) << error;
        ExpectPicture(*texture, static_cast<int>(i));
      } else {
        EXPECT_EQ(error, "Failed to import image \"" + paths[i] + "\": " + c.reason);
      }
    }
    // Every file's outcome came from the prefetch's run: no import ran a helper of its own.
    EXPECT_EQ(counter.count(), 1);
  }
}

// A file the helper failed on after answering others may have been failed by them: it gets a
// helper of its own, and imports there. Here the file before it leaves the helper broken.
TEST_F(ImageBatchTest, AFileFailedByItsNeighboursIsRetriedAlone) {
  const std::vector<std::string> paths = {WritePng(0), WriteText("poison", "poison"), WritePng(2),
                                          WritePng(3)};
  std::vector<ImportHelper::Job> jobs;
  jobs.push_back(ImageImportProcess::MakeBatchJob(paths, DecoderLimits(), kMisbehaving));
  ImportPrefetch prefetch(std::move(jobs));
  for (int i : {0, 2, 3}) {
    SCOPED_TRACE(paths[i]);
    std::string error;
    std::unique_ptr<Texture> texture = Import(paths[i], error);
    ASSERT_NE(texture, nullptr) << error;
    ExpectPicture(*texture, i);
  }
}

// Whether the process is gone (a zombie is gone: only its parent's wait is left).
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return text.empty() || close == std::string::npos || text.compare(close + 2, 1, "Z") == 0;
}

// Waits up to `seconds` for the process to be gone.
bool GoneWithin(pid_t pid, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!Gone(pid)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A process the helper started that keeps the answer pipe open neither turns a complete answer
// into a time-out nor outlives the helper: the helper's whole process group goes with it, once
// it has answered as at a time-out.
TEST_F(ImageBatchTest, WhatTheHelperStartsGoesWithIt) {
  const double limit = HangLimit();
  ScopedImportLimits hang(HangLimits(limit));
  struct Case {
    const char* name;
    std::vector<std::string> files;  // "png", "linger" or "hang"
    std::string failure;             // of the batch job
  };
  // The lingering process holds the pipe for a minute, longer than any limit HangLimit gives: an
  // answer that waited for it would end as a time-out.
  const Case cases[] = {
      {"AfterTheAnswer", {"linger", "png"}, ""},
      {"AtATimeOut", {"png", "linger", "hang"},
       "the import took longer than " + ImportHelper::Seconds(limit)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pid_file = Path(std::string(c.name) + ".pid");
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      const std::string& file = c.files[i];
      const std::string name = std::string(c.name) + std::to_string(i);
      paths.push_back(file == "png"      ? WritePng(static_cast<int>(i))
                      : file == "linger" ? WriteText(name, "linger " + pid_file)
                                         : WriteText(name, file));
    }
    std::vector<ImportHelper::Job> jobs;
    jobs.push_back(ImageImportProcess::MakeBatchJob(paths, DecoderLimits(), kMisbehaving));
    ImportHelper::Run(jobs);
    EXPECT_EQ(jobs[0].failure, c.failure);
    std::ifstream pid_text(pid_file);
    pid_t lingering = 0;
    ASSERT_TRUE(pid_text >> lingering);
    // Killed with the helper's group, it is gone long before its minute is up.
    EXPECT_TRUE(GoneWithin(lingering, 20)) << "the helper's child " << lingering << " lives on";
    std::vector<ImportHelper::Job> parts;
    ASSERT_TRUE(jobs[0].sink->TakeParts(jobs[0].failure, &parts));
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      if (c.files[i] != "png") continue;
      ExpectPicture(*ImageImportProcess::Result("T", paths[i], parts[i]), static_cast<int>(i));
    }
  }
}

class ProgressGaps {
 public:
  void OnProgress(const ImportHelper::Progress&) {
    const auto now = std::chrono::steady_clock::now();
    if (reports_ > 0) longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count());
    last_ = now;
    ++reports_;
  }
  int reports_ = 0;
  double longest_ = 0;
  std::chrono::steady_clock::time_point last_;
};

// Kills the process whose pid the file at `path` holds, if the file holds one.
class KillOnExit {
 public:
  explicit KillOnExit(std::string path) : path_(std::move(path)) {}
  ~KillOnExit() {
    const pid_t pid = Pid();
    if (pid > 0) ::kill(pid, SIGKILL);
  }
  pid_t Pid() const {
    std::ifstream text(path_);
    pid_t pid = 0;
    return text >> pid ? pid : 0;
  }

 private:
  std::string path_;
};

// A helper that, once killed, cannot be reaped (as one stuck in the kernel on a hung mount; here
// a tracer holds it until the test lets go, or for two minutes) is left to the system a second
// later: its file fails, the other files import, and the run never stops to wait for it.
TEST_F(ImageBatchTest, AHelperThatCannotBeReapedIsLeftToTheSystem) {
  const double limit = HangLimit();
  ScopedImportLimits hang(HangLimits(limit));
  const std::string tracer_pid = Path("tracer.pid");
  KillOnExit tracer(tracer_pid);
  const std::vector<std::string> paths = {
      WritePng(0), WriteText("traced", "traced " + tracer_pid), WritePng(2)};
  ProgressGaps gaps;
  ScopedConnection connection =
      ImportHelper::ProgressCallbacks().Connect(&gaps, &ProgressGaps::OnProgress);
  std::vector<ImportHelper::Job> jobs;
  jobs.push_back(ImageImportProcess::MakeBatchJob(paths, DecoderLimits(), kMisbehaving));
  ImportPrefetch prefetch(std::move(jobs));
  // The run is over while the tracer still holds the helper: it did not wait for it.
  const bool held = tracer.Pid() > 0 && !Gone(tracer.Pid());
  std::string error;
  try {
    Importers::ImportTexture("T", paths[1]);
  } catch (const FileIOException& e) {
    error = e.what();
  }
  if (error.find("not a recognised image format") != std::string::npos)
    GTEST_SKIP() << "this system does not let a process trace its parent";
  EXPECT_EQ(error, "Failed to import image \"" + paths[1] + "\": the import took longer than " +
                       ImportHelper::Seconds(limit) +
                       ", and its helper did not end within 1 second of being killed");
  EXPECT_TRUE(held) << "the run waited for the traced helper";
  for (int i : {0, 2}) ExpectPicture(*Importers::ImportTexture("T", paths[i]), i);
  // Progress went on while the helper was held: no stop anywhere near the tracer's two minutes.
  EXPECT_LT(gaps.longest_, 30) << "the run stopped to wait";
}

std::string U32(std::uint32_t value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string ImageMessage(std::uint32_t width, std::uint32_t height) {
  return "VIMG" + U32(1) + U32(0) + U32(width) + U32(height) +
         std::string(std::size_t{width} * height * 4, '\x40');
}

// A batch's answer is taken message by message, however the bytes arrive, and refused at the
// first one that is not a whole, valid message for the next file.
TEST_F(ImageBatchTest, BatchAnswersAreCheckedMessageByMessage) {
  const std::string error = ImageWire::EncodeError("x");
  ASSERT_LT(error.size(), ImageWire::kHeaderSize);
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t answered;
    const char* problem;  // of Append, then of Finish; empty for a whole, valid answer
  };
  const Case cases[] = {
      {"Whole", ImageMessage(2, 1) + error + ImageMessage(1, 1), 3, ""},
      {"OneShort", ImageMessage(2, 1) + error, 2, "answers for 2 of 3 images"},
      {"Cut", ImageMessage(2, 1) + error + ImageMessage(1, 1).substr(0, 22), 2,
       "answers for 2 of 3 images"},
      {"OneTooMany", ImageMessage(2, 1) + error + ImageMessage(1, 1) + error, 3,
       "more answers than images"},
      {"OtherMagic", ImageMessage(2, 1) + "VMSH" + U32(1) + U32(1), 1, "no image message"},
      {"OtherVersion", ImageMessage(2, 1) + "VIMG" + U32(2) + U32(1), 1, "wrong message version"},
      {"UnknownStatus", ImageMessage(2, 1) + "VIMG" + U32(1) + U32(5), 1, "unknown status"},
      {"OverTheLimits", "VIMG" + U32(1) + U32(0) + U32(0x10000) + U32(0x10000), 0,
       "more bytes than any image within the limits"},
      {"EmptyErrorText", "VIMG" + U32(1) + U32(1) + U32(0), 0, "empty error text"},
      {"NoPixels", "VIMG" + U32(1) + U32(0) + U32(0) + U32(3) + error, 0,
       "image without pixels"},
      // A warning is one message with the image after it.
      {"Warned", ImageMessage(2, 1) + ImageWire::EncodeWarning("w") + ImageMessage(1, 1) + error,
       3, ""},
      {"WarnedLast", ImageMessage(2, 1) + error + ImageWire::EncodeWarning("w") + ImageMessage(1, 1),
       3, ""},
      {"WarningBeforeAnError", ImageMessage(2, 1) + ImageWire::EncodeWarning("w") + error, 1,
       "a warning without an image"},
      {"TwoWarnings",
       ImageWire::EncodeWarning("w") + ImageWire::EncodeWarning("w") + ImageMessage(1, 1), 0,
       "more than one warning before an image"},
      {"WarningOverTheCap", "VIMG" + U32(1) + U32(2) + U32(5000) + std::string(5000, 'w'), 0,
       "warning text too long"},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, c.bytes.size()}) {
      SCOPED_TRACE(std::string(c.name) + " in chunks of " + std::to_string(chunk));
      ImportHelper::Job job =
          ImageImportProcess::MakeBatchJob({"a", "b", "c"}, DecoderLimits());
      std::string problem;
      bool taken = true;
      for (std::size_t at = 0; taken && at < c.bytes.size(); at += chunk)
        taken = job.sink->Append(c.bytes.data() + at, std::min(chunk, c.bytes.size() - at),
                                 &problem);
      if (taken) taken = job.sink->Finish(&problem);
      EXPECT_EQ(taken, std::string(c.problem).empty());
      EXPECT_EQ(problem, c.problem);
      EXPECT_EQ(job.sink->Answered(), c.answered);
    }
  }
}

// The image after a warning keeps its own pixels, and its import logs the warning.
TEST_F(ImageBatchTest, AWarnedImageKeepsItsPixelsAndLogsTheWarning) {
  const std::string bytes = ImageWire::EncodeWarning("Image \"a\" is incomplete") +
                            ImageMessage(2, 1) + ImageMessage(1, 1);
  ImportHelper::Job job = ImageImportProcess::MakeBatchJob({"a", "b"}, DecoderLimits());
  std::string problem;
  ASSERT_TRUE(job.sink->Append(bytes.data(), bytes.size(), &problem)) << problem;
  ASSERT_TRUE(job.sink->Finish(&problem)) << problem;
  std::vector<ImportHelper::Job> parts;
  ASSERT_TRUE(job.sink->TakeParts("", &parts));
  ASSERT_EQ(parts.size(), 2u);
  std::vector<std::pair<std::string, Priority>> lines;
  Debug::Log.AttachListener("ImageBatchTest", [&lines](std::string text, Priority priority) {
    lines.emplace_back(std::move(text), priority);
  });
  std::unique_ptr<Texture> warned = ImageImportProcess::Result("T", "a", parts[0]);
  const std::size_t warnings = lines.size();
  std::unique_ptr<Texture> plain = ImageImportProcess::Result("T", "b", parts[1]);
  Debug::Log.DetachListener("ImageBatchTest");
  ASSERT_EQ(warned->GetWidth(), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(warned->GetPixels()),
                        warned->GetPixelsSize()),
            std::string(8, '\x40'));
  EXPECT_EQ(plain->GetWidth(), 1u);
  ASSERT_EQ(warnings, 1u);
  EXPECT_EQ(lines[0], std::make_pair(std::string("Image \"a\" is incomplete"), Priority::Warning));
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
