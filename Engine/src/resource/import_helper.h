#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "callback_set.h"

// Runs the import helper, the small program "vorla_mesh_import" (or a sibling program named in
// the request) beside the running executable,
// in contained child processes: one per request, several side by side, each answering on its
// standard output. Whatever the helper's library does to a file (crash, loop, eat memory) ends
// that child and becomes a failure text; the editor goes on.
//
// The boundary:
// - the helper is found beside the executable (/proc/self/exe), never through PATH or the
//   working directory; when the executable's folder cannot be read, nothing is started;
// - it is started with posix_spawn (no shell) in a process group of its own and gets only
//   descriptors 0 (/dev/null), 1 (the answer pipe) and 2 (this process's standard error),
//   default signal handling, and a small fixed environment (HelperEnvironment): no loader or
//   preload variables;
// - it applies its memory, processor and core-file limits to itself before it reads anything,
//   and refuses to work when one cannot be set; it ends when this process does;
// - the caller kills its whole process group at its wall-clock limit, and once it has ended
//   (whatever it started goes with it, so nothing it left holding the answer pipe can delay the
//   answer); every failure to wait for it is a failure;
// - nothing here waits for it blocking: a helper that has not been reaped a second after it was
//   killed (stuck in the kernel) is left to the system, and its job fails.
//
// The helper's command line is
//   vorla_mesh_import <kind> <memory bytes> <cpu seconds> -- <arguments...>
// and its standard output one status byte, then:
//   'A' (kAnswer):  the kind's answer, to be read by the job's AnswerSink; exit status 0;
//   'F' (kFailure): a text of at most kMaxFailureLength bytes saying why the helper could not
//                   work (a limit that cannot be set, an unknown kind); exit status 3.
// What the file's library says about the file is part of the kind's answer, not a failure.
namespace ImportHelper {

inline constexpr char kHelperName[] = "vorla_mesh_import";
inline constexpr char kAnswer = 'A';
inline constexpr char kFailure = 'F';
inline constexpr std::size_t kMaxFailureLength = 4096;
inline constexpr int kFailureExitStatus = 3;

struct Limits {
  double wall_seconds = 30;                  // the caller kills the helper after this long
  std::uint32_t cpu_seconds = 30;            // RLIMIT_CPU of the helper
  std::uint64_t memory_bytes = 4ull << 30;   // RLIMIT_AS of the helper (resident cap under ASan)
};

// What one helper run is asked: the helper's request kind ("mesh", ...) and its arguments (for an
// import, the file's path), under the limits.
struct Request {
  std::string program = kHelperName;  // the helper's file name beside the executable
  std::string kind;
  std::vector<std::string> arguments;
  Limits limits;
};

struct Job;

// Takes a helper's answer as it arrives, so that the answer is held once, in the form its user
// keeps, and not as raw bytes beside a decoded copy.
//
// A sink may take the answers of several files (a batch: one helper reads them one after
// another). It then tells Run how many it has taken whole (Answered), which file the helper is
// on (Reading), hands back the files a failed helper did not reach so that Run retries them
// (Ended), and after the Run gives one finished job per file (TakeParts).
class AnswerSink {
 public:
  virtual ~AnswerSink() = default;
  // The next bytes of the answer; false with `problem` set refuses the answer (the helper is
  // killed and the job fails with "the helper's answer is malformed (problem)").
  virtual bool Append(const char* data, std::size_t size, std::string* problem) = 0;
  // The helper ended well and the answer is complete; false with `problem` when the bytes are
  // not one whole answer.
  virtual bool Finish(std::string* problem) = 0;

  // How many files' answers have been taken whole so far; each one restarts the helper's
  // wall-clock limit for the next file.
  virtual std::size_t Answered() const { return 0; }
  // The file being read, for progress reports (`label` when the sink takes one file).
  virtual std::string Reading(const std::string& label) const { return label; }
  // Called once when the job's helper has ended, or was killed, with the job's failure (empty
  // when it went well; `over_time` when the helper ran out of its wall-clock or processor time):
  // the jobs to run after it in the same Run, under the same shared time.
  virtual std::vector<Job> Ended(const std::string& failure, bool over_time);
  // After the Run, given the job's failure: false for a sink of one file; otherwise true with
  // one finished job per file whose outcome this job holds (an answer, or `failure` when the
  // helper did not get past it).
  virtual bool TakeParts(const std::string& failure, std::vector<Job>* parts);
};

// Keeps the answer as bytes, refusing more than `cap`.
class BlobSink : public AnswerSink {
 public:
  explicit BlobSink(std::size_t cap) : cap_(cap) {}
  bool Append(const char* data, std::size_t size, std::string* problem) override;
  bool Finish(std::string*) override { return true; }
  std::string& bytes() { return bytes_; }

 private:
  std::size_t cap_;
  std::string bytes_;
};

// One helper run: the request, where its answer goes, and how it ended.
struct Job {
  Request request;
  std::unique_ptr<AnswerSink> sink;
  std::string label;  // what progress reports name: the file's path
  // Set by Run for the jobs a sink handed back (Ended): they may start until two limits after
  // the Run began, not one, so that files a stuck batch did not reach still get their turn.
  bool retry = false;
  // Set by Run: empty when the helper answered and the sink took the whole answer; otherwise
  // what went wrong, as a phrase ("the import took longer than 30 seconds").
  std::string failure;
  // Set by Run with `failure` when the helper ran out of its wall-clock or processor time.
  bool over_time = false;
};

// How a Run is going: told about every tenth of a second while helpers run, and once at its end
// with `done` set. Fired on the thread that called Run, from inside Run.
struct Progress {
  std::string label;          // the earliest started job still running (empty when done)
  std::size_t finished = 0;   // jobs ended so far
  std::size_t total = 0;
  double elapsed_seconds = 0;
  bool done = false;
};

CallbackSet<const Progress&>& ProgressCallbacks();

// Runs the jobs in helpers side by side, at most Parallelism() at once, and returns when every
// job has ended; each job's `failure` then says how it went. The jobs share one budget: a job
// whose turn comes later than its wall-clock limit after the Run began is not started and fails
// ("not started: ..."), so that a Run never waits much longer than two limits, and usually one,
// however many files loop. A helper's wall-clock limit restarts with every file it answers
// (AnswerSink::Answered), never beyond two limits after the Run began; the jobs a failed batch
// hands back are added to `jobs` and run in the same way. Waiting is a poll on the answer pipes
// (never a blocking wait for a process); ProgressCallbacks are fired meanwhile, so a GUI caller
// can keep its window painted.
void Run(std::vector<Job>& jobs);

// How long a killed helper may take to be reaped before it is left to the system.
inline constexpr double kReapSeconds = 1.0;

// How many helpers run at once: the processor count, at least 2, at most 4.
std::size_t Parallelism();
// For tests: the most helpers that were alive at one moment during the last Run.
std::size_t PeakAliveOfLastRun();

// The helper's path beside the running executable; empty, with `problem` set, when the
// executable's own path cannot be read.
std::string HelperPath(std::string* problem);
// The same for the helper program `program`, from the link that names the executable (tests
// name one that does not exist).
std::string HelperPathFrom(const char* executable_link, const std::string& program,
                           std::string* problem);

// The environment a helper gets, picked from `environment` (a null-terminated "NAME=value"
// list): PATH, HOME, TMPDIR, TZ, LANG, LANGUAGE, LC_* and the XDG base folders; in sanitized
// builds the sanitizers' option variables as well. Nothing else: no LD_PRELOAD, LD_LIBRARY_PATH or the like.
std::vector<std::string> HelperEnvironment(char* const* environment);

// "1 second", "2.5 seconds": how limits are named in failure texts.
std::string Seconds(double seconds);

}  // namespace ImportHelper
