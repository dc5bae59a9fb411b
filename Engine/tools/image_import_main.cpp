// The image import helper: decodes image files with the image decoder (ImageDecoder) and
// writes each result to its standard output in the ImageWire format, then ends. The editor starts
// it for a user's image file (Importers::ImportTexture), or for a batch of a scene load's image
// files, so that a decoder fault on a malformed file ends this process and not the editor.
//
//   vorla_image_import image <memory bytes> <cpu seconds> -- <largest side> <largest pixel count>
//                      <path>
//   vorla_image_import images <memory bytes> <cpu seconds> -- <largest side> <largest pixel count>
//                      <path> <path>...
//
// It speaks the import helper's protocol (ImportHelper): the status byte kAnswer and one
// ImageWire message per file (an image, with a warning first when its data ends early, or the
// decoder's failure text), in the order asked; or,
// when a limit cannot be set or the request is not one it knows, kFailure and the text, exit
// status 3. The limits are applied before the file is touched; in a batch, each file has the
// whole processor-time limit of its own. Exit status 0 whenever an answer was written; 2 for a
// wrong command line or a failed write.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "helper_main.h"
#include "resource/image_decoder.h"
#include "resource/image_wire.h"
#include "resource/import_helper.h"
#include "safe_file.h"

namespace {

using HelperMain::Refuse;
using HelperMain::WriteAll;

// The decoders' own warnings (libpng's and libjpeg's texts come this way) say more about a
// damaged file than the reader's error string: the last one is added to a failure's reason.
std::string last_warning;

void KeepWarning(QtMsgType, const QMessageLogContext&, const QString& message) {
  last_warning = message.toStdString();
}

// Decodes the file at `path` and writes its message; false when the write fails.
bool Answer(const std::string& path, const ImageDecoder::Limits& limits) {
  const auto failure = [&path](const std::string& reason) {
    return ImageWire::EncodeError("Failed to import image \"" + path + "\": " + reason);
  };
  last_warning.clear();
  std::string message;
  ImageDecoder::Image image;
  try {
    const std::string bytes = SafeFile::Read(path, SafeFile::Kind::Image);
    std::string reason;
    if (ImageDecoder::Decode(bytes, limits, &image, &reason)) {
      // A picture decoded from incomplete data goes with its warning, in the same message.
      if (!image.incomplete.empty())
        message = ImageWire::EncodeWarning(ImageDecoder::IncompleteMessage(path, image.incomplete));
      message += ImageWire::EncodeImageHeader(image);
    } else {
      if (!last_warning.empty() && reason.rfind("damaged", 0) == 0)
        reason += ": " + last_warning;
      message = failure(reason);
    }
  } catch (const SafeFile::Error& e) {
    message = failure(e.reason());
  } catch (const std::bad_alloc&) {
    message = failure("the import ran out of memory");
  } catch (const std::exception& e) {
    message = failure(e.what());
  }
  bool written = WriteAll(1, message);
  if (written && !image.pixels.isNull())
    written = WriteAll(1, reinterpret_cast<const char*>(image.Rgba()), image.RgbaSize());
  return written;
}

// The tests' batch kind: a file holding one of these words makes the helper misbehave there as
// a hostile file could make a decoder, or its library; any other file is decoded as in
// "images". A file so named is then answered as any other file (it is no image).
//   crash, hang, garble: the helper aborts, waits for ever, or writes a broken answer and ends;
//   warnings: it writes 100,000 warnings one after another, for no image, and ends;
//   linger <path>: it starts a process of its own that keeps the answer pipe open for a minute,
//                  with its pid written to <path>;
//   traced <path>: it starts a process out of its group that traces it (so that, once killed,
//                  the helper cannot be reaped by the editor) until it is killed itself, or for
//                  two minutes, with its pid written to <path>, and waits for ever;
//   poison: the helper aborts on the next file, as a fault a file leaves behind may make it.
constexpr char kMisbehaving[] = "images-misbehaving";

bool poisoned = false;

// Writes this process's pid to the file at `path`, for the test to find it.
void WritePid(const std::string& path) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) return;
  WriteAll(file, std::to_string(::getpid()));
  ::close(file);
}

void Misbehave(const std::string& path) {
  if (poisoned) std::abort();
  std::string word;
  std::string argument;
  try {
    const std::string text = SafeFile::Read(path, SafeFile::Kind::Image).substr(0, 4096);
    const std::string line = text.substr(0, text.find('\n'));
    word = line.substr(0, line.find(' '));
    if (line.find(' ') != std::string::npos) argument = line.substr(line.find(' ') + 1);
  } catch (const std::exception&) {
    return;
  }
  if (word == "crash") std::abort();
  if (word == "poison") poisoned = true;
  if (word == "hang") {
    for (;;) ::pause();
  }
  if (word == "garble") {
    WriteAll(1, std::string("VIMG\x01\0\0\0\x09\0\0\0", 12));
    ::_exit(0);
  }
  if (word == "warnings") {
    std::string chain;
    for (int i = 0; i < 100000; ++i) chain += ImageWire::EncodeWarning("w");
    WriteAll(1, chain);
    ::_exit(0);
  }
  if (word == "linger") {
    if (::fork() == 0) {
      WritePid(argument);
      ::sleep(60);
      ::_exit(0);
    }
  }
  if (word == "traced") {
    int ready[2];
    if (::pipe(ready) != 0) return;
    // Allowed to trace this process where the system restricts tracing to ancestors.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const pid_t helper = ::getpid();
    if (::fork() == 0) {
      // Holding nothing of the editor's: not the answer pipe, nor its standard error.
      for (int fd : {0, 1, 2}) ::close(fd);
      ::setpgid(0, 0);
      const char traced = ::ptrace(PTRACE_SEIZE, helper, nullptr, nullptr) == 0 ? 'y' : 'n';
      WritePid(argument);
      WriteAll(ready[1], &traced, 1);
      ::sleep(120);
      ::_exit(0);
    }
    char traced = 'n';
    while (::read(ready[0], &traced, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    ::close(ready[1]);
    // Not traced (the system forbids it): answered as a file that is no image.
    if (traced != 'y') return;
    for (;;) ::pause();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The limits come first; a batch's hard limit on processor time allows for all its files.
  if (!HelperMain::ApplyCommandLineLimits(argc, argv, argc > 7 ? argc - 7 : 1)) return 2;

  unsigned long long side = 0;
  unsigned long long pixels = 0;
  const std::string kind = argv[1];
  const bool batch = kind == "images" || kind == kMisbehaving;
  if ((kind != "image" && !batch) || (kind == "image" ? argc != 8 : argc < 8) ||
      !HelperMain::ParseNumber(argv[5], &side) || !HelperMain::ParseNumber(argv[6], &pixels) ||
      side > 0xFFFFFFFFull)
    Refuse("unknown request \"" + kind + "\" with " + std::to_string(argc - 5) + " arguments");
  ImageDecoder::Limits limits;
  limits.max_side = static_cast<std::uint32_t>(side);
  limits.max_pixels = pixels;

  qInstallMessageHandler(&KeepWarning);
  bool written = WriteAll(1, std::string(1, ImportHelper::kAnswer));
  // One message per file, in the order asked; each file's memory is given back before the next.
  for (int i = 7; written && i < argc; ++i) {
    // Every file of a batch has the whole processor-time limit of its own.
    if (batch) HelperMain::RenewProcessorTime();
    if (kind == kMisbehaving) Misbehave(argv[i]);
    written = Answer(argv[i], limits);
  }
  // _exit: no destructors or exit handlers of the libraries run after the result is out.
  ::_exit(written ? 0 : 2);
}
