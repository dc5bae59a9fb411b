#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <unistd.h>

#include <fstream>
#include <string>

#include "resource/asset_path.h"

namespace {

// The folder and clean absolute forms are pure text.
TEST(AssetPathTest, FoldersAndAbsolutePathsAreWorkedOutOnTheText) {
  struct Case {
    const char* path;
    const char* folder;
  };
  for (const Case& c : {Case{"scene.yaml", "."}, Case{"/scene.yaml", "/"},
                        Case{"/a/b/scene.yaml", "/a/b"}, Case{"a/scene.yaml", "a"}}) {
    EXPECT_EQ(AssetPath::FolderOf(c.path), c.folder) << c.path;
  }
  struct Join {
    const char* path;
    const char* base;
    const char* absolute;
  };
  for (const Join& c : {Join{"t.png", "/p", "/p/t.png"}, Join{"../t.png", "/p/q", "/p/t.png"},
                        Join{"./a//b/../t.png", "/p", "/p/a/t.png"},
                        Join{"/x/../y/t.png", "/p", "/y/t.png"}, Join{"../../../t", "/p", "/t"}}) {
    EXPECT_EQ(AssetPath::Absolute(c.path, c.base), c.absolute) << c.path << " in " << c.base;
  }
}

// Inside a scratch working directory: what a file names, what it is written as.
class AssetPathFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    previous_ = QDir::currentPath();
    const QString root = QDir(root_.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + "/program/assets"));
    ASSERT_TRUE(QDir().mkpath(root + "/project/textures"));
    working_ = (root + "/program").toStdString();
    project_ = (root + "/project").toStdString();
    std::ofstream(working_ + "/assets/built.png") << "x";
    std::ofstream(working_ + "/shared.png") << "x";
    std::ofstream(project_ + "/textures/wood.png") << "x";
    std::ofstream(project_ + "/shared.png") << "x";
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(working_)));
  }
  void TearDown() override { QDir::setCurrent(previous_); }

  QTemporaryDir root_;
  QString previous_;
  std::string working_;
  std::string project_;
};

TEST_F(AssetPathFiles, RelativePathsAreTriedInTheWorkingDirectoryThenBesideTheScene) {
  struct Case {
    std::string path;
    std::string resolved;
  };
  const Case cases[] = {
      {"assets/built.png", "assets/built.png"},
      // Found in the working directory first, as files were always read.
      {"shared.png", "shared.png"},
      {"textures/wood.png", project_ + "/textures/wood.png"},
      {"missing.png", "missing.png"},
      {"", ""},
      {project_ + "/textures/wood.png", project_ + "/textures/wood.png"},
      // The scene-relative form is read from the scene's folder only, found or not.
      {"./shared.png", project_ + "/shared.png"},
      {"./textures/wood.png", project_ + "/textures/wood.png"},
      {"./../program/shared.png", working_ + "/shared.png"},
      {"./missing.png", project_ + "/missing.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AssetPath::Resolve(c.path, project_), c.resolved) << c.path;
  }
  EXPECT_EQ(AssetPath::Resolve("textures/wood.png", ""), "textures/wood.png");
  EXPECT_EQ(AssetPath::Resolve("./shared.png", ""), "./shared.png");
}

// Only the working directory's "assets" keep their working-directory name; every other file that
// exists is named from the scene's folder in the "./" form; a relative path that names nothing
// stays as it is.
TEST_F(AssetPathFiles, FilesOtherThanTheShippedOnesAreNamedFromTheScenesFolder) {
  struct Case {
    std::string path;
    std::string folder;
    std::string written;
  };
  const Case cases[] = {
      {"assets/built.png", project_, "assets/built.png"},
      {working_ + "/assets/built.png", project_, "assets/built.png"},
      {"shared.png", project_, "./../program/shared.png"},
      {project_ + "/textures/wood.png", project_, "./textures/wood.png"},
      {"../project/textures/wood.png", project_, "./textures/wood.png"},
      {project_ + "/textures/wood.png", project_ + "/textures", "./wood.png"},
      {project_ + "/textures/wood.png", working_ + "/scenes", "./../../project/textures/wood.png"},
      {project_ + "/shared.png", "", project_ + "/shared.png"},
      {"gone/missing.png", project_, "gone/missing.png"},
      {project_ + "/gone/missing.png", project_, "./gone/missing.png"},
      {"", project_, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AssetPath::ForSceneFile(c.path, c.folder), c.written) << c.path << " from " << c.folder;
  }
  EXPECT_EQ(AssetPath::ForImport(working_ + "/assets/built.png"), "assets/built.png");
  EXPECT_EQ(AssetPath::ForImport(project_ + "/textures/../textures/wood.png"),
            project_ + "/textures/wood.png");
}

// A scene folder reached through a symbolic link names and finds files as the folder itself does,
// whatever the depth of the link: paths go up from the folder's real location.
TEST_F(AssetPathFiles, AFolderReachedThroughALinkNamesAndFindsFilesFromItsRealLocation) {
  const std::string root = AssetPath::FolderOf(project_);
  const std::string real = root + "/deep/er/scenes";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(real + "/textures")));
  std::ofstream(real + "/textures/inside.png") << "x";
  const std::string link = project_ + "/linked";
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);

  for (const std::string& folder : {link, real}) {
    SCOPED_TRACE(folder);
    const std::string outside = AssetPath::ForSceneFile(project_ + "/textures/wood.png", folder);
    EXPECT_EQ(outside, "./../../../project/textures/wood.png");
    for (const std::string& reader : {link, real}) {
      EXPECT_EQ(AssetPath::Resolve(outside, reader), project_ + "/textures/wood.png") << reader;
    }
    // A file inside is named from the folder, whichever way either was reached.
    for (const std::string& file : {link + "/textures/inside.png", real + "/textures/inside.png"}) {
      EXPECT_EQ(AssetPath::ForSceneFile(file, folder), "./textures/inside.png") << file;
    }
  }
  EXPECT_EQ(AssetPath::SceneFolder(link + "/scene.yaml"), link);
  EXPECT_EQ(AssetPath::SceneFolder("scene.yaml"), working_);
}

}  // namespace
