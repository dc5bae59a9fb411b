#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "curve_sampler.h"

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
  void Clear() { curves_.clear(); }

 private:
  std::vector<std::unique_ptr<TestCurve>> curves_;
};
