#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gl_test.h"
#include "logger.h"
#include "opengl/glsl_shader_factory.h"
#include "program_directory.h"
#include "scene/scene.h"
#include "scene/scenemanager/scene_manager.h"
#include "test_curves.h"

// A current context, the working directory beside the test program (where "assets" is), a
// scene manager over the GLSL factory and a test curve factory, a scratch folder and a record of
// every log line.
class SceneManagerFixture : public GLTest {
 protected:
  using LogLine = std::pair<std::string, Priority>;

  void SetUp() override {
    GLTest::SetUp();
    directory_.Enter();
    ASSERT_TRUE(folder_.isValid());
    manager_ = std::make_unique<SceneManager>(shaders_, curves_);
    Debug::Log.AttachListener("SceneManagerFixture", [this](std::string message,
                                                            Priority priority) {
      log_.emplace_back(std::move(message), priority);
    });
  }

  void TearDown() override {
    Debug::Log.DetachListener("SceneManagerFixture");
    manager_.reset();
    directory_.Restore();
    GLTest::TearDown();
  }

  // A path inside the scratch folder.
  std::string PathOf(const std::string& name) const {
    return folder_.path().toStdString() + "/" + name;
  }

  std::string WriteText(const std::string& name, const std::string& text) const {
    const std::string path = PathOf(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The names in the scratch folder, hidden ones included.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const QString& name :
         QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                        QDir::Name)) {
      names.push_back(name.toStdString());
    }
    return names;
  }

  // Saves the scene and loads the file back through the manager.
  Scene* RoundTrip(Scene& scene, const std::string& file = "round_trip.yaml") {
    const std::string path = PathOf(file);
    manager_->SaveScene(scene.GetName(), path, scene);
    return manager_->LoadScene(path);
  }

  GLSLShaderFactory shaders_;
  TestCurveFactory curves_;
  std::unique_ptr<SceneManager> manager_;
  std::vector<LogLine> log_;
  QTemporaryDir folder_;
  ProgramDirectory directory_;
};
