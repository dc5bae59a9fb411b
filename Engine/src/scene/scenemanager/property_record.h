#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <stdexcept>
#include <string>
#include <vector>

class CurveSampler;
class Property;

class SceneEmitter;

// Writers of the scene file's property records: a map under the property's name holding
// "Locked" and "Hidden" when set, the "Value", and the keyframe curves of animatable properties
// ("Curve" for a real-valued property; "Curves" and "Hidden X/Y/Z" for a vector, "Curves" for a
// colour). The readers are SceneManager::DeserializeBaseProperty and DeserializeCurve.

// A real that the reader takes in double precision (a material's double input), written with
// the digits that give the same double.
struct DoublePrecision {
  double value;
};

// A colour that the file holds with every component times `scale` (a light's colour, times 255).
// A component is written as the float product, as files have always held it, whenever dividing
// that float by the scale in single precision gives the component back; otherwise as the exact
// product in double precision, which UnscaledComponent divides in double precision.
struct ScaledColour {
  glm::vec4 colour;
  float scale;
};

// The component that a stored product gives back: a value that is a float (every text written
// before, read by YamlNumber::ReadReal) divided in single precision, as it always was; any other
// in double precision.
float UnscaledComponent(double stored, float scale);

// Thrown by SerializeProperty, before it writes anything, for a value or a keyframe that the
// file's reader would refuse: a number that is not finite, or not finite in the single precision
// the reader stores it in (a double past the largest float in a vector, say). The writer of the
// record's owner names the owner too (For).
class UnwritableNumber : public std::runtime_error {
 public:
  // `what` names the number ("the value of \"Scale\""), `reason` says why it cannot be written.
  UnwritableNumber(const std::string& what, const std::string& reason);

  // The whole message, with the owner: `kind` such as "the object", and its name.
  std::string For(const char* kind, const std::string& name) const;

 private:
  std::string what_;
  std::string reason_;
};

// Writes the record of `property` with `value` as its "Value"; flags, name and curves come from
// the property itself, so a caller may pass a transformed value (a light colour times 255, an
// asset's name). Instantiated for double (a real property's value, see
// YamlNumber::WriteReal), float (a real read in single precision), DoublePrecision, glm::vec3,
// glm::mat4, bool, std::string, glm::vec4, ScaledColour and int.
template <typename V>
void SerializeProperty(SceneEmitter& emitter, Property* property, const V& value);

// Writes "Curves" for the children of a vector or colour property, holding exactly the children
// whose curve has keyframes; writes nothing when none has. Every child must be animatable.
void SerializeCurves(SceneEmitter& emitter, const std::vector<Property*>& children);

// Writes one curve record under `key`; nothing for a null sampler or one without keyframes.
void SerializeCurve(SceneEmitter& emitter, const std::string& key, CurveSampler* sampler);

// Checks of values read from a file: each throws std::runtime_error naming `key` when a number
// is infinite or not a number, and otherwise returns the value.
double RequireFinite(const std::string& key, double value);
glm::vec3 RequireFinite(const std::string& key, const glm::vec3& value);
glm::vec4 RequireFinite(const std::string& key, const glm::vec4& value);
glm::mat4 RequireFinite(const std::string& key, const glm::mat4& value);
