#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "curve_sampler.h"
#include "input_names.h"
#include "resource/shader_factory.h"
#include "resource/shader_program.h"

// Pieces shared by the fuzz targets: a private scratch folder for the inputs that the engine
// reads from disk, and GL-free stand-ins for the shader programs and keyframe curves that the
// scene reader makes, so that whole scene files are read without a display.
namespace fuzz {

// The process's scratch folder for inputs, made on the first call and removed with what is in
// it at exit. Relative paths that an input names resolve against the working directory, as in
// the editor: run the targets from an empty folder (see the README).
const std::string& ScratchFolder();

// Writes the input to `name` inside the scratch folder, replacing what was there; returns the
// path.
std::string WriteInput(const std::string& name, const uint8_t* data, std::size_t size);

// A shader program without GL: its stage files are not read, and it reports one input of every
// kind that a material turns into a property, as a program that has linked would.
class FakeShaderProgram : public ShaderProgram {
 public:
  explicit FakeShaderProgram(const std::string& name) : ShaderProgram(name, nullptr) {}
  bool Validate() override { return true; }
  std::vector<ShaderInput> GetShaderInputs() const override;
  void SetShader(const std::string&, ShaderType) override {}
  void SetShader(const std::string&, const std::string& source, ShaderType type) override {
    StoreShaderSource(type, source);
  }
};

class FakeShaderFactory : public ShaderFactory {
 public:
  std::unique_ptr<ShaderProgram> CreateShaderProgram(const std::string& name) override {
    return std::make_unique<FakeShaderProgram>(name);
  }
};

// A curve that keeps its keys and, like the editor's curves, rebuilds its polyline through the
// engine's curve evaluators whenever its keys, type or wrap change.
class EvaluatedCurve final : public CurveSampler {
 public:
  float SampleAt(float t) const override;
  std::vector<Keyframe*> GetKeyframes() const override;
  unsigned int GetKeyframeCount() override { return static_cast<unsigned>(keys_.size()); }
  void SetKeyframes(const std::vector<float>& t, const std::vector<float>& y) override;
  CurveType GetCurveType() override { return type_; }
  void SetCurveType(CurveType type) override;
  bool GetWrap() override { return wrap_; }
  void SetWrap(bool wrap) override;

 private:
  struct Key final : Keyframe {
    Key(float t, float value) : Keyframe(t, value) {}
    void Set(float t, float value) override {
      t_ = t;
      value_ = value;
    }
  };
  void Evaluate();

  std::vector<std::unique_ptr<Key>> keys_;
  std::vector<float> polyline_;  // (time, value) pairs of the last evaluation
  CurveType type_ = CurveType::Linear;
  bool wrap_ = false;
};

// Owns every curve it makes until Clear().
class EvaluatedCurveFactory : public CurveSamplerFactory {
 public:
  CurveSampler* CreateCurveSampler() override;
  std::size_t Count() const { return curves_.size(); }
  void Clear() { curves_.clear(); }

 private:
  std::vector<std::unique_ptr<EvaluatedCurve>> curves_;
};

}  // namespace fuzz
