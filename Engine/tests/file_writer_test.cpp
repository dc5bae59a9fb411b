#include "file_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "file_io_exception.h"
#include "safe_file.h"
#include "in_child.h"

namespace {

// A file written in place (the fallback for a file with a second hard link) when the disk, a
// quota or the file-size limit stops the write: the old text is never lost.
class FileWriterTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "file_writer_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // A file holding `text` under two names, so that a save writes it in place.
  std::string Linked(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    Write(path, text);
    EXPECT_EQ(::link(path.c_str(), (path + ".other").c_str()), 0);
    return path;
  }

  // What WriteToFile threw, or "".
  static std::string Save(const std::string& path, const std::string& text) {
    try {
      WriteToFile(path, text);
    } catch (const FileIOException& error) {
      return error.what();
    }
    return "";
  }

  // Saves under a file-size limit of `limit` bytes: past it the kernel refuses to write (and to
  // reserve) with EFBIG, for root too. The signal that comes with it is ignored.
  static std::string SaveUnderLimit(const std::string& path, const std::string& text,
                                    rlim_t limit) {
    return InChild([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limited;
      if (::getrlimit(RLIMIT_FSIZE, &limited) != 0) return std::string("skip: no limit");
      limited.rlim_cur = limit;
      if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) return std::string("skip: no limit");
      return Save(path, text);
    });
  }

  static std::string WriteError(const std::string& path, int error) {
    return "Error occurred while writing to file \"" + path + "\": " + std::strerror(error);
  }

  // The error of a write stopped by a file-size limit of `limit` bytes, which it names.
  static std::string LimitError(const std::string& path, rlim_t limit) {
    return WriteError(path, EFBIG) + " (the file size limit of this process is " +
           std::to_string(limit) + " bytes)";
  }

  std::filesystem::path dir_;
};

TEST_F(FileWriterTest, InPlaceWritesReplaceTheWholeTextOfEveryName) {
  struct Case {
    const char* label;
    std::string old_text;
    std::string new_text;
  };
  const Case cases[] = {
      {"longer old text", std::string(5000, 'o'), "new"},
      {"shorter old text", "old\n", std::string(9000, 'n')},
      {"empty old file", "", "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = Linked(std::string("in_place_") + c.label, c.old_text);
    EXPECT_EQ(Save(path, c.new_text), "");
    EXPECT_EQ(Read(path), c.new_text + "\n");
    EXPECT_EQ(Read(path + ".other"), c.new_text + "\n");
  }
}

// The new text is longer than the old one and more than the disk (or the limit) takes: the
// reservation fails before a byte is overwritten.
TEST_F(FileWriterTest, AnInPlaceWriteThatCannotBeReservedLeavesTheOldText) {
  const std::string old_text = "Name: Old\nAnimation Length: 1\nAnimation FPS: 1\n";
  const std::string path = Linked("reserved.yaml", old_text);
  const std::string result = SaveUnderLimit(path, std::string(4000, 'n'), 1000);
  ASSERT_EQ(result.rfind("skip: ", 0), std::string::npos) << result;
  EXPECT_EQ(result, LimitError(path, 1000));
  EXPECT_EQ(Read(path), old_text);
  EXPECT_EQ(Read(path + ".other"), old_text);
}

// The file is long enough for the new text, so nothing needs reserving, but the write stops
// part way: the bytes it overwrote get their old values back.
TEST_F(FileWriterTest, AnInPlaceWriteCutShortPutsTheOldTextBack) {
  struct Case {
    const char* label;
    std::size_t old_size;
    std::size_t new_size;
    rlim_t limit;
  };
  const Case cases[] = {
      {"stopped in the new text", 3000, 2000, 1000},
      {"stopped at the newline", 3000, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string old_text;
    for (std::size_t i = 0; i < c.old_size; ++i) old_text += static_cast<char>('a' + i % 26);
    const std::string path = Linked(std::string("cut_") + c.label, old_text);
    EXPECT_EQ(SaveUnderLimit(path, std::string(c.new_size, 'n'), c.limit),
              LimitError(path, c.limit));
    EXPECT_EQ(Read(path), old_text);
    EXPECT_EQ(Read(path + ".other"), old_text);
  }
}

// A real full disk: a small file system of its own, mounted in a mount namespace of the child's
// own (root only), filled up but for a little.
TEST_F(FileWriterTest, AnInPlaceWriteOntoAFullDiskLeavesTheOldText) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a file system";
  const std::string mount_point = (dir_ / "small_disk").string();
  ASSERT_EQ(::mkdir(mount_point.c_str(), 0700), 0);
  const std::string path = mount_point + "/scene.yaml";
  const std::string old_text = "Name: Old\nAnimation Length: 1\nAnimation FPS: 1\n";
  const std::string result = InChild([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0) return "skip: no mount namespace";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return "skip: mounts not private";
    if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=256k") != 0)
      return "skip: no tmpfs";
    Write(path, old_text);
    if (::link(path.c_str(), (path + ".other").c_str()) != 0) return "no link";
    // Fill the disk: what is left afterwards is less than the new text needs.
    {
      std::ofstream filler(mount_point + "/filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), block.size())) {
      }
    }
    std::string saved = Save(path, std::string(64 * 1024, 'n'));
    // The file system goes with the child: what the file holds is reported with the result.
    return saved + "\n" + Read(path) + "\n" + Read(path + ".other");
  });
  if (result.rfind("skip: ", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, WriteError(path, ENOSPC) + "\n" + old_text + "\n" + old_text);
}

// The binary form of an access ACL (as the kernel keeps it in "system.posix_acl_access"): the
// owner, one more user with read and write, the group, the mask and the others.
std::string AccessAcl(std::uint32_t user) {
  std::string acl;
  const auto add = [&acl](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  add(2, 4);  // version
  const struct {
    std::uint32_t tag, permissions, id;
  } entries[] = {{0x01, 6, UINT32_MAX}, {0x02, 6, user}, {0x04, 4, UINT32_MAX},
                 {0x10, 6, UINT32_MAX}, {0x20, 4, UINT32_MAX}};
  for (const auto& entry : entries) {
    add(entry.tag, 2);
    add(entry.permissions, 2);
    add(entry.id, 4);
  }
  return acl;
}

std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? std::string("missing: ") + std::strerror(errno)
                  : std::string(value, static_cast<std::size_t>(size));
}

// A save replaces the file with a new one, which gets the old one's extended attributes: a
// user's own attribute and an ACL entry that gives a colleague write access. The new file gets
// nothing of its own beside them (a default ACL of the folder).
TEST_F(FileWriterTest, ASaveKeepsTheExtendedAttributesAndAclsOfTheFile) {
  const std::string path = (dir_ / "attributes.yaml").string();
  Write(path, "old");
  if (::setxattr(path.c_str(), "user.origin", "scanner", 7, 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system: " << std::strerror(errno);
  }
  const std::string acl = AccessAcl(4321);
  if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "no POSIX ACLs on this file system: " << std::strerror(errno);
  }
  // Files made in the folder get the colleague by default; the old file was made before.
  const std::string default_acl = AccessAcl(9876);
  ASSERT_EQ(::setxattr(dir_.c_str(), "system.posix_acl_default", default_acl.data(),
                       default_acl.size(), 0),
            0);
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  ASSERT_EQ(Save(path, "new"), "");
  EXPECT_EQ(Read(path), "new\n");
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written in place
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(Attribute(path, "user.origin"), "scanner");
  EXPECT_EQ(Attribute(path, "system.posix_acl_access"), acl);
  char names[512];
  const ssize_t size = ::listxattr(path.c_str(), names, sizeof names);
  ASSERT_GE(size, 0);
  std::vector<std::string> listed;
  for (const char* name = names; name < names + size; name += std::strlen(name) + 1) {
    listed.emplace_back(name);
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"system.posix_acl_access", "user.origin"}));
}

// What the writer did in a program of its own, run with the stand-in for system calls
// (support/system_call_shim.cpp) preloaded.
struct ShimRun {
  int status = -1;     // the program's exit status; -1 when it did not end by itself
  std::string output;  // its log and a failure's text
};

// Runs WriteToFile(path, text) in that program, with the stand-in's `settings` ("NAME=value").
ShimRun SaveUnderShim(const std::filesystem::path& dir, const std::string& path,
                      const std::string& text, const std::vector<std::string>& settings) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    if (variable.rfind("LD_PRELOAD=", 0) == 0 || variable.rfind("ASAN_OPTIONS=", 0) == 0) continue;
    environment.push_back(variable);
  }
  // The stand-in comes before the sanitizer's runtime, which refuses to start behind another
  // library unless told not to check; the stand-in replaces nothing the runtime needs first.
  const char* sanitizer_options = std::getenv("ASAN_OPTIONS");
  environment.push_back(std::string("ASAN_OPTIONS=") +
                        (sanitizer_options != nullptr ? std::string(sanitizer_options) + ":" : "") +
                        "verify_asan_link_order=0");
  environment.push_back(std::string("LD_PRELOAD=") + VORLA_SYSTEM_CALL_SHIM);
  environment.insert(environment.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = VORLA_WRITE_TO_FILE_PROGRAM;
  std::string path_argument = path;
  std::string text_argument = text;
  char* argv[] = {program.data(), path_argument.data(), text_argument.data(), nullptr};

  const std::string output_path = (dir / "program_output").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  ShimRun run;
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.output = std::string("cannot start the program: ") + std::strerror(spawned);
    return run;
  }
  int status = 0;
  if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  std::ifstream in(output_path, std::ios::binary);
  std::stringstream output;
  output << in.rdbuf();
  run.output = output.str();
  return run;
}

std::string InPlaceWarning(const std::string& path, const std::string& reason) {
  return "\"" + path + "\" is written in place, which a crash during the write can leave partly " +
         "new: " + reason + "\n";
}

// An attribute of the old file that the system will not let this process give a new file (a
// security label without the right to relabel) keeps the file where it is: it is written in
// place, with its attributes, and the log says so once, naming the attribute and the reason.
TEST_F(FileWriterTest, AnAttributeANewFileCannotHoldSendsTheSaveInPlaceWithOneWarning) {
  const std::string path = (dir_ / "labelled.yaml").string();
  Write(path, "old");
  if (::setxattr(path.c_str(), "user.origin", "scanner", 7, 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system: " << std::strerror(errno);
  }
  ASSERT_EQ(::setxattr(path.c_str(), "user.label", "secret", 6, 0), 0);
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  const ShimRun run =
      SaveUnderShim(dir_, path, "new", {"VORLA_SHIM_REFUSE_ATTRIBUTE=user.label"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output,
            InPlaceWarning(path, "its extended attribute \"user.label\" cannot be given to a new "
                                 "file (Operation not permitted)"));
  EXPECT_EQ(Read(path), "new\n");
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // written in place
  EXPECT_EQ(Attribute(path, "user.origin"), "scanner");
  EXPECT_EQ(Attribute(path, "user.label"), "secret");
}

// The new file is given only what it does not already hold alike: an ACL that it got from its
// folder's default ACL, equal to the old file's, is not set again, so a process that may not set
// it still saves by rename. An attribute the new file lacks is set once.
TEST_F(FileWriterTest, AnAttributeTheNewFileAlreadyHoldsAlikeIsNotSetAgain) {
  const std::filesystem::path folder = dir_ / "shared";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string default_acl = AccessAcl(9876);
  if (::setxattr(folder.c_str(), "system.posix_acl_default", default_acl.data(),
                 default_acl.size(), 0) != 0) {
    GTEST_SKIP() << "no POSIX ACLs on this file system: " << std::strerror(errno);
  }
  // Made in the folder, so it got its access ACL from there, as the new file will.
  const std::string path = (folder / "scene.yaml").string();
  Write(path, "old");
  const std::string acl = Attribute(path, "system.posix_acl_access");
  ASSERT_EQ(acl, default_acl);
  if (::setxattr(path.c_str(), "user.origin", "scanner", 7, 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system: " << std::strerror(errno);
  }
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  const std::string calls = (dir_ / "calls").string();
  const ShimRun run = SaveUnderShim(
      dir_, path, "new",
      {"VORLA_SHIM_REFUSE_ATTRIBUTE=system.posix_acl_access", "VORLA_SHIM_CALLS=" + calls});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(Read(calls), "user.origin\n");
  EXPECT_EQ(Read(path), "new\n");
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written in place
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(Attribute(path, "system.posix_acl_access"), acl);
  EXPECT_EQ(Attribute(path, "user.origin"), "scanner");
}

// The owner, mode and attributes come from the file the writer looked at: a link to another file
// put in its place while the save runs (here as the new file is made) is not followed, and the
// other file gives nothing and is left as it was.
TEST_F(FileWriterTest, AFileSwappedForALinkDuringTheSaveGivesNothingOfTheLinkedFile) {
  const std::string path = (dir_ / "scene.yaml").string();
  Write(path, "old");
  if (::setxattr(path.c_str(), "user.origin", "mine", 4, 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system: " << std::strerror(errno);
  }
  const std::string other = (dir_ / "other.yaml").string();
  Write(other, "other");
  ASSERT_EQ(::setxattr(other.c_str(), "user.origin", "theirs", 6, 0), 0);
  ASSERT_EQ(::setxattr(other.c_str(), "user.secret", "s", 1, 0), 0);
  const std::string link = (dir_ / "link").string();
  ASSERT_EQ(::symlink(other.c_str(), link.c_str()), 0);

  const ShimRun run = SaveUnderShim(dir_, path, "new",
                                    {"VORLA_SHIM_SWAP_FROM=" + link, "VORLA_SHIM_SWAP_TO=" + path});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  struct stat after;
  ASSERT_EQ(::lstat(path.c_str(), &after), 0);
  EXPECT_TRUE(S_ISREG(after.st_mode));
  EXPECT_EQ(Read(path), "new\n");
  EXPECT_EQ(Attribute(path, "user.origin"), "mine");
  EXPECT_EQ(Attribute(path, "user.secret"), std::string("missing: ") + std::strerror(ENODATA));
  EXPECT_EQ(Read(other), "other");
  EXPECT_EQ(Attribute(other, "user.origin"), "theirs");
}

// The old text of a file written in place is held in memory: an old file larger than a scene file
// may be is refused before a byte of it changes.
TEST_F(FileWriterTest, AnInPlaceWriteOverALargerFileThanASceneIsRefused) {
  const std::string path = Linked("huge.yaml", "start");
  // Sparse: no disk space taken.
  const off_t size = static_cast<off_t>(SafeFile::kMaxSceneSize) + 1;
  ASSERT_EQ(::truncate(path.c_str(), size), 0);
  EXPECT_EQ(Save(path, "new"), "Error occurred while writing to file \"" + path +
                                   "\": the file is " + std::to_string(size) +
                                   " bytes, larger than the " +
                                   std::to_string(SafeFile::kMaxSceneSize) +
                                   " bytes that a save in place can keep to put back");
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, size);
  std::ifstream in(path, std::ios::binary);
  std::string start(5, ' ');
  in.read(&start[0], 5);
  EXPECT_EQ(start, "start");
}

}  // namespace
