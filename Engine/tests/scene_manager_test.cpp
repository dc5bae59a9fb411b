/*
 * Drives the fixture's SceneManager through NewScene, LoadScene and SaveScene, and the file writer
 * through WriteToFile, then checks the current scene, the log, the bytes and metadata left on
 * disk, and the process state. A failed load or save is expected to log exactly a headline at
 * Error priority, then a reason indented by four spaces at Info priority, and to leave the current
 * scene and any earlier file untouched. Each test clears log_ just before the call it checks, so
 * only that call's lines are counted. SceneObject::uid_counter_ is read before a load to show that
 * no object was built from a refused file. Tests that change the file-size limit, a signal handler
 * or the umask put them back; tests that must act as another user skip unless run as root and
 * switch users only in a child process.
 */
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "file_io_exception.h"
#include "file_writer.h"
#include "in_child.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/shader_program.h"
#include "resource/texture.h"
#include "scene/components/component.h"
#include "scene/components/transform.h"
#include "properties/vec3_property.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene_manager_fixture.h"

namespace {

// A component that records the current scene of a manager when it is destroyed, so a test can
// tell when, and after which installation, a scene went away.
class DestructionProbe : public Component {
 public:
  // Holds references, not copies: the bool and the Scene* belong to the test and must still exist
  // when the probe is destroyed, since the destructor writes through them.
  DestructionProbe(const SceneManager& manager, bool& destroyed, Scene*& current)
      : manager_(manager), destroyed_(destroyed), current_(current) {}
  // Runs when the owning scene is torn down, so the two outputs record both that it happened and
  // which scene the manager reported as current at that moment.
  ~DestructionProbe() override {
    destroyed_ = true;
    current_ = manager_.GetScene();
  }
  // The probe has no component type or category of its own; it only carries the destructor.
  ComponentType GetType() const override { return ComponentType::None; }
  ComponentType GetCategory() const override { return ComponentType::None; }
  // Returns nullptr, so the probe offers no copy of itself.
  Component* DuplicateComponent() const override { return nullptr; }

 private:
  // Not owned; GetScene is called on it from the destructor.
  const SceneManager& manager_;
  bool& destroyed_;
  Scene*& current_;
};

// Collects each asset's GetName in the order the vector holds them, so comparing two results
// checks the order as well as the names.
template <typename T>
std::vector<std::string> Names(const std::vector<T*>& assets) {
  std::vector<std::string> names;
  for (T* asset : assets) names.push_back(asset->GetName());
  return names;
}

// The three top-level keys that the failure cases below show to be needed; other documents start
// with it and add their own keys.
const char kMinimalDocument[] = "Name: Demo\nAnimation Length: 5\nAnimation FPS: 24\n";

class SceneManagerTest : public SceneManagerFixture {
 protected:
  // Used both as the owner and group given to files with chown and as the ids AsNobody switches
  // to, so a file owned by kNobody is writable by the child.
  static constexpr uid_t kNobody = 65534;
  static constexpr gid_t kNoGroup = 65534;

  // Runs `work` in a child process that has given up root for nobody:nogroup. Returns what
  // `work` threw (its text), or "" when it returned.
  static std::string AsNobody(const std::function<void()>& work) {
    // The switch happens inside the child, so the test process keeps root. Groups go first and the
    // user id last because once the user id is no longer root the process may not change its
    // groups any more.
    return InChild([&]() -> std::string {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)
        return "could not become nobody";
      // The error text is handed back as a string so the parent can compare it with the expected
      // reason.
      try {
        work();
      } catch (const std::exception& error) {
        return error.what();
      }
      // An empty string means that work returned without throwing.
      return "";
    });
  }

 public:
  // Registered through name_changed_.Add with a member pointer; each notification is appended in
  // the order it arrives.
  void OnNameChanged(std::string name) { names_seen_.push_back(name); }

 protected:
  // Expects the log to be exactly the failure headline and an indented reason.
  void ExpectFailureLines(const std::string& headline, const std::string& reason_prefix) {
    // An ASSERT here returns only from this helper, but it keeps the indexing below from reading
    // past the end when the count is wrong.
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[0], LogLine(headline, Priority::Error));
    EXPECT_EQ(log_[1].second, Priority::Info);
    // rfind with start 0 can only match at position 0, so this is a prefix test: "    Cannot open
    // file \"x\": No such file" passes for the prefix "Cannot open file \"".
    EXPECT_EQ(log_[1].first.rfind("    " + reason_prefix, 0), 0u) << log_[1].first;
    // The reason must hold more than its four-space indent.
    EXPECT_GT(log_[1].first.size(), 4u);
  }

  // Filled by OnNameChanged; the save tests compare it with the names they expect to be announced.
  std::vector<std::string> names_seen_;
};

TEST_F(SceneManagerTest, NewSceneIsInstalledBeforeThePreviousOneIsDestroyed) {
  // Before the first NewScene the manager holds no scene.
  EXPECT_EQ(manager_->GetScene(), nullptr);
  Scene* first = manager_->NewScene("First");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), "First");
  EXPECT_TRUE(first->GetSceneRoot()->GetChildren().empty());
  // A fresh scene already carries one built-in texture, so "no assets" would not be the right
  // expectation.
  EXPECT_EQ(Names(first->GetAssetManager().GetTextures()),
            std::vector<std::string>{"Checkers Texture"});

  bool destroyed = false;
  Scene* current_at_destruction = nullptr;
  // The probe lives in the first scene, so replacing that scene is what destroys it.
  first->CreateSceneObject("Probe")->AddComponent(
      new DestructionProbe(*manager_, destroyed, current_at_destruction));
  Scene* second = manager_->NewScene("Second");
  EXPECT_EQ(manager_->GetScene(), second);
  EXPECT_TRUE(destroyed);
  // The probe saw the second scene as current, which shows the manager installs the new scene
  // before it destroys the old one.
  EXPECT_EQ(current_at_destruction, second);
}

// Files that cannot be read as scenes: each fails with the two log lines and leaves the current
// scene as it was.
TEST_F(SceneManagerTest, UnreadableFilesFailAndKeepTheCurrentScene) {
  struct Case {
    const char* label;
    // With no file written, the path below points at a name that never exists in the scratch
    // folder.
    const char* file;      // null: no file is written
    const char* contents;
    // Lets one table hold reasons that begin with the quoted path, which differs per run.
    const char* reason;    // start of the logged reason; a leading '@' stands for the path
  };
  const Case cases[] = {
      {"missing file", nullptr, "", "Cannot open file \""},
      {"empty file", "empty.yaml", "", "@ is not a scene file: it is empty"},
      {"no name", "no_name.yaml", "Animation Length: 5\nAnimation FPS: 24\n",
       "@ is not a scene file: its top level has no \"Name\""},
      {"no frame rate", "no_fps.yaml", "Name: A\nAnimation Length: 5\n",
       "@ is not a scene file: its top level has no \"Animation FPS\""},
      {"length not a number", "bad_length.yaml",
       "Name: A\nAnimation Length: long\nAnimation FPS: 24\n",
       "\"Animation Length\" on line 2 is not a whole number"},
      {"not a map", "list.yaml", "- Name\n- Demo\n",
       "@ is not a scene file: its top level is not a map"},
      {"syntax error", "syntax.yaml", "Name: [Demo\n", "The scene file is not valid YAML (line 2, column 1): "},
  };
  // A named scene with an object gives each case something to check was not replaced or emptied.
  Scene* current = manager_->NewScene("Current");
  SceneObject* object = current->CreateSceneObject("Kept");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // "missing.yaml" is never written, so that case exercises the open failure.
    const std::string path = c.file == nullptr ? PathOf("missing.yaml") : WriteText(c.file, c.contents);
    log_.clear();
    EXPECT_EQ(manager_->LoadScene(path), nullptr);
    // For a path /d/empty.yaml and the reason "@ is not a scene file: it is empty", c.reason + 1
    // skips the '@', giving "\"/d/empty.yaml\" is not a scene file: it is empty".
    const std::string reason = c.reason[0] == '@' ? "\"" + path + "\"" + (c.reason + 1) : c.reason;
    ExpectFailureLines("Could not load scene \"" + path + "\"", reason);
    EXPECT_EQ(manager_->GetScene(), current);
    EXPECT_EQ(current->GetName(), "Current");
    // Looking the object up by its UID and getting the same pointer shows the scene kept its
    // contents, not only its name.
    EXPECT_EQ(current->FindSceneObject(object->GetUID()), object);
  }
}

// A FIFO without a writer, a directory and an endless device fail at once, like any unreadable
// file, and the current scene stays.
TEST_F(SceneManagerTest, PathsThatAreNoRegularFilesFailAtOnce) {
  const std::string fifo = PathOf("fifo.yaml");
  // Nothing ever opens this FIFO for writing; opening a FIFO for reading without a writer blocks
  // by default, so the test would hang if the load opened it plainly.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = PathOf("folder.yaml");
  // A directory named like a scene file, for the "Is a directory" reason.
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  struct Case {
    std::string path;
    const char* reason;
  };
  // /dev/zero never reaches end of file, so reading it whole would never finish; it must be
  // refused for not being a regular file.
  const Case cases[] = {
      {fifo, "Not a regular file"},
      {folder, "Is a directory"},
      {"/dev/zero", "Not a regular file"},
  };
  Scene* current = manager_->NewScene("Current");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    log_.clear();
    EXPECT_EQ(manager_->LoadScene(c.path), nullptr);
    ExpectFailureLines("Could not load scene \"" + c.path + "\"",
                       "Cannot open file \"" + c.path + "\": " + c.reason);
    EXPECT_EQ(manager_->GetScene(), current);
  }
}

TEST_F(SceneManagerTest, MinimalDocumentLoadsIntoASceneWithTheBuiltInAssets) {
  Scene* previous = manager_->NewScene("Previous");
  bool destroyed = false;
  Scene* current_at_destruction = nullptr;
  previous->CreateSceneObject("Probe")->AddComponent(
      new DestructionProbe(*manager_, destroyed, current_at_destruction));
  // The names are copied now because the load destroys the previous scene, and with it this asset
  // manager.
  AssetManager& reference = previous->GetAssetManager();
  const auto textures = Names(reference.GetTextures());
  const auto meshes = Names(reference.GetMeshes());
  const auto materials = Names(reference.GetMaterials());
  const auto programs = Names(reference.GetShaderPrograms());

  Scene* loaded = manager_->LoadScene(WriteText("minimal.yaml", kMinimalDocument));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(manager_->GetScene(), loaded);
  EXPECT_TRUE(destroyed);
  // The same ordering rule as for NewScene: the loaded scene is current before the previous one is
  // destroyed.
  EXPECT_EQ(current_at_destruction, loaded);
  EXPECT_EQ(loaded->GetName(), "Demo");
  EXPECT_EQ(loaded->GetAnimationLength(), 5);
  EXPECT_EQ(loaded->GetFPS(), 24);
  EXPECT_TRUE(loaded->GetSceneRoot()->GetChildren().empty());
  AssetManager& assets = loaded->GetAssetManager();
  // A loaded scene gets the same built-in assets, in the same order, as a scene made with
  // NewScene.
  EXPECT_EQ(Names(assets.GetTextures()), textures);
  EXPECT_EQ(Names(assets.GetMeshes()), meshes);
  EXPECT_EQ(Names(assets.GetMaterials()), materials);
  EXPECT_EQ(Names(assets.GetShaderPrograms()), programs);
}

TEST_F(SceneManagerTest, SavedFileEndsWithExactlyOneNewlineAndReadsBack) {
  Scene* scene = manager_->NewScene("Untitled Scene");
  scene->SetAnimationLength(3);
  scene->SetFPS(30);
  const std::string path = PathOf("saved.yaml");
  // The first argument is the name written to the file, and the scene takes it on as well, as
  // checked below.
  manager_->SaveScene("Saved", path, *scene);
  // A successful save writes nothing to the log.
  EXPECT_TRUE(log_.empty()) << log_.front().first;

  const std::string text = ReadText(path);
  // At least two characters, so that text[text.size() - 2] below is in range.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.back(), '\n');
  // The last character is a newline and the one before it is not, so the file ends with exactly
  // one newline.
  EXPECT_NE(text[text.size() - 2], '\n');
  // A prefix test: the three keys come first and in this order.
  EXPECT_EQ(text.rfind("Name: Saved\nAnimation Length: 3\nAnimation FPS: 30\n", 0), 0u) << text;
  EXPECT_EQ(scene->GetName(), "Saved");
  // Only the scene file is left in the folder: no temporary file.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"saved.yaml"});

  Scene* loaded = manager_->LoadScene(path);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetName(), "Saved");
  EXPECT_EQ(loaded->GetAnimationLength(), 3);
  EXPECT_EQ(loaded->GetFPS(), 30);
}

// Saving under the name the scene already has still announces it, once per save.
TEST_F(SceneManagerTest, SavingTwiceNotifiesTheNameTwice) {
  Scene* scene = manager_->NewScene("Same");
  // The test object must outlive the scene; the scene goes away when TearDown resets the manager,
  // before the fixture itself is destroyed.
  scene->name_changed_.Add(this, &SceneManagerTest::OnNameChanged);
  const std::string path = PathOf("twice.yaml");
  manager_->SaveScene("Same", path, *scene);
  manager_->SaveScene("Same", path, *scene);
  EXPECT_EQ(names_seen_, (std::vector<std::string>{"Same", "Same"}));
  EXPECT_TRUE(log_.empty());
}

TEST_F(SceneManagerTest, SavingOverAFileKeepsItsPermissions) {
  const std::string path = WriteText("kept_mode.yaml", "old\n");
  // A mode that differs from what a new file would get, so keeping it is visible.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  Scene* scene = manager_->NewScene("Mode");
  manager_->SaveScene("Mode", path, *scene);
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // Masking with 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the
  // file-type bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // The text did change, so the mode survived an actual save.
  EXPECT_NE(ReadText(path), "old\n");
}

// Failed saves: the reason names the target, the previous file (if any) keeps its bytes, the
// scene keeps its name and no temporary file is left behind.
TEST_F(SceneManagerTest, FailedSavesKeepThePreviousFileAndName) {
  struct Case {
    const char* label;
    std::string path;
    std::string reason;
    // The bytes of this path are read before the save and compared after it.
    std::string kept;  // path whose bytes must survive; empty: none
  };
  // A regular file used as a parent folder, to provoke ENOTDIR.
  WriteText("plain_file", "not a folder\n");
  QDir(folder_.path()).mkpath("folder_target/inside");
  const std::string old_bytes = "Name: Old\nAnimation Length: 1\nAnimation FPS: 1\n";
  // The old text here is longer than the 16-byte limit set for the "write cut short" case, so a
  // cut-short write would visibly damage it.
  WriteText("too_large.yaml", old_bytes);
  ASSERT_EQ(::mkfifo(PathOf("pipe.yaml").c_str(), 0644), 0);
  // A symbolic link to the FIFO shows that the target's kind is judged after following the link.
  ASSERT_EQ(::symlink(PathOf("pipe.yaml").c_str(), PathOf("pipe_link.yaml").c_str()), 0);
  const Case cases[] = {
      {"target is a FIFO", PathOf("pipe.yaml"),
       "Cannot open file \"" + PathOf("pipe.yaml") + "\": not a regular file", ""},
      {"target links to a FIFO", PathOf("pipe_link.yaml"),
       "Cannot open file \"" + PathOf("pipe_link.yaml") + "\": not a regular file", ""},
      {"missing folder", PathOf("missing/scene.yaml"), "Cannot open file \"" +
                                                           PathOf("missing/scene.yaml") +
                                                           "\": " + std::strerror(ENOENT),
       ""},
      {"parent is a file", PathOf("plain_file/scene.yaml"),
       "Cannot open file \"" + PathOf("plain_file/scene.yaml") + "\": " + std::strerror(ENOTDIR),
       PathOf("plain_file")},
      {"target is a folder", PathOf("folder_target"),
       "Error occurred while writing to file \"" + PathOf("folder_target") + "\": " +
           std::strerror(EISDIR),
       ""},
      {"write cut short", PathOf("too_large.yaml"),
       "Error occurred while writing to file \"" + PathOf("too_large.yaml") + "\": " +
           std::strerror(EFBIG) + " (the file size limit of this process is 16 bytes)",
       PathOf("too_large.yaml")},
  };
  Scene* scene = manager_->NewScene("Keep Me");
  scene->name_changed_.Add(this, &SceneManagerTest::OnNameChanged);
  // Taken after the setup files exist; every failed save must leave exactly this listing, so a
  // leftover temporary file fails the case.
  const std::vector<std::string> entries = FolderEntries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string kept_before = c.kept.empty() ? "" : ReadText(c.kept);
    log_.clear();
    // Only this case lowers the file-size limit; every other case saves plainly.
    if (std::string(c.label) == "write cut short") {
      // Root ignores permission bits, but not the file-size limit: writes past it fail with
      // EFBIG (the signal that would also be raised is ignored meanwhile).
      struct rlimit previous;
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
      struct rlimit limited = previous;
      // 16 bytes is shorter than any saved scene text, so the write is cut short, and the reason
      // quotes the limit.
      limited.rlim_cur = 16;
      // SIGXFSZ is ignored before the limit drops and restored only after the limit is back, so no
      // write in between can end the test process.
      auto* previous_handler = std::signal(SIGXFSZ, SIG_IGN);
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
      manager_->SaveScene("New Name", c.path, *scene);
      ::setrlimit(RLIMIT_FSIZE, &previous);
      std::signal(SIGXFSZ, previous_handler);
    } else {
      manager_->SaveScene("New Name", c.path, *scene);
    }
    // The log must again be exactly the headline and one reason.
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[0], LogLine("Could not save scene to \"" + c.path + "\"", Priority::Error));
    EXPECT_EQ(log_[1], LogLine("    " + c.reason, Priority::Info));
    if (!c.kept.empty()) {
      EXPECT_EQ(ReadText(c.kept), kept_before);
    }
    // A failed save leaves the scene's name as it was and sends no name notification.
    EXPECT_EQ(scene->GetName(), "Keep Me");
    EXPECT_TRUE(names_seen_.empty());
    EXPECT_EQ(FolderEntries(), entries);
  }
  // After every case, the file that the cut-short save aimed at still holds its original bytes.
  EXPECT_EQ(ReadText(PathOf("too_large.yaml")), old_bytes);
  EXPECT_TRUE(QDir(folder_.path() + "/folder_target/inside").exists());
  struct stat info;
  // lstat inspects the path itself rather than following it, so this shows the FIFO and the link
  // were neither replaced nor turned into regular files.
  ASSERT_EQ(::lstat(PathOf("pipe.yaml").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ASSERT_EQ(::lstat(PathOf("pipe_link.yaml").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// Files named like a save's temporary file belong to someone else: a user's backup, another
// editor's save in progress, one left by a killed save. A save leaves all of them alone.
TEST_F(SceneManagerTest, SavesLeaveFilesThatOnlyLookLikeTheirTemporariesAlone) {
  // Each pair is a file name and its contents; the contents double as the expected text after the
  // saves.
  const std::vector<std::pair<std::string, std::string>> files = {
      {".scene.yaml.saving-backup", "the user's backup"},
      {".scene.yaml.saving-Ab12Cd", "another editor's save in progress"},
      {".scene.yaml.saving-zzzzzz", "left by a killed save"},
      {".other.yaml.saving-Ab12Cd", "another target's"},
  };
  for (const auto& file : files) WriteText(file.first, file.second);
  Scene* scene = manager_->NewScene("Tidy");
  // Saved twice, so a second save does not remove or reuse these files either.
  EXPECT_TRUE(manager_->SaveScene("Tidy", PathOf("scene.yaml"), *scene));
  EXPECT_TRUE(manager_->SaveScene("Tidy", PathOf("scene.yaml"), *scene));
  for (const auto& file : files) EXPECT_EQ(ReadText(PathOf(file.first)), file.second);
  // QDir::Name sorts the names, which puts the dot files ahead of "scene.yaml".
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{
                                 ".other.yaml.saving-Ab12Cd", ".scene.yaml.saving-Ab12Cd",
                                 ".scene.yaml.saving-backup", ".scene.yaml.saving-zzzzzz",
                                 "scene.yaml"}));
}

// The saved file is the same file to everyone who had it: its owner, group and mode stay, and
// a hard link to it sees the new text.
TEST_F(SceneManagerTest, SavingKeepsTheOwnerGroupModeAndLinksOfTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  const std::string owned = WriteText("owned.yaml", "old\n");
  // Owned by another user and group, so root's save must hand the new contents to that owner and
  // group.
  ASSERT_EQ(::chown(owned.c_str(), kNobody, kNoGroup), 0);
  ASSERT_EQ(::chmod(owned.c_str(), 0640), 0);
  const std::string linked = WriteText("linked.yaml", "old\n");
  const std::string other_name = PathOf("other_name.yaml");
  // A second name for the same inode; a save that replaced linked.yaml with a new file would split
  // the two names.
  ASSERT_EQ(::link(linked.c_str(), other_name.c_str()), 0);
  const std::string private_file = WriteText("private.yaml", "old\n");
  ASSERT_EQ(::chmod(private_file.c_str(), 0600), 0);

  Scene* scene = manager_->NewScene("Kept");
  for (const std::string& path : {owned, linked, private_file}) {
    EXPECT_TRUE(manager_->SaveScene("Kept", path, *scene)) << path;
    EXPECT_EQ(ReadText(path).rfind("Name: Kept\n", 0), 0u) << path;
  }
  struct stat info;
  ASSERT_EQ(::stat(owned.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNoGroup);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat(private_file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // The file owned by root keeps mode 0600 and root as its owner.
  EXPECT_EQ(info.st_uid, 0u);

  EXPECT_EQ(ReadText(other_name), ReadText(linked));
  struct stat other;
  ASSERT_EQ(::stat(linked.c_str(), &info), 0);
  ASSERT_EQ(::stat(other_name.c_str(), &other), 0);
  // Same inode and a link count of 2 mean linked.yaml is still the file other_name.yaml points to.
  EXPECT_EQ(info.st_ino, other.st_ino);
  EXPECT_EQ(info.st_nlink, 2u);
  // Only the four files remain: no temporary file is left next to them.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"linked.yaml", "other_name.yaml",
                                                       "owned.yaml", "private.yaml"}));
}

// A new file gets the ordinary mode less the umask, which the save leaves as it was.
TEST_F(SceneManagerTest, ANewFileGetsTheModeTheUmaskAllows) {
  // umask returns the previous mask, which is put back after the save.
  const mode_t previous = ::umask(027);
  Scene* scene = manager_->NewScene("Fresh");
  const bool saved = manager_->SaveScene("Fresh", PathOf("fresh.yaml"), *scene);
  // Putting the old mask back returns the one in force during the save; 027 shows the save left it
  // alone.
  const mode_t during = ::umask(previous);
  EXPECT_TRUE(saved);
  EXPECT_EQ(during, 027u);
  struct stat info;
  ASSERT_EQ(::stat(PathOf("fresh.yaml").c_str(), &info), 0);
  // 0666 with the 027 bits cleared is 0640.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A user who may write a file but not its folder still saves it, in place; where the user may
// not give the new file the old one's owner, the file is also written in place and keeps it.
// Run as nobody in a child process, since root may write anywhere.
TEST_F(SceneManagerTest, SavingWhereNoTemporaryFileCanBeMadeWritesTheFileInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // Lets the child, as nobody, reach the folders below the scratch folder.
  ASSERT_EQ(::chmod(folder_.path().toUtf8().constData(), 0755), 0);
  const std::string locked = PathOf("locked");
  const std::string open = PathOf("open");
  // Readable and searchable by nobody, but not writable, so no new file can be created there.
  ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
  // Set again because the mode given to mkdir is reduced by the umask.
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  // Owned by nobody, with old text longer than the new, so the expected "new\n" also shows the
  // file was truncated.
  const std::string mine = WriteText("locked/mine.yaml", "old text, longer than the new one\n");
  ASSERT_EQ(::chown(mine.c_str(), kNobody, kNoGroup), 0);
  // Left owned by root with the mode WriteText gives it, so nobody may neither write the file nor
  // create one beside it.
  const std::string roots = WriteText("locked/roots.yaml", "root's\n");
  const std::string shared = WriteText("open/shared.yaml", "old\n");
  // Root's file, writable by all, in a folder where nobody can create files but cannot give a new
  // file root as its owner; the checks below show it was written in place and kept root's owner,
  // group and mode.
  ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
  // Does not exist yet, and its folder refuses new files, so this write has nowhere to go.
  const std::string fresh = PathOf("locked/fresh.yaml");

  EXPECT_EQ(AsNobody([&] { WriteToFile(mine, "new"); }), "");
  // WriteToFile adds one newline to the text.
  EXPECT_EQ(ReadText(mine), "new\n");
  EXPECT_EQ(AsNobody([&] { WriteToFile(fresh, "new"); }),
            "Cannot create a temporary file in \"" + locked + "\": " + std::strerror(EACCES));
  EXPECT_EQ(AsNobody([&] { WriteToFile(roots, "new"); }),
            "Cannot open file \"" + roots + "\": " + std::strerror(EACCES));
  EXPECT_EQ(ReadText(roots), "root's\n");
  EXPECT_EQ(AsNobody([&] { WriteToFile(shared, "new"); }), "");
  EXPECT_EQ(ReadText(shared), "new\n");

  struct stat info;
  ASSERT_EQ(::stat(mine.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  ASSERT_EQ(::stat(shared.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_gid, 0u);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
  // Neither folder holds anything but its scene files, so no temporary file was left by a failure
  // or a success.
  EXPECT_EQ(QDir(QString::fromStdString(locked))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{"mine.yaml", "roots.yaml"}));
  EXPECT_EQ(QDir(QString::fromStdString(open))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{"shared.yaml"}));
}

// Covers the writer alone: one newline is added even to empty text, and a missing folder throws
// FileIOException.
TEST_F(SceneManagerTest, WriteToFileWritesTheTextAndOneNewline) {
  const std::string path = PathOf("direct.txt");
  WriteToFile(path, "first");
  EXPECT_EQ(ReadText(path), "first\n");
  WriteToFile(path, "");
  EXPECT_EQ(ReadText(path), "\n");
  EXPECT_THROW(WriteToFile(PathOf("none/direct.txt"), "x"), FileIOException);
  // The failed write created nothing in the scratch folder.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"direct.txt"});
}

// Files that use YAML aliases, or plain nesting, to make the object tree cyclic, too deep or
// exponentially large. Each is refused quickly, before any object is made, and the current scene
// stays.
TEST_F(SceneManagerTest, HostileFilesFailCleanly) {
  const std::string head = kMinimalDocument;
  // One level deeper than allowed, through as many anchors.
  const int chain = static_cast<int>(SceneManager::kMaxObjectDepth) + 1;
  // Each DeepN is a top-level anchor whose only child aliases the one before; for a chain of 3,
  // top reaches d2, then d1, then d0, which is 3 levels.
  std::string alias_chain;
  alias_chain += "Deep0: &d0 {}\n";
  for (int i = 1; i < chain; ++i) {
    alias_chain += "Deep" + std::to_string(i) + ": &d" + std::to_string(i) +
                   " {Children: {child: *d" + std::to_string(i - 1) + "}}\n";
  }
  alias_chain += "Hierarchy: {top: *d" + std::to_string(chain - 1) + "}\n";
  // Each BombN has two children that both alias Bomb(N-1), so every level doubles the number of
  // objects the hierarchy would expand to.
  std::string bomb;  // 2^40 objects from 40 anchors
  bomb += "Bomb0: &b0 {}\n";
  for (int i = 1; i <= 40; ++i) {
    const std::string previous = "*b" + std::to_string(i - 1);
    bomb += "Bomb" + std::to_string(i) + ": &b" + std::to_string(i) + " {Children: {left: " +
            previous + ", right: " + previous + "}}\n";
  }
  bomb += "Hierarchy: {top: *b40}\n";
  // Written out, one object deeper than allowed; then nested far past that.
  const auto nest = [](std::size_t depth) {
    std::string text = "Hierarchy: ";
    for (std::size_t i = 0; i < depth; ++i) text += "{o: {Children: ";
    text += "{}";
    for (std::size_t i = 0; i < depth; ++i) text += "}}";
    return text + "\n";
  };
  const std::string nested = nest(SceneManager::kMaxObjectDepth + 1);
  // Three times the object limit is deep enough that the YAML reader itself refuses the text,
  // before the object check is reached.
  const std::string very_nested = nest(3 * SceneManager::kMaxObjectDepth);

  struct Case {
    const char* label;
    std::string text;
    std::string reason;  // empty: the library's own
  };
  // The first two cases form cycles through the hierarchy or an object's record; the third makes a
  // value refer to itself, and its reason comes from the YAML library.
  const Case cases[] = {
      {"children alias the hierarchy", "Hierarchy: &h {A: {Children: *h}}\n",
       "Scene object \"A\" contains itself"},
      {"record contains itself", "Hierarchy: {A: &r {Children: {B: *r}}}\n",
       "Scene object \"B\" contains itself"},
      {"value contains itself",
       "Hierarchy: {A: {Components: {Transform: {Scale: {Value: &v [*v, 1, 1]}}}}}\n", ""},
      {"alias chain too deep", alias_chain, "Scene objects are nested deeper than 10000 levels"},
      {"alias bomb", bomb, "The scene file holds more than 100000 objects"},
      {"nesting too deep", nested, "Scene objects are nested deeper than 10000 levels"},
      {"text nesting far too deep", very_nested,
       "The scene file nests deeper than the YAML reader allows"},
  };
  Scene* current = manager_->NewScene("Current");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = WriteText("hostile.yaml", head + c.text);
    log_.clear();
    // The counter goes up once per SceneObject made, so comparing it afterwards shows how many
    // objects the load built.
    const uint64_t uids_before = SceneObject::uid_counter_;
    EXPECT_EQ(manager_->LoadScene(path), nullptr);
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[0], LogLine("Could not load scene \"" + path + "\"", Priority::Error));
    EXPECT_EQ(log_[1].second, Priority::Info);
    if (!c.reason.empty()) {
      EXPECT_EQ(log_[1].first.rfind("    " + c.reason, 0), 0u) << log_[1].first;
    } else {
      EXPECT_GT(log_[1].first.size(), 4u);
    }
    if (std::string(c.label) != "value contains itself") {
      // Only the fresh scene's root was made.
      EXPECT_EQ(SceneObject::uid_counter_, uids_before + 1);
    }
    EXPECT_EQ(manager_->GetScene(), current);
  }
}

// The depth of the first-child chain under the root.
std::size_t ChainDepth(const Scene& scene) {
  // The root is level 0, so a scene whose root has no children gives 0.
  std::size_t depth = 0;
  // Follows only the first child at each level and stops at the first object without children.
  for (SceneObject* object = scene.GetSceneRoot(); !object->GetChildren().empty();
       object = object->GetChildren().front()) {
    ++depth;
  }
  return depth;
}

TEST_F(SceneManagerTest, LimitsAllowEditorSizedTrees) {
  // 128 levels in block style, then the deepest allowed in flow style.
  std::string text = kMinimalDocument;
  text += "Hierarchy:\n";
  std::string indent = "    ";
  // Each level is a name line, then, except on the last level, a "Children:" line four spaces
  // deeper; o0 sits at four spaces, its "Children:" at eight and o1 at twelve.
  for (std::size_t i = 0; i < 128; ++i) {
    text += indent + "o" + std::to_string(i) + ":\n";
    indent += "    ";
    if (i + 1 < 128) {
      text += indent + "Children:\n";
      indent += "    ";
    }
  }
  // 128 levels is about 1,000 spaces of indent on the last line, which must still load.
  Scene* scene = manager_->LoadScene(WriteText("deep.yaml", text));
  // When the load fails, log_[1] holds the reason, which is printed with the failure.
  ASSERT_NE(scene, nullptr) << (log_.size() > 1 ? log_[1].first : "");
  EXPECT_EQ(ChainDepth(*scene), 128u);

  std::string flow = kMinimalDocument;
  flow += "Hierarchy: ";
  // Exactly kMaxObjectDepth levels: the limit is inclusive, while kMaxObjectDepth + 1 is refused
  // in HostileFiles.
  for (std::size_t i = 0; i < SceneManager::kMaxObjectDepth; ++i) flow += "{o: {Children: ";
  flow += "{}";
  for (std::size_t i = 0; i < SceneManager::kMaxObjectDepth; ++i) flow += "}}";
  flow += "\n";
  scene = manager_->LoadScene(WriteText("deepest.yaml", flow));
  ASSERT_NE(scene, nullptr) << (log_.size() > 1 ? log_[1].first : "");
  EXPECT_EQ(ChainDepth(*scene), SceneManager::kMaxObjectDepth);
}

// Every create action parents the new object under the selection, so deep chains are ordinary
// work: whatever depth saves also opens, and a scene too deep for a file is refused at save.
TEST_F(SceneManagerTest, DeepChainsSurviveAFileAndTooDeepOnesAreRefusedAtSave) {
  // A depth just past the block-style test above, and the deepest depth allowed.
  for (const std::size_t depth : {std::size_t{130}, SceneManager::kMaxObjectDepth}) {
    SCOPED_TRACE(depth);
    Scene* scene = manager_->NewScene("Chain");
    SceneObject* parent = scene->GetSceneRoot();
    for (std::size_t i = 0; i < depth; ++i) {
      SceneObject* object = scene->CreateSceneObject("Link " + std::to_string(i));
      // Each new object hangs under the previous one, and its x translation is its index, so the
      // deepest object's data can be checked after the round trip.
      object->SetParent(*parent);
      object->GetTransform()->translation_.Set(glm::vec3(static_cast<float>(i), 0, 0));
      parent = object;
    }
    // The deepest object is hidden, to show a flag survives at the bottom of the chain.
    parent->SetHidden(true);
    log_.clear();
    const std::string path = PathOf("chain.yaml");
    manager_->SaveScene("Chain", path, *scene);
    // Any line the save writes must be below Error priority.
    for (const LogLine& line : log_) EXPECT_NE(line.second, Priority::Error) << line.first;
    Scene* loaded = manager_->LoadScene(path);
    ASSERT_NE(loaded, nullptr) << (log_.size() > 1 ? log_[1].first : "");
    // ASSERT rather than EXPECT, so a wrong depth stops before the descent below reads the wrong
    // object.
    ASSERT_EQ(ChainDepth(*loaded), depth);
    SceneObject* deepest = loaded->GetSceneRoot();
    while (!deepest->GetChildren().empty()) deepest = deepest->GetChildren().front();
    EXPECT_EQ(deepest->GetName(), "Link " + std::to_string(depth - 1));
    EXPECT_TRUE(deepest->IsHidden());
    EXPECT_EQ(deepest->GetTransform()->translation_.Get().x, static_cast<float>(depth - 1));
  }

  // One level more: the save is refused and the previous file stays.
  Scene* scene = manager_->GetScene();
  // The scene now current is the one loaded in the last pass, a chain exactly kMaxObjectDepth
  // deep, so adding one object below its deepest makes it one level too deep.
  SceneObject* deepest = scene->GetSceneRoot();
  while (!deepest->GetChildren().empty()) deepest = deepest->GetChildren().front();
  scene->CreateSceneObject("One Too Many")->SetParent(*deepest);
  const std::string path = PathOf("chain.yaml");
  // The file from the last pass, which the refused save must leave byte for byte.
  const std::string before = ReadText(path);
  log_.clear();
  manager_->SaveScene("Too Deep", path, *scene);
  ExpectFailureLines("Could not save scene to \"" + path + "\"",
                     "Scene objects are nested deeper than 10000 levels");
  EXPECT_EQ(ReadText(path), before);
  // The refused save does not take on the name "Too Deep".
  EXPECT_EQ(scene->GetName(), "Chain");
}

}  // namespace

namespace {

// Values a scene file may not hold: each fails the load with the key named, and the current
// scene stays.
TEST_F(SceneManagerTest, ValuesAFileMayNotHoldAreRefusedByKey) {
  // The cases add their own settings after this, so each can break one of them.
  const std::string head = "Name: Hostile\n";
  const std::string settings = "Animation Length: 5\nAnimation FPS: 24\n";
  // Wraps a components map into a single object A under the hierarchy.
  const auto object = [&](const std::string& components) {
    return head + settings + "Hierarchy: {A: {Components: {" + components + "}}}\n";
  };
  struct Case {
    const char* label;
    std::string text;
    std::string reason;
  };
  // Both settings must be whole numbers from 0 to 60; the reason quotes the value as written, so a
  // number beyond the integer range is reported as it stands rather than as a wrapped small value.
  const Case cases[] = {
      {"length negative", head + "Animation Length: -5\nAnimation FPS: 24\n",
       "\"Animation Length\" must be a whole number from 0 to 60, not -5"},
      {"length too large", head + "Animation Length: 61\nAnimation FPS: 24\n",
       "\"Animation Length\" must be a whole number from 0 to 60, not 61"},
      {"length wraps", head + "Animation Length: 4294967291\nAnimation FPS: 24\n",
       "\"Animation Length\" must be a whole number from 0 to 60, not 4294967291"},
      {"fps wraps", head + "Animation Length: 5\nAnimation FPS: 18446744073709551617\n",
       "\"Animation FPS\" must be a whole number from 0 to 60, not 18446744073709551617"},
      {"fps not whole", head + "Animation Length: 5\nAnimation FPS: 2.5\n",
       "\"Animation FPS\" must be a whole number from 0 to 60, not 2.5"},
      {"fps negative", head + "Animation Length: 5\nAnimation FPS: -1\n",
       "\"Animation FPS\" must be a whole number from 0 to 60, not -1"},
      {"fps too large", head + "Animation Length: 5\nAnimation FPS: 100000\n",
       "\"Animation FPS\" must be a whole number from 0 to 60, not 100000"},
      {"translation infinite", object("Transform: {Translation: {Value: [.inf, 0, 0]}}"),
       "The value of \"Translation\" is not a finite number"},
      {"scale not a number", object("Transform: {Scale: {Value: [1, .nan, 1]}}"),
       "The value of \"Scale\" is not a finite number"},
      {"real negative infinity", object("SphereCollider: {Radius: {Value: -.inf}}"),
       "The value of \"Radius\" is not a finite number"},
      {"camera setting", object("Camera: {FOV: {Value: .NaN}}"),
       "The value of \"FOV\" is not a finite number"},
      {"light colour", object("PointLight: {Diffuse: {Value: [255, .Inf, 0, 255]}}"),
       "The value of \"Diffuse\" is not a finite number"},
      {"curve frame time",
       object("Transform: {Translation: {Value: [0, 0, 0], Curves: {X: {Frames: [.inf, 1]}}}}"),
       "The value of \"Frames\" is not a finite number"},
      {"curve frame value", object("SphereCollider: {Radius: {Value: 1, Curve: {Frames: [0, .nan]}}}"),
       "The value of \"Frames\" is not a finite number"},
      {"material real",
       head + settings +
           "Assets: {Materials: {M: {Shader: Blinn-Phong Shader, Uniforms: {Shininess: {Value: .inf}}}}}\n",
       "The value of \"Shininess\" is not a finite number"},
      {"material colour",
       head + settings +
           "Assets: {Materials: {M: {Shader: Blinn-Phong Shader, Uniforms: {DiffuseColor: "
           "{Value: [1, .nan, 0, 1]}}}}}\n",
       "The value of \"DiffuseColor\" is not a finite number"},
  };
  // The same named scene must still be current after every refused load.
  Scene* current = manager_->NewScene("Current");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = WriteText("hostile.yaml", c.text);
    log_.clear();
    EXPECT_EQ(manager_->LoadScene(path), nullptr);
    // Other lines may come first, so only the last two are checked: the failure headline and its
    // reason.
    ASSERT_GE(log_.size(), 2u);
    EXPECT_EQ(log_[log_.size() - 2], LogLine("Could not load scene \"" + path + "\"", Priority::Error));
    EXPECT_EQ(log_.back().second, Priority::Info);
    if (!c.reason.empty()) {
      // An exact match, not a prefix test.
      EXPECT_EQ(log_.back().first, "    " + c.reason);
    }
    EXPECT_EQ(manager_->GetScene(), current);
  }

  // 0, which scenes saved without the editor carry, still loads.
  Scene* zero = manager_->LoadScene(
      WriteText("zero.yaml", head + "Animation Length: 0\nAnimation FPS: 0\n"));
  // 0 is at the inclusive lower end of the 0 to 60 range, so it loads.
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->GetAnimationLength(), 0);
}

}  // namespace

namespace {

// Aliases let a small file name one keyframe list, or one curve, many times over; what a load
// makes is capped, and a failed load leaves no curve behind.
TEST_F(SceneManagerTest, AliasedCurvesAreCappedAndAFailedLoadReleasesItsCurves) {
  // 5,000 frame pairs in one list; the 250 objects below all alias it, which is 1,250,000
  // keyframes against the cap of 1,000,000 named in the reason.
  std::string frames = "[";
  for (int i = 0; i < 5000; ++i) frames += std::string(i > 0 ? ", " : "") + std::to_string(i) + ", 1";
  frames += "]";
  std::string keyframes = kMinimalDocument;
  keyframes += "Frames: &f " + frames + "\nHierarchy:\n";
  for (int i = 0; i < 250; ++i) {
    keyframes += "    o" + std::to_string(i) +
                 ": {Components: {Transform: {Translation: {Value: [0, 0, 0], Curves: {X: "
                 "{Frames: *f}}}}}}\n";
  }
  std::string curves = kMinimalDocument;
  // Each object names three entries with three curves each, 9 curves per object; 12,000 objects
  // ask for 108,000 curves, past 100,000, while staying below the 100,000-object cap.
  curves += "Curve: &c {Interpolation: Linear}\n"
            "Entry: &e {Value: [0, 0, 0], Curves: {X: *c, Y: *c, Z: *c}}\n"
            "Object: &o {Components: {Transform: {Translation: *e, Rotation: *e, Scale: *e}}}\n"
            "Hierarchy:\n";
  for (int i = 0; i < 12000; ++i) curves += "    o" + std::to_string(i) + ": *o\n";
  // Object a makes a curve before object b's "one" fails to convert, so this case checks the
  // release of curves that were already made.
  std::string late = kMinimalDocument;  // curves made, then a value that does not convert
  late += "Hierarchy:\n"
          "    a: {Components: {Transform: {Translation: {Value: [0, 0, 0], Curves: {X: "
          "{Frames: [0, 1, 2, 3]}}}}}}\n"
          "    b: {Components: {Transform: {Scale: {Value: [1, one, 1]}}}}\n";
  struct Case {
    const char* label;
    std::string text;
    std::string reason;  // empty: the library's own
  };
  const Case cases[] = {
      {"one keyframe list many times", keyframes,
       "The scene file holds more than 1000000 keyframes"},
      {"one curve many times", curves, "The scene file holds more than 100000 curves"},
      {"failure after curves", late, ""},
  };
  Scene* current = manager_->NewScene("Current");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Read before each load; a failed load must leave the curve factory's count as it was.
    const std::size_t curves_before = curves_.Count();
    const std::string path = WriteText("aliases.yaml", c.text);
    log_.clear();
    EXPECT_EQ(manager_->LoadScene(path), nullptr);
    ASSERT_EQ(log_.size(), 2u);
    if (!c.reason.empty()) {
      EXPECT_EQ(log_[1].first, "    " + c.reason);
    }
    EXPECT_EQ(curves_.Count(), curves_before);
    EXPECT_EQ(manager_->GetScene(), current);
  }
}

// A record shared by alias counts every time an object reaches it: the caps on components,
// on the entries of component records and on the nodes of object records refuse such a file
// before the first object is made, so that nothing is logged for its unknown components.
TEST_F(SceneManagerTest, AliasedRecordsAreChargedForEveryVisit) {
  // keys("K", 2) gives "{K0: {}, K1: {}}".
  const auto keys = [](const char* prefix, int count) {
    std::string map = "{";
    for (int i = 0; i < count; ++i) {
      map += std::string(i > 0 ? ", " : "") + prefix + std::to_string(i) + ": {}";
    }
    return map + "}";
  };
  // Every object aliases the record anchored as "o", so the record is charged once for each line.
  const auto objects = [](int count) {
    std::string text = "Hierarchy:\n";
    for (int i = 0; i < count; ++i) text += "    o" + std::to_string(i) + ": *o\n";
    return text;
  };
  struct Case {
    const char* label;
    std::string text;
    std::string reason;
  };
  // 1,000 unknown components reached by 1,601 objects is 1,601,000; 10,000 entries reached by
  // 1,001 Transform records is 10,010,000; the third case has 1,000 objects each reaching a
  // 20,000-key record.
  const Case cases[] = {
      {"unknown components",
       std::string(kMinimalDocument) + "Parts: &p " + keys("Unknown", 1000) +
           "\nObject: &o {Components: *p}\n" + objects(1601),
       "The scene file holds more than 1600000 components"},
      {"component entries",
       std::string(kMinimalDocument) + "Record: &r " + keys("Key", 10000) +
           "\nObject: &o {Components: {Transform: *r}}\n" + objects(1001),
       "The scene file holds more than 10000000 component entries"},
      {"record entries",
       std::string(kMinimalDocument) + "Object: &o " + keys("Key", 20000) + "\n" +
           objects(1000),
       "The scene file holds more than 20000000 nodes in its object records"},
  };
  Scene* current = manager_->NewScene("Current");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = WriteText("charged.yaml", c.text);
    log_.clear();
    const uint64_t uids_before = SceneObject::uid_counter_;
    EXPECT_EQ(manager_->LoadScene(path), nullptr);
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[1].first, "    " + c.reason);
    // Only the fresh scene's root was made, so each file was refused before any object was built.
    EXPECT_EQ(SceneObject::uid_counter_, uids_before + 1);
    EXPECT_EQ(manager_->GetScene(), current);
  }
  // Under the caps, a shared record reads as often as it is named.
  const std::string shared = std::string(kMinimalDocument) +
                             "Object: &o {Components: {Unknown: {}, Transform: {}}}\n" +
                             objects(3);
  log_.clear();
  // Three uses of the shared record stay below the three repeats that the load log writes in full
  // before it starts counting, so each object's line appears.
  Scene* loaded = manager_->LoadScene(WriteText("shared.yaml", shared));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetSceneRoot()->GetChildren().size(), 3u);
  // Once per object for the unknown component, and the warning that names the top-level key
  // "Object", which no reader looks up.
  ASSERT_EQ(log_.size(), 4u);
  // Index 3 being the Warning shows it is written after the three objects' lines.
  EXPECT_EQ(log_[3].second, Priority::Warning);
}

}  // namespace
