/*
 * Writes the scene file's property records and checks reals read back from it. SerializeProperty
 * first runs CheckNumbers, which throws UnwritableNumber before any output if the value, or a
 * keyframe of a curve that would be written, is a number the reader would refuse. It then writes
 * the flags and the value, through a WriteValue overload chosen by type, followed by the curves
 * through SerializeCurves or SerializeCurve. A ScaledColour component is written either as the
 * float product or as the exact double product, and UnscaledComponent makes the matching choice
 * when the value is divided back. The RequireFinite overloads are the read-side checks.
 */
#include "scene/scenemanager/property_record.h"

#include "scene/scenemanager/scene_emitter.h"
#include "curve_sampler.h"
#include "properties/animatable.h"
#include "properties/color_property.h"
#include "properties/property.h"
#include "properties/vec3_property.h"
#include "scene/scenemanager/yaml_escapes.h"
#include "scene/scenemanager/yaml_glm.h"
#include "scene/scenemanager/yaml_number.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <yaml-cpp/yaml.h>

#include <cassert>
#include <cmath>
#include <stdexcept>

namespace {

// A null sampler and a curve with no keyframes are treated alike: nothing is written and nothing
// is checked.
bool HasKeyframes(CurveSampler* sampler) {
  return sampler != nullptr && sampler->GetKeyframeCount() > 0;
}

// The "Value" of a record, by its type; reals with the digits that read back to them.
void WriteValue(SceneEmitter& emitter, double value) { YamlNumber::WriteReal(emitter, value); }
void WriteValue(SceneEmitter& emitter, float value) { YamlNumber::Write(emitter, value); }
void WriteValue(SceneEmitter& emitter, const DoublePrecision& value) {
  YamlNumber::Write(emitter, value.value);
}
void WriteValue(SceneEmitter& emitter, const ScaledColour& value) {
  emitter << YAML::Flow << YAML::BeginSeq;
  for (int i = 0; i < 4; ++i) {
    const float component = value.colour[i];
    // The exact product: a float times a float of 8 significant bits fits in a double.
    const double product = static_cast<double>(component) * static_cast<double>(value.scale);
    const float single = static_cast<float>(product);
    // The float product is kept when dividing it back in single precision returns the component,
    // or when the component is not finite. For example, 0.5 times 255 is 127.5, and 127.5f / 255
    // is 0.5, so 127.5 is written.
    if (!std::isfinite(component) || UnscaledComponent(single, value.scale) == component) {
      YamlNumber::Write(emitter, single);
    } else {
      YamlNumber::WriteReal(emitter, product);
    }
  }
  emitter << YAML::EndSeq;
}

// Any other type goes to an operator<< taking a SceneEmitter. The emitter deletes float and
// double, so a real value must match one of the overloads above.
template <typename V>
void WriteValue(SceneEmitter& emitter, const V& value) {
  emitter << value;
}

// Why the reader would not take the value back as a finite number; null when it would. Reals
// that the file holds as floats (every vector, colour and matrix element, a float input) must be
// finite floats; the others finite doubles.
const char* NotFinite(double value) {
  return std::isfinite(value) ? nullptr : "it is not a finite number";
}
// This overload catches overflow that only appears once a value is narrowed to single precision.
const char* NotFinite(float value) {
  return std::isfinite(value) ? nullptr : "it is not a finite number in single precision";
}
const char* NotFinite(const DoublePrecision& value) { return NotFinite(value.value); }
// Each element is checked as a float, and the first failure is reported.
template <int N>
const char* NotFinite(const glm::vec<N, float, glm::defaultp>& value) {
  for (int i = 0; i < N; ++i) {
    if (const char* reason = NotFinite(value[i])) return reason;
  }
  return nullptr;
}
const char* NotFinite(const glm::mat4& value) {
  for (int k = 0; k < 16; ++k) {
    // k / 4 picks the column and k % 4 the row, visiting all 16 elements.
    if (const char* reason = NotFinite(value[k / 4][k % 4])) return reason;
  }
  return nullptr;
}
// The reader takes the stored product as a float before it divides it.
const char* NotFinite(const ScaledColour& value) {
  for (int i = 0; i < 4; ++i) {
    const double product =
        static_cast<double>(value.colour[i]) * static_cast<double>(value.scale);
    // A finite component can still overflow here: 2e36 times 255 exceeds the largest float, so the
    // narrowed product is infinite and the value is refused.
    if (const char* reason = NotFinite(static_cast<float>(product))) return reason;
  }
  return nullptr;
}
// Bools, ints and strings hold no number that the reader could refuse.
template <typename V>
const char* NotFinite(const V&) {
  return nullptr;
}

// Throws UnwritableNumber for a value of `property`, or a keyframe of its curves, that the
// reader would refuse; the parts whose curves are checked are those that SerializeProperty
// writes.
template <typename V>
void CheckNumbers(Property* property, const V& value) {
  // The name is built lazily, only when something is thrown.
  const auto name = [property] { return "\"" + YamlEscapes::Shown(property->GetName()) + "\""; };
  if (const char* reason = NotFinite(value)) {
    throw UnwritableNumber("the value of " + name(), reason);
  }
  // The parts are picked by the same cases as in SerializeProperty, so exactly the curves that
  // will be written are checked.
  std::vector<Property*> parts;
  if (auto* vector = dynamic_cast<Vec3Property*>(property)) {
    parts = vector->GetProperties();
  } else if (auto* colour = dynamic_cast<ColorProperty*>(property)) {
    parts = colour->GetProperties();
  } else if (dynamic_cast<Animatable*>(property) != nullptr) {
    parts = {property};
  }
  for (Property* part : parts) {
    auto* animatable = dynamic_cast<Animatable*>(part);
    if (animatable == nullptr || !HasKeyframes(animatable->curve_)) continue;
    for (const Keyframe* keyframe : animatable->curve_->GetKeyframes()) {
      // The time is checked before the value, and each NotFinite overload is chosen by the type of
      // its field.
      const char* reason = NotFinite(keyframe->t_);
      if (reason == nullptr) reason = NotFinite(keyframe->value_);
      if (reason == nullptr) continue;
      // A child is named before its owner, for example: a keyframe of X of "Position".
      throw UnwritableNumber(
          part == property
              ? "a keyframe of " + name()
              : "a keyframe of " + YamlEscapes::Shown(part->GetName()) + " of " + name(),
          reason);
    }
  }
}

}  // namespace

// what_ and reason_ are kept so that For can rebuild the message with the owner added.
UnwritableNumber::UnwritableNumber(const std::string& what, const std::string& reason)
    : std::runtime_error("The scene file cannot hold " + what + ": " + reason),
      what_(what),
      reason_(reason) {}

// For example, For("the object", "Cube") gives: The scene file cannot hold the value of "Scale" of
// the object "Cube": it is not a finite number.
std::string UnwritableNumber::For(const char* kind, const std::string& name) const {
  return "The scene file cannot hold " + what_ + " of " + kind + " \"" +
         YamlEscapes::Shown(name) + "\": " + reason_;
}

template <typename V>
void SerializeProperty(SceneEmitter& emitter, Property* property, const V& value) {
  // Checking before emitting means a refused value leaves no half-written map in the emitter.
  CheckNumbers(property, value);
  emitter << YAML::Key << property->GetName() << YAML::Value << YAML::BeginMap;
  if (property->IsLocked()) emitter << YAML::Key << "Locked" << YAML::Value << true;
  if (property->IsHidden()) emitter << YAML::Key << "Hidden" << YAML::Value << true;
  emitter << YAML::Key << "Value" << YAML::Value;
  WriteValue(emitter, value);

  // The cases are tested in the same order as in CheckNumbers: vector, then colour, then any other
  // animatable property.
  if (auto* vec3_prop = dynamic_cast<Vec3Property*>(property)) {
    assert(vec3_prop->GetProperties().size() == 3);
    SerializeCurves(emitter, vec3_prop->GetProperties());
    static const char* const kHiddenKeys[] = {"Hidden X", "Hidden Y", "Hidden Z"};
    const std::vector<Property*> children = vec3_prop->GetProperties();
    // Only the flags that are set are written.
    for (int i = 0; i < 3; ++i) {
      if (children[i]->IsHidden()) emitter << YAML::Key << kHiddenKeys[i] << YAML::Value << true;
    }
  } else if (auto* color_prop = dynamic_cast<ColorProperty*>(property)) {
    assert(color_prop->GetProperties().size() == 4);
    SerializeCurves(emitter, color_prop->GetProperties());
  } else if (auto* animatable = dynamic_cast<Animatable*>(property)) {
    SerializeCurve(emitter, "Curve", animatable->curve_);
  }
  emitter << YAML::EndMap;
}

// The template is defined only in this file, so a type missing from this list fails at link time.
template void SerializeProperty<double>(SceneEmitter&, Property*, const double&);
template void SerializeProperty<float>(SceneEmitter&, Property*, const float&);
template void SerializeProperty<DoublePrecision>(SceneEmitter&, Property*,
                                                 const DoublePrecision&);
template void SerializeProperty<glm::vec3>(SceneEmitter&, Property*, const glm::vec3&);
template void SerializeProperty<glm::mat4>(SceneEmitter&, Property*, const glm::mat4&);
template void SerializeProperty<bool>(SceneEmitter&, Property*, const bool&);
template void SerializeProperty<std::string>(SceneEmitter&, Property*, const std::string&);
template void SerializeProperty<glm::vec4>(SceneEmitter&, Property*, const glm::vec4&);
template void SerializeProperty<ScaledColour>(SceneEmitter&, Property*, const ScaledColour&);
template void SerializeProperty<int>(SceneEmitter&, Property*, const int&);

// A stored 127.5 is exactly a float, so it is divided as 127.5f / 255. A stored value that is not
// exactly a float is divided in double precision and then narrowed.
float UnscaledComponent(double stored, float scale) {
  const float single = static_cast<float>(stored);
  if (static_cast<double>(single) == stored) return single / scale;
  return static_cast<float>(stored / static_cast<double>(scale));
}

void SerializeCurves(SceneEmitter& emitter, const std::vector<Property*>& children) {
  // Counting first means an empty "Curves" map is never emitted when no child has keyframes.
  int count = 0;
  for (Property* child : children) {
    auto* animatable = dynamic_cast<Animatable*>(child);
    assert(animatable != nullptr);
    if (HasKeyframes(animatable->curve_)) ++count;
  }
  if (count == 0) return;
  emitter << YAML::Key << "Curves" << YAML::Value << YAML::BeginMap;
  // SerializeCurve itself skips the children whose curves have no keyframes.
  for (Property* child : children) {
    SerializeCurve(emitter, child->GetName(), dynamic_cast<Animatable*>(child)->curve_);
  }
  emitter << YAML::EndMap;
}

void SerializeCurve(SceneEmitter& emitter, const std::string& key, CurveSampler* sampler) {
  if (!HasKeyframes(sampler)) return;
  emitter << YAML::Key << key << YAML::Value << YAML::BeginMap;
  // A type without a word (never made by this program) is written as the empty word, which reads
  // back as Linear.
  const auto words = CurveSampler::TypeToString();
  const auto word = words.find(sampler->GetCurveType());
  emitter << YAML::Key << "Interpolation" << YAML::Value
          << (word == words.end() ? std::string() : word->second);
  emitter << YAML::Key << "Wrap" << YAML::Value << sampler->GetWrap();
  // The keyframes form one flat flow sequence of time and value pairs: [t0, v0, t1, v1, ...].
  emitter << YAML::Key << "Frames" << YAML::Value << YAML::Flow << YAML::BeginSeq;
  for (const Keyframe* keyframe : sampler->GetKeyframes()) {
    YamlNumber::Write(emitter, keyframe->t_);
    YamlNumber::Write(emitter, keyframe->value_);
  }
  emitter << YAML::EndSeq << YAML::EndMap;
}

namespace {

// Marking this noreturn tells the compiler that each RequireFinite overload returns only on its
// finite path.
[[noreturn]] void ThrowNotFinite(const std::string& key) {
  throw std::runtime_error("The value of \"" + key + "\" is not a finite number");
}

}  // namespace

double RequireFinite(const std::string& key, double value) {
  if (!std::isfinite(value)) ThrowNotFinite(key);
  return value;
}

glm::vec3 RequireFinite(const std::string& key, const glm::vec3& value) {
  // Each component is checked, but the message names only the whole value's key.
  for (int i = 0; i < 3; ++i) RequireFinite(key, value[i]);
  return value;
}

glm::vec4 RequireFinite(const std::string& key, const glm::vec4& value) {
  for (int i = 0; i < 4; ++i) RequireFinite(key, value[i]);
  return value;
}

glm::mat4 RequireFinite(const std::string& key, const glm::mat4& value) {
  for (int k = 0; k < 16; ++k) RequireFinite(key, value[k / 4][k % 4]);
  return value;
}
