/*
 * Gives the fuzz targets a scratch folder for each process and a GL-free keyframe curve that
 * samples its keys through a time-sorted polyline. ScratchFolder makes the folder on its first
 * call and registers its removal at exit. WriteInput stores each input in that folder. Each setter
 * of EvaluatedCurve reruns Evaluate, which passes the sorted keys to the evaluator for the curve
 * type and flattens the result into (time, value) pairs that SampleAt interpolates.
 * EvaluatedCurveFactory owns the curves it hands out.
 */
#include "fuzz_support.h"

#include "bezier_curve_evaluator.h"
#include "bspline_curve_evaluator.h"
#include "catmull_rom_curve_evaluator.h"

#include <glm/vec2.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Sanitizer findings stop the run with a stack, as a crash does.
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace fuzz {
namespace {

// Null until the first ScratchFolder call, so RemoveScratch does nothing if no folder was ever
// made.
std::string* scratch = nullptr;

void RemoveScratch() {
  if (scratch == nullptr) return;
  // The folder's direct entries are unlinked first, since rmdir removes only an empty folder.
  if (DIR* dir = ::opendir(scratch->c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      ::unlink((*scratch + "/" + entry->d_name).c_str());
    }
    ::closedir(dir);
  }
  ::rmdir(scratch->c_str());
}

// The length of time that curves are evaluated over, in seconds: the editor's default animation.
constexpr double kCurveLength = 10.0;

}  // namespace

const std::string& ScratchFolder() {
  if (scratch == nullptr) {
    // Memory-backed when the system has it: a scene save flushes its file to disk.
    const char* base = std::getenv("TMPDIR");
    if (base == nullptr || *base == '\0')
      base = ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/vorla-fuzz-XXXXXX";
    // mkdtemp replaces the six Xs in place, so pattern becomes the new folder's path.
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("fuzz: cannot make the scratch folder");
      std::abort();
    }
    scratch = new std::string(pattern);
    std::atexit(RemoveScratch);
  }
  return *scratch;
}

std::string WriteInput(const std::string& name, const uint8_t* data, std::size_t size) {
  const std::string path = ScratchFolder() + "/" + name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    std::perror("fuzz: cannot write the input");
    std::abort();
  }
  std::size_t written = 0;
  // A write may take fewer bytes than asked, so it loops until all are written; a return of zero
  // or an error aborts.
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n <= 0) {
      std::perror("fuzz: cannot write the input");
      std::abort();
    }
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return path;
}

std::vector<ShaderInput> FakeShaderProgram::GetShaderInputs() const {
  // The names of the project's own shaders where they have one.
  return {
      {"model_matrix", ShaderInputType::Mat4},    {"Shininess", ShaderInputType::Float},
      {"AmbientColor", ShaderInputType::ColorRGB}, {"DiffuseColor", ShaderInputType::ColorRGB},
      {"DiffuseMap", ShaderInputType::Texture2D}, {"TintColor", ShaderInputType::ColorRGBA},
      {"Offset", ShaderInputType::Vec3},          {"Weights", ShaderInputType::Vec4},
      {"Transform", ShaderInputType::Mat4},       {"Scale", ShaderInputType::Double},
      {"Direction", ShaderInputType::DVec3},      {"Plane", ShaderInputType::DVec4},
      {"Basis", ShaderInputType::DMat4},          {"Count", ShaderInputType::Int},
      {"Mask", ShaderInputType::UInt},            {"Enabled", ShaderInputType::Bool},
      {"Lookup", ShaderInputType::Unsupported},
  };
}

float EvaluatedCurve::SampleAt(float t) const {
  // Linear between the polyline's points, which Evaluate left sorted by time.
  if (polyline_.empty()) return 0.0f;
  const std::size_t count = polyline_.size() / 2;
  // Before the first time the first value holds, and past the last time the last value holds. With
  // pairs (0,0),(10,5): t = -1 gives 0, t = 4 gives s = 0.4 and so 2, and t = 12 gives 5.
  if (t <= polyline_[0]) return polyline_[1];
  for (std::size_t i = 1; i < count; ++i) {
    const float a = polyline_[2 * (i - 1)];
    const float b = polyline_[2 * i];
    if (t <= b) {
      // Two points at the same time give s = 1, which is the later point's value.
      const float s = b > a ? (t - a) / (b - a) : 1.0f;
      return polyline_[2 * i - 1] + s * (polyline_[2 * i + 1] - polyline_[2 * i - 1]);
    }
  }
  return polyline_.back();
}

// The pointers stay owned by keys_, so they are invalid after the next SetKeyframes clears it.
std::vector<Keyframe*> EvaluatedCurve::GetKeyframes() const {
  std::vector<Keyframe*> keys;
  for (const auto& key : keys_) keys.push_back(key.get());
  return keys;
}

void EvaluatedCurve::SetKeyframes(const std::vector<float>& t, const std::vector<float>& y) {
  keys_.clear();
  // Only as many keys are made as the shorter of t and y holds; extra entries are ignored.
  for (std::size_t i = 0; i < t.size() && i < y.size(); ++i)
    keys_.push_back(std::make_unique<Key>(t[i], y[i]));
  Evaluate();
}

void EvaluatedCurve::SetCurveType(CurveType type) {
  type_ = type;
  Evaluate();
}

void EvaluatedCurve::SetWrap(bool wrap) {
  wrap_ = wrap;
  Evaluate();
}

void EvaluatedCurve::Evaluate() {
  std::vector<glm::vec2> keys;
  for (const auto& key : keys_) keys.emplace_back(key->t_, key->value_);
  std::sort(keys.begin(), keys.end(),
            [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
  std::vector<glm::vec2> polyline;
  // With no keys the curve is a flat zero line over the whole length.
  if (keys.empty()) {
    polyline = {glm::vec2(0.0f), glm::vec2(static_cast<float>(kCurveLength), 0.0f)};
  } else if (type_ == CurveType::Bezier) {
    polyline = BezierCurveEvaluator().EvaluateCurve(keys, kCurveLength, wrap_);
  } else if (type_ == CurveType::BSpline) {
    polyline = BSplineCurveEvaluator().EvaluateCurve(keys, kCurveLength, wrap_);
  } else if (type_ == CurveType::CatmullRom) {
    polyline = CatmullRomCurveEvaluator().EvaluateCurve(keys, kCurveLength, wrap_);
  } else {
    polyline = keys;
  }
  // Sorted again so that SampleAt's scan by time holds whatever order an evaluator returns its
  // points in.
  std::sort(polyline.begin(), polyline.end(),
            [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
  polyline_.clear();
  for (const glm::vec2& p : polyline) {
    polyline_.push_back(p.x);
    polyline_.push_back(p.y);
  }
}

CurveSampler* EvaluatedCurveFactory::CreateCurveSampler() {
  // The factory keeps the curve until Clear, so the returned pointer stays valid until then.
  curves_.push_back(std::make_unique<EvaluatedCurve>());
  return curves_.back().get();
}

}  // namespace fuzz
