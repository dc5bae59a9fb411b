/*
 * Tests SafeFile's reads, checks and opens inside a temporary folder that SetUp creates and
 * TearDown removes for each test. The helpers write small or sparse files and turn a thrown
 * FileIOException into its message, so each test can compare exact error text for every Kind.
 * OpenWatch counts inotify open events, which shows that a path that is not a regular file is
 * refused without any open, while a regular file is opened exactly once. The last test checks that
 * a SafeFile::File hands its descriptor over on move and closes it when its owner leaves scope.
 */
#include "safe_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "file_io_exception.h"

namespace {

class SafeFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "safe_file_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so pattern afterwards names the created
    // folder; the ASSERT stops SetUp if creation fails.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    // The temporary ofstream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // A sparse file of the given size: nothing is written, so even a huge one costs nothing.
  std::string Sparse(const std::string& name, std::size_t size) {
    const std::string path = Write(name, "");
    // truncate grows the empty file to size without writing data, e.g. Sparse("at_cap",
    // kMaxProfileSize) reports exactly that many bytes.
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    return path;
  }

  // Returns what() of the FileIOException that Read throws for path, or "no exception" when Read
  // succeeds; other exception types propagate.
  std::string Message(const std::string& path, SafeFile::Kind kind) {
    try {
      SafeFile::Read(path, kind);
    } catch (const FileIOException& e) {
      return e.what();
    }
    return "no exception";
  }

  std::filesystem::path dir_;
};

// Every Kind, so the tests below check each rule once per kind.
const SafeFile::Kind kKinds[] = {SafeFile::Kind::Scene, SafeFile::Kind::Shader,
                                 SafeFile::Kind::Image, SafeFile::Kind::Mesh,
                                 SafeFile::Kind::Profile};

TEST_F(SafeFileTest, ReadsRegularFilesWhole) {
  // The explicit length 43 keeps the embedded \0 byte and the text after it in the string instead
  // of ending it there.
  const std::string text("line 1\nline 2 with a \0 byte\nno end of line", 43);
  const std::string path = Write("text.txt", text);
  for (SafeFile::Kind kind : kKinds) EXPECT_EQ(SafeFile::Read(path, kind), text);
  EXPECT_EQ(SafeFile::Read(Write("empty", ""), SafeFile::Kind::Shader), "");
  // Exactly at the cap is accepted.
  const std::string at_cap = Sparse("at_cap", SafeFile::kMaxProfileSize);
  EXPECT_EQ(SafeFile::Read(at_cap, SafeFile::Kind::Profile).size(), SafeFile::kMaxProfileSize);
}

// Every kind refuses what is not a regular file at once: nothing waits for a writer to a FIFO
// and nothing reads an endless device.
TEST_F(SafeFileTest, RefusesWhatIsNotARegularFileAtOnce) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string missing = (dir_ / "missing").string();
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {fifo, "Not a regular file"},
      {dir_.string(), "Is a directory"},
      {"/dev/zero", "Not a regular file"},
      {"/dev/null", "Not a regular file"},
      {missing, "No such file or directory"},
  };
  for (SafeFile::Kind kind : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path + " as kind " + std::to_string(static_cast<int>(kind)));
      // Expected form is Cannot open file "path": reason, with the reason being the system's text,
      // e.g. "Is a directory" for dir_.
      EXPECT_EQ(Message(c.path, kind), "Cannot open file \"" + c.path + "\": " + c.reason);
      EXPECT_THROW(SafeFile::Check(c.path, kind), FileIOException);
    }
  }
}

// Counts the opens of one path that inotify reports.
class OpenWatch {
 public:
  // IN_NONBLOCK makes read return at once when no event is queued instead of waiting; the watch
  // reports only IN_OPEN.
  explicit OpenWatch(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::inotify_add_watch(fd_, path.c_str(), IN_OPEN), 0);
  }
  ~OpenWatch() { ::close(fd_); }
  // Drains the queue: reads until read returns 0 or -1 (the non-blocking empty case) and counts
  // every event whose mask has IN_OPEN.
  int Opens() {
    int opens = 0;
    // Aligned so that the inotify_event records reinterpreted from the buffer are correctly
    // aligned.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t count = ::read(fd_, buffer, sizeof buffer);
      if (count <= 0) return opens;
      for (ssize_t at = 0; at < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & IN_OPEN) != 0) ++opens;
        // Each record is the fixed header plus len bytes of name, so the next record starts after
        // both.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int fd_;
};

// What is not a regular file is refused from its name alone: an open can be an action of its
// own (a FIFO's writer goes on, a device starts), so it must not happen. A regular file is
// opened once.
TEST_F(SafeFileTest, OnlyARegularFileIsOpenedAtAll) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = (dir_ / "folder").string();
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  for (const std::string& path : {fifo, folder}) {
    SCOPED_TRACE(path);
    OpenWatch watch(path);
    EXPECT_THROW(SafeFile::Check(path, SafeFile::Kind::Mesh), FileIOException);
    // Check must refuse these from the path alone, so the watch sees no open at all.
    EXPECT_EQ(watch.Opens(), 0);
  }
  const std::string file = Write("file", "abc");
  OpenWatch watch(file);
  SafeFile::Check(file, SafeFile::Kind::Mesh);
  EXPECT_EQ(watch.Opens(), 1);
}

TEST_F(SafeFileTest, RefusesFilesOverTheKindsCap) {
  struct Case {
    SafeFile::Kind kind;
    std::size_t cap;
  };
  const Case cases[] = {
      {SafeFile::Kind::Scene, 128u << 20}, {SafeFile::Kind::Shader, 4u << 20},
      {SafeFile::Kind::Image, 256u << 20}, {SafeFile::Kind::Mesh, 512u << 20},
      {SafeFile::Kind::Profile, 1u << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    EXPECT_EQ(SafeFile::MaxSize(c.kind), c.cap);
    const std::string path = Sparse("over_" + std::to_string(c.cap), c.cap + 1);
    EXPECT_EQ(Message(path, c.kind),
              "File \"" + path + "\" is larger than " + std::to_string(c.cap) + " bytes");
    EXPECT_THROW(SafeFile::Check(path, c.kind), FileIOException);
  }
}

TEST_F(SafeFileTest, UnopenableFileNamesTheSystemReason) {
  // A path through a regular file fails for every user, root included.
  const std::string path = Write("plain", "bytes") + "/inside";
  EXPECT_EQ(Message(path, SafeFile::Kind::Scene),
            "Cannot open file \"" + path + "\": Not a directory");
}

TEST_F(SafeFileTest, OpenedFileBlocksNormallyAndClosesWithItsOwner) {
  const std::string path = Write("file", "abc");
  int fd = -1;
  {
    SafeFile::File file = SafeFile::Open(path, SafeFile::Kind::Mesh);
    fd = file.fd();
    EXPECT_EQ(file.size(), 3u);
    // After the move, file holds -1, so only moved owns and closes the descriptor.
    SafeFile::File moved = std::move(file);
    EXPECT_EQ(moved.fd(), fd);
    EXPECT_EQ(file.fd(), -1);
    char bytes[4] = {};
    // The read starts at offset 0 and returns all 3 bytes; the zeroed fourth byte keeps bytes
    // terminated.
    EXPECT_EQ(::read(moved.fd(), bytes, sizeof bytes), 3);
    EXPECT_EQ(std::string(bytes), "abc");
  }
  // F_GETFD returns -1 for a descriptor that is no longer open.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // closed
}

}  // namespace
