#include "resource/import_helper.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "import_limits.h"
#include "resource/mesh_import_process.h"
#include "resource/mesh_wire_reader.h"

namespace {

ImportHelper::Job DescribeJob() {
  ImportHelper::Job job;
  job.request.kind = "describe";
  job.request.limits = MeshImportProcess::GetLimits();
  job.sink = std::make_unique<ImportHelper::BlobSink>(1 << 20);
  job.label = "describe";
  return job;
}

// Runs one job and returns it finished.
ImportHelper::Job RunOne(ImportHelper::Job job) {
  std::vector<ImportHelper::Job> jobs;
  jobs.push_back(std::move(job));
  ImportHelper::Run(jobs);
  return std::move(jobs.front());
}

// The helper's "describe" answer split into its "fd" and "env" entries.
struct Description {
  std::set<int> fds;
  std::set<std::string> environment;
};

Description Describe() {
  ImportHelper::Job job = RunOne(DescribeJob());
  EXPECT_EQ(job.failure, "");
  Description description;
  std::istringstream lines(static_cast<ImportHelper::BlobSink&>(*job.sink).bytes());
  std::string word;
  std::string value;
  while (lines >> word >> value) {
    if (word == "fd") description.fds.insert(std::atoi(value.c_str()));
    if (word == "env") description.environment.insert(value);
  }
  return description;
}

class ImportHelperTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    previous_ = MeshImportProcess::GetLimits();
  }
  void TearDown() override { MeshImportProcess::SetLimits(previous_); }

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = folder_.path().toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Files on which the stand-in helper works for ever (stuck_import.h); the tests that import
  // them put it in place (ScopedStuckImports).
  std::vector<std::string> LoopingFiles(std::size_t count) const {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i)
      paths.push_back(Write("loop" + std::to_string(i) + ".obj", kStuckMeshText));
    return paths;
  }

  void ShortLimits(double wall_seconds) {
    MeshImportProcess::Limits limits = previous_;
    limits.wall_seconds = wall_seconds;
    limits.cpu_seconds = 30;  // the wall clock ends the loops
    MeshImportProcess::SetLimits(limits);
  }

  QTemporaryDir folder_;
  MeshImportProcess::Limits previous_;
  const ScopedStuckImports stuck_;
};

// Whatever this process holds open or has in its environment, the helper gets descriptors 0 to
// 2 and the few variables it needs.
TEST_F(ImportHelperTest, HelperGetsOnlyStandardDescriptorsAndAFixedEnvironment) {
  const int inherited = ::open("/dev/null", O_RDONLY);  // not close-on-exec
  ASSERT_GE(inherited, 3);
  ::setenv("LD_PRELOAD", "/nonexistent/libvorla_preload.so", 1);
  ::setenv("LD_LIBRARY_PATH", "/nonexistent", 1);
  ::setenv("VORLA_UNRELATED", "1", 1);
  ::setenv("LC_ALL", "C", 1);
  const Description description = Describe();
  ::unsetenv("LD_PRELOAD");
  ::unsetenv("LD_LIBRARY_PATH");
  ::unsetenv("VORLA_UNRELATED");
  ::unsetenv("LC_ALL");
  ::close(inherited);

  EXPECT_EQ(description.fds, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(description.environment.count("LD_PRELOAD"), 0u);
  EXPECT_EQ(description.environment.count("LD_LIBRARY_PATH"), 0u);
  EXPECT_EQ(description.environment.count("VORLA_UNRELATED"), 0u);
  EXPECT_EQ(description.environment.count("LC_ALL"), 1u);
  for (const std::string& name : description.environment) {
    SCOPED_TRACE(name);
    EXPECT_EQ(name.rfind("LD_", 0), std::string::npos);
  }
}

TEST_F(ImportHelperTest, EnvironmentKeepsOnlyTheNamedVariables) {
  const char* given[] = {"PATH=/usr/bin",     "HOME=/root",       "LD_PRELOAD=/x.so",
                         "LD_AUDIT=/y.so",    "LANG=C.UTF-8",     "LC_NUMERIC=de_DE",
                         "TMPDIR=/tmp",       "QT_PLUGIN_PATH=/p", "=nameless",
                         "GCONV_PATH=/g",     "MALLOC_CHECK_=3",   "XDG_CACHE_HOME=/c",
                         "DISPLAY=:1",        nullptr};
  const std::vector<std::string> kept =
      ImportHelper::HelperEnvironment(const_cast<char* const*>(given));
  EXPECT_EQ(kept, (std::vector<std::string>{"PATH=/usr/bin", "HOME=/root", "LANG=C.UTF-8",
                                            "LC_NUMERIC=de_DE", "TMPDIR=/tmp",
                                            "XDG_CACHE_HOME=/c"}));
}

// A child that was reaped elsewhere (here: SIGCHLD ignored, so the system reaps it) gives a
// wait error, which must not read as a clean exit.
TEST_F(ImportHelperTest, AFailedWaitIsAFailure) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous = {};
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &previous), 0);
  const ImportHelper::Job job = RunOne(DescribeJob());
  ::sigaction(SIGCHLD, &previous, nullptr);
  EXPECT_EQ(job.failure, "cannot wait for the import helper: No child processes");
}

// A limit the helper cannot set fails the import with the reason: here its hard processor
// limit is lower than asked, and it may not raise it.
TEST_F(ImportHelperTest, ALimitThatCannotBeSetFailsTheImport) {
  const std::string mesh = Write("triangle.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Root may raise a hard limit; without the capability, the helper may not.
    if (::geteuid() == 0 && ::prctl(PR_CAPBSET_DROP, CAP_SYS_RESOURCE, 0, 0, 0) != 0) _exit(10);
    struct rlimit cpu = {50, 50};
    if (::setrlimit(RLIMIT_CPU, &cpu) != 0) _exit(11);
    MeshImportProcess::Limits limits = MeshImportProcess::GetLimits();
    limits.cpu_seconds = 100;
    MeshImportProcess::SetLimits(limits);
    ImportHelper::Job job = RunOne(MeshImportProcess::MakeJob(mesh));
    _exit(job.failure == "the import helper could not work: cannot set the processor time "
                         "limit: Operation not permitted"
              ? 0
              : 12);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ImportHelperTest, HelperIsFoundBesideTheExecutableOrNotAtAll) {
  std::string problem;
  const std::string path = ImportHelper::HelperPath(&problem);
  EXPECT_EQ(problem, "");
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  EXPECT_EQ(path.substr(path.find_last_of('/') + 1), ImportHelper::kHelperName);
  EXPECT_EQ(::access(path.c_str(), X_OK), 0);

  const std::string missing = folder_.path().toStdString() + "/no-such-link";
  EXPECT_EQ(ImportHelper::HelperPathFrom(missing.c_str(), ImportHelper::kHelperName, &problem),
            "");
  EXPECT_EQ(problem,
            "cannot find the import helper: the editor's own path is unknown (No such file or "
            "directory)");
}

// An answer that is not one of the kind's answers is refused with what is wrong with it.
TEST_F(ImportHelperTest, AMalformedAnswerIsAFailure) {
  ImportHelper::Job job = DescribeJob();
  job.sink = std::make_unique<MeshWireReader>();
  EXPECT_EQ(RunOne(std::move(job)).failure,
            "the helper's answer is malformed (no result header)");
}

// Three files that loop the mesh library end together after one limit, not one after another:
// the helpers run side by side.
TEST_F(ImportHelperTest, LoopingFilesRunSideBySide) {
  ASSERT_GE(ImportHelper::Parallelism(), 2u);
  ShortLimits(1);
  const std::size_t count = std::min<std::size_t>(3, ImportHelper::Parallelism());
  std::vector<ImportHelper::Job> jobs;
  for (const std::string& path : LoopingFiles(count)) jobs.push_back(MeshImportProcess::MakeJob(path));
  ImportHelper::Run(jobs);
  EXPECT_EQ(ImportHelper::PeakAliveOfLastRun(), count);
  for (const ImportHelper::Job& job : jobs) {
    SCOPED_TRACE(job.label);
    EXPECT_EQ(job.failure, "the import took longer than 1 second");
  }
}

// The jobs of a run share one budget: once a limit has passed since the run began, no further
// helper starts, so a run of many looping files waits about one limit, not one per file.
TEST_F(ImportHelperTest, JobsShareOneBudget) {
  ShortLimits(1);
  const std::size_t parallel = ImportHelper::Parallelism();
  std::vector<ImportHelper::Job> jobs;
  for (const std::string& path : LoopingFiles(parallel + 2))
    jobs.push_back(MeshImportProcess::MakeJob(path));
  ImportHelper::Run(jobs);
  EXPECT_EQ(ImportHelper::PeakAliveOfLastRun(), parallel);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(jobs[i].label);
    EXPECT_EQ(jobs[i].failure,
              i < parallel ? "the import took longer than 1 second"
                           : "not started: the imports before it used up their shared time of "
                             "1 second");
  }
}

class ProgressRecorder {
 public:
  void OnProgress(const ImportHelper::Progress& progress) {
    reports_.push_back(progress);
    if (pause_.count() > 0) std::this_thread::sleep_for(pause_);
  }
  std::vector<ImportHelper::Progress> reports_;
  // How long each report keeps the caller, as a window's repaint does.
  std::chrono::milliseconds pause_{0};
};

// While helpers run, progress names the file being read, and the end is told once. The good
// file has the normal limits; the looping one a limit that the good one's import stays far
// below at any load, so that it is still read, and named, once the good one has ended.
TEST_F(ImportHelperTest, ProgressNamesTheFileBeingRead) {
  const std::string good = Write("triangle.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const std::string looping = LoopingFiles(1).front();
  const double limit = HangLimitSeconds([&good] { MeshImportProcess::Import(good); });
  std::vector<ImportHelper::Job> jobs;
  jobs.push_back(MeshImportProcess::MakeJob(good));
  jobs.back().request.program = ImportHelper::kHelperName;  // the real helper, started once
  ShortLimits(limit);
  jobs.push_back(MeshImportProcess::MakeJob(looping));
  ProgressRecorder recorder;
  {
    ScopedConnection connection =
        ImportHelper::ProgressCallbacks().Connect(&recorder, &ProgressRecorder::OnProgress);
    ImportHelper::Run(jobs);
  }
  EXPECT_EQ(jobs[0].failure, "");
  EXPECT_EQ(MeshImportProcess::Result(good, jobs[0]).triangles.size(), 3u);
  ASSERT_GE(recorder.reports_.size(), 2u);
  const ImportHelper::Progress& last = recorder.reports_.back();
  EXPECT_TRUE(last.done);
  EXPECT_EQ(last.finished, 2u);
  EXPECT_EQ(last.total, 2u);
  bool named = false;
  for (std::size_t i = 0; i + 1 < recorder.reports_.size(); ++i) {
    EXPECT_FALSE(recorder.reports_[i].done);
    named = named || recorder.reports_[i].label == looping;
  }
  EXPECT_TRUE(named);
}

// A caller slower to take a report than the time between reports (a window repainting on a busy
// machine) gets one at every turn of the wait, the last turn too; every report but the end names
// the file being read, never none.
TEST_F(ImportHelperTest, EveryReportBeforeTheEndNamesTheFileBeingRead) {
  const std::string looping = LoopingFiles(1).front();
  ShortLimits(1);
  std::vector<ImportHelper::Job> jobs;
  jobs.push_back(MeshImportProcess::MakeJob(looping));
  ProgressRecorder recorder;
  recorder.pause_ = std::chrono::milliseconds(150);
  {
    ScopedConnection connection =
        ImportHelper::ProgressCallbacks().Connect(&recorder, &ProgressRecorder::OnProgress);
    ImportHelper::Run(jobs);
  }
  EXPECT_EQ(jobs[0].failure, "the import took longer than 1 second");
  ASSERT_GE(recorder.reports_.size(), 2u);
  EXPECT_TRUE(recorder.reports_.back().done);
  for (std::size_t i = 0; i + 1 < recorder.reports_.size(); ++i) {
    SCOPED_TRACE("report " + std::to_string(i));
    EXPECT_FALSE(recorder.reports_[i].done);
    EXPECT_EQ(recorder.reports_[i].label, looping);
  }
}

}  // namespace
