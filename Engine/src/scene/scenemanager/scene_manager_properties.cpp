// Reading the flags and keyframe curves of property records.

#include "scene/scenemanager/scene_manager.h"

#include "curve_sampler.h"
#include "properties/animatable.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/group_property.h"
#include "properties/property.h"
#include "properties/vec3_property.h"
#include "scene/scenemanager/property_record.h"
#include "scene/scenemanager/yaml_entry.h"
#include "scene/scenemanager/yaml_node.h"
#include "scene/scenemanager/yaml_number.h"
#include "scene/scenemanager/yaml_tree.h"
#include "scene/scenemanager/yaml_tree_builder.h"

#include <yaml-cpp/yaml.h>

#include <cassert>
#include <stdexcept>
#include <string>
#include <vector>

// Turns the yaml-cpp node into a YamlTree and reads its root with the YamlNode overload, so both
// node kinds share one reading path.
void SceneManager::DeserializeBaseProperty(const YAML::Node& record, Property& property) {
  const YamlTree tree = ToYamlTree(record);
  DeserializeBaseProperty(tree.Root(), property);
}

// Takes the same conversion path for a curve; the returned sampler is the one the YamlNode
// overload made and recorded in loaded_curves_.
CurveSampler* SceneManager::DeserializeCurve(const YAML::Node& record) {
  const YamlTree tree = ToYamlTree(record);
  return DeserializeCurve(tree.Root());
}

// "Hidden" and "Locked" apply to every property; curves are then read by kind, tested in this
// order, so a Vec3Property or ColorProperty takes its per-part "Curves" map even if it is also
// Animatable.
void SceneManager::DeserializeBaseProperty(const YamlNode& record, Property& property) {
  if (const auto hidden = YamlEntry::Find(record, "Hidden")) property.SetHidden(hidden->as<bool>());
  if (const auto locked = YamlEntry::Find(record, "Locked")) property.SetLocked(locked->as<bool>());

  if (auto* vec3_prop = dynamic_cast<Vec3Property*>(&property)) {
    DoubleProperty* const children[] = {vec3_prop->GetPropertyX(), vec3_prop->GetPropertyY(),
                                        vec3_prop->GetPropertyZ()};
    // kNames[i] and kHiddenKeys[i] belong to children[i]: "X" goes to GetPropertyX(), and so on.
    static const char* const kNames[] = {"X", "Y", "Z"};
    static const char* const kHiddenKeys[] = {"Hidden X", "Hidden Y", "Hidden Z"};
    if (const auto curves = YamlEntry::Find(record, "Curves")) {
      for (int i = 0; i < 3; ++i) {
        // A part missing from "Curves" keeps the curve_ it already had.
        const YamlNode curve = (*curves)[kNames[i]];
        if (curve.IsDefined()) children[i]->curve_ = DeserializeCurve(curve);
      }
    }
    // The key alone hides the part, whatever its value.
    for (int i = 0; i < 3; ++i) {
      if (YamlEntry::Find(record, kHiddenKeys[i])) children[i]->SetHidden(true);
    }
  } else if (auto* color_prop = dynamic_cast<ColorProperty*>(&property)) {
    if (const auto curves = YamlEntry::Find(record, "Curves")) {
      for (const char* name : {"R", "G", "B", "A"}) {
        const YamlNode curve = (*curves)[name];
        if (!curve.IsDefined()) continue;
        // GetProperty, given a channel name, must return an Animatable child; the assert states
        // that rule.
        auto* anim_prop = dynamic_cast<Animatable*>(color_prop->GetProperty(name));
        assert(anim_prop != nullptr);
        anim_prop->curve_ = DeserializeCurve(curve);
      }
    }
  } else if (auto* animatable = dynamic_cast<Animatable*>(&property)) {
    if (const auto curve = YamlEntry::Find(record, "Curve")) {
      animatable->curve_ = DeserializeCurve(*curve);
    }
  }
}

CurveSampler* SceneManager::DeserializeCurve(const YamlNode& record) {
  // A plain value is refused before the factory makes anything.
  if (!record.IsMap() && !record.IsNull()) throw YAML::BadConversion(record.Mark());
  // Aliases let a small file name one curve or keyframe list many times; what it makes is capped.
  const YamlNode frames = record["Frames"];
  // Half the sequence length, rounded down: 7 elements give 3 keyframes; it is counted before
  // anything is made so both caps are checked first.
  const std::size_t keyframes = frames.IsDefined() && frames.IsSequence() ? frames.size() / 2 : 0;
  // Each call counts, so one curve named through an alias many times counts once per use.
  if (loaded_curves_.size() >= kMaxCurveCount) {
    throw std::runtime_error("The scene file holds more than " + std::to_string(kMaxCurveCount) +
                             " curves");
  }
  if (keyframes > kMaxKeyframeCount - loaded_keyframes_) {
    throw std::runtime_error("The scene file holds more than " +
                             std::to_string(kMaxKeyframeCount) + " keyframes");
  }
  loaded_keyframes_ += keyframes;
  // The sampler is recorded before the fields below are read, so one whose reading throws is still
  // listed.
  CurveSampler* sampler = curve_factory_.CreateCurveSampler();
  loaded_curves_.push_back(sampler);

  const YamlNode interpolation = record["Interpolation"];
  // Without "Interpolation" or "Wrap" the sampler keeps what the factory gave it.
  if (interpolation.IsDefined()) {
    // A word that the table lacks reads as Linear.
    const auto types = CurveSampler::StringToType();
    const auto type = types.find(interpolation.as<std::string>());
    sampler->SetCurveType(type == types.end() ? CurveType::Linear : type->second);
  }
  const YamlNode wrap = record["Wrap"];
  if (wrap.IsDefined()) sampler->SetWrap(wrap.as<bool>());

  if (frames.IsDefined()) {
    // Only a sequence or null passes; a map or plain value throws at its position.
    if (!frames.IsSequence() && !frames.IsNull()) throw YAML::BadConversion(frames.Mark());
    std::vector<float> times;
    std::vector<float> values;
    // Elements alternate time, value; an unpaired last time has no value and is dropped.
    const std::size_t pairs = frames.size() / 2;
    times.reserve(pairs);
    values.reserve(pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
      // Elements 2i and 2i+1 make keyframe i, each a finite float: [0, 1, 0.5, 3] gives times {0,
      // 0.5} and values {1, 3}.
      times.push_back(static_cast<float>(RequireFinite("Frames", YamlNumber::Read<float>(frames[2 * i]))));
      values.push_back(static_cast<float>(RequireFinite("Frames", YamlNumber::Read<float>(frames[2 * i + 1]))));
    }
    // The unpaired element must still be a number.
    if (frames.size() % 2 != 0) static_cast<void>(YamlNumber::Read<float>(frames[frames.size() - 1]));
    // times and values have the same length and are matched by index.
    sampler->SetKeyframes(times, values);
  }
  // The caller stores this pointer in a curve_ field, while loaded_curves_ keeps listing it too.
  return sampler;
}
