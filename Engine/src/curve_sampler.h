#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Interpolation of a keyframe curve; the values are stored in scene files.
enum class CurveType : int32_t {
  Linear = 0,
  Bezier = 1,
  BSpline = 2,
  CatmullRom = 3,
};

// One key of a keyframe curve: a time in seconds and a value in the animated property's units.
class Keyframe {
 public:
  // Moves the key; implementations also move whatever shows it.
  virtual void Set(float t, float value) = 0;

  float t_ = 0.0f;
  float value_ = 0.0f;

 protected:
  Keyframe() = default;
  Keyframe(float t, float value) : t_(t), value_(value) {}
  ~Keyframe() = default;
};

// A keyframe curve as the engine sees it: sampled at a time, listed, filled and configured.
// Curves are owned by the factory that made them and are never deleted through this type.
class CurveSampler {
 public:
  // The curve's value at time t (seconds).
  virtual float SampleAt(float t) const = 0;
  // The keyframes in the curve's own order; they stay owned by the curve.
  virtual std::vector<Keyframe*> GetKeyframes() const = 0;
  // The number of keyframes that shape the curve.
  virtual unsigned int GetKeyframeCount() = 0;
  // Creates one keyframe per pair (t[i], y[i]).
  virtual void SetKeyframes(const std::vector<float>& t, const std::vector<float>& y) = 0;
  virtual CurveType GetCurveType() = 0;
  virtual void SetCurveType(CurveType type) = 0;
  virtual bool GetWrap() = 0;
  virtual void SetWrap(bool wrap) = 0;

  // The words of the curve types in scene files ("Linear", "Bezier", "BSpline", "CatmullRom").
  // Both tables are built once; each call returns a copy. A word missing from StringToType()
  // reads as CurveType::Linear (the value-initialised entry).
  static std::map<CurveType, std::string> TypeToString();
  static std::map<std::string, CurveType> StringToType();

 protected:
  CurveSampler() = default;
  ~CurveSampler() = default;
};

// Makes keyframe curves; every curve it makes belongs to it and lives as long as it does.
class CurveSamplerFactory {
 public:
  // A new, empty curve owned by the factory.
  virtual CurveSampler* CreateCurveSampler() = 0;
  // Destroys a curve this factory made and nothing refers to any more (the curves of a load that
  // failed); a factory that keeps its curves for good may leave this as it is.
  virtual void DestroyCurveSampler(CurveSampler* sampler) { static_cast<void>(sampler); }

 protected:
  CurveSamplerFactory() = default;
  ~CurveSamplerFactory() = default;
};
