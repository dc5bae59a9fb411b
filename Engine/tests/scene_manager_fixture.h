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

#include "curve_sampler.h"
#include "gl_test.h"
#include "logger.h"
#include "opengl/glsl_shader_factory.h"
#include "program_directory.h"
#include "scene/scene.h"
#include "scene/scenemanager/scene_manager.h"

// A keyframe that only stores its time and value.
class TestKeyframe : public Keyframe {
 public:
  TestKeyframe(float t, float value) : Keyframe(t, value) {}
  void Set(float t, float value) override {
    t_ = t;
    value_ = value;
  }
};

// A curve that holds its keyframes and settings and samples linearly between keys.
class TestCurve : public CurveSampler {
 public:
  float SampleAt(float t) const override {
    if (keys_.empty()) return 0.0f;
    if (t <= keys_.front()->t_) return keys_.front()->value_;
    for (std::size_t i = 1; i < keys_.size(); ++i) {
      if (t <= keys_[i]->t_) {
        const float a = keys_[i - 1]->t_;
        const float b = keys_[i]->t_;
        const float s = b > a ? (t - a) / (b - a) : 1.0f;
        return keys_[i - 1]->value_ + s * (keys_[i]->value_ - keys_[i - 1]->value_);
      }
    }
    return keys_.back()->value_;
  }
  std::vector<Keyframe*> GetKeyframes() const override {
    std::vector<Keyframe*> keys;
    for (const auto& key : keys_) keys.push_back(key.get());
    return keys;
  }
  unsigned int GetKeyframeCount() override { return static_cast<unsigned>(keys_.size()); }
  void SetKeyframes(const std::vector<float>& t, const std::vector<float>& y) override {
    ++set_keyframes_calls_;
    keys_.clear();
    for (std::size_t i = 0; i < t.size() && i < y.size(); ++i) {
      keys_.push_back(std::make_unique<TestKeyframe>(t[i], y[i]));
    }
  }
  CurveType GetCurveType() override { return type_; }
  void SetCurveType(CurveType type) override { type_ = type; }
  bool GetWrap() override { return wrap_; }
  void SetWrap(bool wrap) override { wrap_ = wrap; }

  // (time, value) of every key, for comparisons.
  std::vector<std::pair<float, float>> Keys() const {
    std::vector<std::pair<float, float>> keys;
    for (const auto& key : keys_) keys.emplace_back(key->t_, key->value_);
    return keys;
  }

  int set_keyframes_calls_ = 0;

 private:
  std::vector<std::unique_ptr<TestKeyframe>> keys_;
  CurveType type_ = CurveType::Linear;
  bool wrap_ = false;
};

// Owns every curve it makes, as the editor's curve plot does.
class TestCurveFactory : public CurveSamplerFactory {
 public:
  CurveSampler* CreateCurveSampler() override {
    curves_.push_back(std::make_unique<TestCurve>());
    return curves_.back().get();
  }
  void DestroyCurveSampler(CurveSampler* sampler) override {
    // From the back: the curves of a failed load are the newest.
    for (auto it = curves_.rbegin(); it != curves_.rend(); ++it) {
      if (it->get() != sampler) continue;
      curves_.erase(std::next(it).base());
      return;
    }
  }
  TestCurve* Make() { return static_cast<TestCurve*>(CreateCurveSampler()); }
  // A curve of that form with keys at times `t` of values `y`.
  TestCurve* Make(CurveType type, bool wrap, const std::vector<float>& t,
                  const std::vector<float>& y) {
    TestCurve* curve = Make();
    curve->SetCurveType(type);
    curve->SetWrap(wrap);
    curve->SetKeyframes(t, y);
    return curve;
  }
  std::size_t Count() const { return curves_.size(); }

 private:
  std::vector<std::unique_ptr<TestCurve>> curves_;
};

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
