/*
 * Tests how the scene manager writes scenes to YAML files and reads them back: single property
 * records, whole hierarchies with their components, and the asset section with textures, meshes,
 * materials and shader programs. SceneFileTest builds on SceneManagerFixture, using its manager_,
 * curves_, log_ and path helpers. Record writes one property through a SceneEmitter set up like a
 * save and parses it back, Child finds an object among the root's children, and Logged counts log
 * lines. Most tests either build a scene, save it with SaveScene, load it with LoadScene and
 * compare, or write YAML text with WriteText and load that. A successful load becomes the
 * manager's current scene, while a failed load returns null and leaves the current scene in place.
 */
#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <fstream>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "every_component_scene.h"
#include "properties/boolean_property.h"
#include "properties/choice_property.h"
#include "properties/color_property.h"
#include "properties/double_property.h"
#include "properties/file_property.h"
#include "properties/int_property.h"
#include "properties/mat4_property.h"
#include "properties/range_property.h"
#include "properties/vec3_property.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "resource/shader_program.h"
#include "resource/texture.h"
#include "scene/components/camera.h"
#include "scene/components/cone.h"
#include "scene/components/cylinder.h"
#include "scene/components/directional_light.h"
#include "scene/components/geometry.h"
#include "scene/components/mesh_renderer.h"
#include "scene/components/particle_system.h"
#include "scene/components/plane.h"
#include "scene/components/plane_collider.h"
#include "scene/components/point_light.h"
#include "scene/components/ring.h"
#include "scene/components/sphere.h"
#include "scene/components/sphere_collider.h"
#include "scene/components/surface_of_revolution.h"
#include "scene/components/transform.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scenemanager/property_record.h"
#include "scene/scenemanager/scene_emitter.h"
#include "scene/scenemanager/yaml_glm.h"
#include "scene/scenemanager/yaml_number.h"
#include "scene_manager_fixture.h"

namespace {

using Keys = std::vector<std::pair<float, float>>;

// Keys come out in the order the document holds them, duplicates included, so comparing the result
// also checks the writer's key order and that same-named siblings are both kept.
std::vector<std::string> MapKeys(const YAML::Node& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.first.as<std::string>());
  return keys;
}

// Adds helpers over SceneManagerFixture, plus two pieces of state: text_, the last text Record
// emitted, kept for failure messages, and hidden_seen_, what the hidden-changed event reported.
class SceneFileTest : public SceneManagerFixture {
 public:
  // Registered on a property's hidden_changed_ event; each call appends the value passed, so the
  // vector shows both how many times the event fired and with what.
  void OnHidden(bool hidden) { hidden_seen_.push_back(hidden); }

 protected:
  // An emitter with the settings of a save.
  static void Configure(YAML::Emitter& emitter) {
    // Four-space indentation is what the kept and expected texts assume, such as "Hierarchy:\n
    // {}".
    emitter.SetIndent(4);
    // Five significant digits is the base precision;
    // RealsAreWrittenWithFiveSignificantDigitsWhenThoseKeepTheValue checks which values are
    // written with more.
    emitter.SetFloatPrecision(5);
    emitter.SetDoublePrecision(5);
    // Flow sequences put a vector on one line, as in "Value: [1, 2.5, 0]", which several tests
    // search the text for.
    emitter.SetSeqFormat(YAML::Flow);
  }

  // The record of `property` with `value`, written and parsed back: the map under its name.
  template <typename V>
  YAML::Node Record(Property& property, const V& value) {
    // The YAML::Emitter inside SceneEmitter is reached through Yaml() and set up before anything
    // is written.
    SceneEmitter emitter;
    Configure(emitter.Yaml());
    // SerializeProperty writes a key and its record, so it needs an enclosing map to be valid
    // YAML.
    emitter << YAML::BeginMap;
    SerializeProperty(emitter, &property, value);
    emitter << YAML::EndMap;
    // Kept so that a failing expectation can print the whole emitted text.
    text_ = emitter.c_str();
    // The document is a one-entry map keyed by the property's name; indexing by that name gives
    // the record itself.
    return YAML::Load(text_)[property.GetName()];
  }

  // Times and values pair by index: t[i] with y[i]. For example t {0, 1.5} and y {2, -1} give keys
  // (0, 2) and (1.5, -1).
  TestCurve* CurveWith(CurveType type, bool wrap, const std::vector<float>& t,
                       const std::vector<float>& y) {
    // The fixture's curves_ makes and keeps the curve; the property only holds the pointer.
    return curves_.Make(type, wrap, t, y);
  }

  // An unchecked cast. It is only valid for curves made through the fixture's factory, which the
  // tests also rely on for curves that reading creates.
  static TestCurve* AsTest(CurveSampler* curve) { return static_cast<TestCurve*>(curve); }

  // The only object of that name among the root's children.
  static SceneObject* Child(Scene& scene, const std::string& name) {
    // Only direct children of the root are searched, and the first match wins. With two siblings
    // of the same name, the later one is never returned.
    for (SceneObject* object : scene.GetSceneRoot()->GetChildren()) {
      if (object->GetName() == name) return object;
    }
    // Null when no root child has that name; callers that dereference directly depend on the name
    // being present.
    return nullptr;
  }

  // Exactly one match is required, so a message logged twice fails just as a missing one does.
  bool Logged(const std::string& line, Priority priority) const {
    return std::count(log_.begin(), log_.end(), LogLine(line, priority)) == 1;
  }

  std::string text_;
  std::vector<bool> hidden_seen_;
};

// --- Property records -------------------------------------------------------------------------

TEST_F(SceneFileTest, RealsAreWrittenWithFiveSignificantDigitsWhenThoseKeepTheValue) {
  // Values that five digits give back are written as files have always held them; the others
  // with the fewest digits that give them back.
  const std::pair<double, const char*> cases[] = {
      {0.1, "0.1"},          {1.0, "1"},           {0.05, "0.05"},          {255.0, "255"},
      {0.00001, "1e-05"},    {100000.0, "1e+05"},  {1.5e20, "1.5e+20"},     {-0.0, "-0"},
      {12345.0, "12345"},    {3.14159265, "3.14159265"},  {123456.0, "123456"},
      {123456.789, "123456.789"},  {1.0 / 3.0, "0.3333333333333333"},
      {1.2345678e-7, "1.2345678e-07"},  {static_cast<double>(0.1f), "0.1"},
      {static_cast<double>(1234.5678f), "1234.5677"},
  };
  // Each case starts from a fresh property holding 7.0, so the Set is a real change. The last two
  // cases are doubles that hold a float exactly; each is expected with the shortest text of that
  // float (0.1, 1234.5677), not the longer text of the double.
  for (const auto& c : cases) {
    DoubleProperty property("P", 7.0);
    property.Set(c.first);
    const YAML::Node record = Record(property, property.Get());
    // Scalar() compares the exact characters written, not the parsed number.
    EXPECT_EQ(record["Value"].Scalar(), c.second) << text_;
  }
  // Vector parts are floats and are written with the shortest float text: 3.1415927 rather than
  // five digits, and 1/3 as 0.33333334.
  Vec3Property vector("V", glm::vec3(3.14159265f, 123456.789f, 1.0f / 3.0f));
  EXPECT_EQ(text_ = YAML::Dump(Record(vector, vector.Get())["Value"]),
            "[3.1415927, 123456.79, 0.33333334]");
}

TEST_F(SceneFileTest, DoubleRecordGetsACurveOnlyOnceItHasKeyframes) {
  DoubleProperty property("Speed", 2.0);
  // Without a curve the record holds only Value.
  EXPECT_EQ(MapKeys(Record(property, property.Get())), std::vector<std::string>{"Value"});
  // A curve with no keyframes counts as no curve.
  property.curve_ = curves_.Make();
  EXPECT_EQ(MapKeys(Record(property, property.Get())), std::vector<std::string>{"Value"});
  // With keyframes the record gains a Curve map keyed Interpolation, Wrap and Frames, in that
  // order.
  property.curve_ = CurveWith(CurveType::CatmullRom, true, {0, 1.5f}, {2, -1});
  const YAML::Node record = Record(property, property.Get());
  EXPECT_EQ(MapKeys(record), (std::vector<std::string>{"Value", "Curve"}));
  EXPECT_EQ(MapKeys(record["Curve"]), (std::vector<std::string>{"Interpolation", "Wrap", "Frames"}));
  EXPECT_EQ(record["Curve"]["Interpolation"].as<std::string>(), "CatmullRom");
  EXPECT_TRUE(record["Curve"]["Wrap"].as<bool>());
  // Frames flattens the keys into time, value pairs: (0, 2) and (1.5, -1) become [0, 2, 1.5, -1].
  EXPECT_EQ(record["Curve"]["Frames"].as<std::vector<float>>(), (std::vector<float>{0, 2, 1.5f, -1}));

  // Reading into a fresh property starting at 0.0 shows that the curve is restored without
  // touching the value.
  DoubleProperty read("Speed", 0.0);
  manager_->DeserializeBaseProperty(record, read);
  ASSERT_NE(read.curve_, nullptr);
  EXPECT_EQ(read.curve_->GetCurveType(), CurveType::CatmullRom);
  EXPECT_TRUE(read.curve_->GetWrap());
  EXPECT_EQ(AsTest(read.curve_)->Keys(), (Keys{{0, 2}, {1.5f, -1}}));
  // The value is the caller's to apply; curves are never evaluated on reading.
  EXPECT_EQ(read.Get(), 0.0);
}

TEST_F(SceneFileTest, VectorRecordHoldsOnlyTheAnimatedAndHiddenParts) {
  Vec3Property property("Translation", glm::vec3(1, 2.5f, 0));
  property.GetPropertyY()->curve_ = CurveWith(CurveType::Bezier, false, {0, 2}, {1, 3.5f});
  property.GetPropertyX()->curve_ = curves_.Make();  // no keyframes: not written
  property.GetPropertyZ()->SetHidden(true);
  property.SetLocked(true);
  const YAML::Node record = Record(property, property.Get());
  // Key order is Locked, Value, Curves, then the hidden flag of each hidden part. X's empty curve
  // is left out, so Curves holds Y alone.
  EXPECT_EQ(MapKeys(record), (std::vector<std::string>{"Locked", "Value", "Curves", "Hidden Z"}));
  EXPECT_EQ(MapKeys(record["Curves"]), std::vector<std::string>{"Y"});
  EXPECT_EQ(record["Value"].as<glm::vec3>(), glm::vec3(1, 2.5f, 0));
  // Checks the text itself: the value is one flow line, and 2.5 and 0 are written without padding
  // digits.
  EXPECT_NE(text_.find("Value: [1, 2.5, 0]"), std::string::npos) << text_;

  Vec3Property read("Translation", glm::vec3(0));
  manager_->DeserializeBaseProperty(record, read);
  // X had an empty curve when written; it reads back as none.
  EXPECT_EQ(read.GetPropertyX()->curve_, nullptr);
  EXPECT_EQ(read.GetPropertyZ()->curve_, nullptr);
  ASSERT_NE(read.GetPropertyY()->curve_, nullptr);
  EXPECT_EQ(read.GetPropertyY()->curve_->GetCurveType(), CurveType::Bezier);
  EXPECT_FALSE(read.GetPropertyY()->curve_->GetWrap());
  EXPECT_EQ(AsTest(read.GetPropertyY()->curve_)->Keys(), (Keys{{0, 1}, {2, 3.5f}}));
  // Locked and the per-part Hidden flag are restored from their keys.
  EXPECT_TRUE(read.IsLocked());
  EXPECT_TRUE(read.GetPropertyZ()->IsHidden());
  EXPECT_FALSE(read.GetPropertyX()->IsHidden());
}

TEST_F(SceneFileTest, ColourRecordCarriesTheCurvesOfItsChannels) {
  ColorProperty property("Tint", true, glm::vec4(0.25f, 0.5f, 0.75f, 1));
  // A colour's channels are DoubleProperty children looked up by the names R, G, B and A; only the
  // alpha channel is animated here.
  dynamic_cast<DoubleProperty*>(property.GetProperty("A"))->curve_ =
      CurveWith(CurveType::BSpline, false, {0, 1, 2}, {1, 0, 1});
  const YAML::Node record = Record(property, property.Get());
  // Neither Locked nor any Hidden key is written when the flags are not set.
  EXPECT_EQ(MapKeys(record), (std::vector<std::string>{"Value", "Curves"}));
  EXPECT_EQ(MapKeys(record["Curves"]), std::vector<std::string>{"A"});
  EXPECT_EQ(record["Value"].as<glm::vec4>(), glm::vec4(0.25f, 0.5f, 0.75f, 1));

  ColorProperty read("Tint", true, glm::vec4(1));
  manager_->DeserializeBaseProperty(record, read);
  // The curve is restored on the channel of the same name; the other channels stay without one.
  auto* alpha = dynamic_cast<DoubleProperty*>(read.GetProperty("A"));
  ASSERT_NE(alpha->curve_, nullptr);
  EXPECT_EQ(alpha->curve_->GetCurveType(), CurveType::BSpline);
  EXPECT_EQ(AsTest(alpha->curve_)->Keys(), (Keys{{0, 1}, {1, 0}, {2, 1}}));
  EXPECT_EQ(dynamic_cast<DoubleProperty*>(read.GetProperty("R"))->curve_, nullptr);
}

TEST_F(SceneFileTest, ValueKindsRoundTrip) {
  glm::mat4 matrix(0.0f);
  // Element k goes to column k / 4, row k % 4, so column c, row r holds 4c + r.
  for (int k = 0; k < 16; ++k) matrix[k / 4][k % 4] = static_cast<float>(k);
  Mat4Property mat("M", matrix);
  const YAML::Node mat_record = Record(mat, mat.Get());
  // Column by column: element k is row k mod 4 of column k div 4.
  EXPECT_EQ(mat_record["Value"].as<std::vector<float>>()[6], 6.0f);
  EXPECT_EQ(mat_record["Value"].as<glm::mat4>(), matrix);

  BooleanProperty flag("On", true);
  EXPECT_TRUE(Record(flag, flag.Get())["Value"].as<bool>());
  // Booleans are written as the words true and false.
  EXPECT_EQ(Record(flag, flag.Get())["Value"].Scalar(), "true");
  IntProperty count("Count", false, -7);
  EXPECT_EQ(Record(count, count.Get())["Value"].as<int>(), -7);
  FileProperty file("Curve", FileType::Curve, "assets/vase.apts");
  EXPECT_EQ(Record(file, file.Get())["Value"].as<std::string>(), "assets/vase.apts");
  RangeProperty range("Width", 0, 1, 0.3, 0.1);
  // Compared as floats, since a real read back may be the float nearest the written text.
  EXPECT_FLOAT_EQ(Record(range, range.Get())["Value"].as<float>(), 0.3f);
}

// Every real the save writes comes back as the value it had: vectors, colours and keyframes as
// floats, the values of real properties as doubles (a double whose shortest text is a float's,
// like 0.1, reads as that float, as files have always been read).
TEST_F(SceneFileTest, RealsKeepTheirValueThroughAFile) {
  // Covers negative zero, the smallest subnormals, the float limits and values needing up to nine
  // digits.
  const std::vector<float> floats = {
      1234.5678f, 0.000123456f, 98765.4321f, 33.341667f, -0.0f, 1e-45f, 3e-42f,
      std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
      -std::numeric_limits<float>::max(), -2.5e-7f, 1.0f / 3.0f, 16777216.0f, 0.1f, 123456.789f,
      -98765.43f, 1e30f, 7.0f, 0.30000001f, 2.0f / 3.0f, 1e-38f};
  // Doubles, each with what it reads back as: itself, but a double whose text is a float's
  // (0.1, 1e-40) as that float.
  const std::vector<std::pair<double, double>> doubles = {
      {3.14159265, 3.14159265}, {1234.5678, 1234.5678}, {1.0 / 3.0, 1.0 / 3.0},
      {0.123456789012345, 0.123456789012345}, {1e-300, 1e-300}, {4.9e-324, 4.9e-324},
      {1e300, 1e300}, {-0.0, -0.0}, {2e10 / 3, 2e10 / 3},
      {static_cast<double>(1.0f / 3.0f), static_cast<double>(1.0f / 3.0f)},
      {123456.789, 123456.789}, {-7.25, -7.25}, {1.234567e-7, static_cast<double>(1.234567e-7f)},
      {16777217.0, 16777217.0}, {static_cast<double>(1e-45f), static_cast<double>(1e-45f)},
      {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
      {0.1, static_cast<double>(0.1f)}, {1e-40, static_cast<double>(1e-40f)},
      {0.3, static_cast<double>(0.3f)}};
  // Colour channels, which a light's record holds times 255.
  std::vector<float> channels = {0.0f, 1.0f, 1.0f / 3.0f, 0.1234567f, 0.999999f, 1e-45f, 0.7f};
  // A fixed seed makes the random channels the same on every run.
  std::mt19937 random(23);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Most channels are some float divided by 255 in single precision, as files have always held
  // them; the few that are none are kept through the exact product instead. Both kinds are here.
  const auto reachable = [](float c) {
    // The float product c * 255 is where a file value for the channel would be, give or take
    // rounding.
    float x = c * 255.0f;
    // Steps eight floats down, so the loop below checks seventeen neighbouring floats: eight below
    // the product, the product itself and eight above.
    for (int step = 0; step < 8; ++step) x = std::nextafter(x, -INFINITY);
    for (int step = 0; step < 17; ++step, x = std::nextafter(x, INFINITY)) {
      // For example c = 0.5 gives 127.5, and 127.5 / 255 is exactly 0.5, so 0.5 counts as
      // reachable.
      if (x / 255.0f == c) return true;
    }
    return false;
  };
  int unreachable = 0;
  // Draws until there are at least 400 channels and at least four of them cannot be reached by any
  // nearby float divided by 255.
  while (channels.size() < 400 || unreachable < 4) {
    const float c = unit(random);
    channels.push_back(c);
    if (!reachable(c)) ++unreachable;
  }
  EXPECT_GE(unreachable, 4);

  Scene* scene = manager_->NewScene("Numbers");
  // Each light uses four channels, so objects covers every channel at least once: with 400
  // channels this is max(21, 100) = 100. Floats and doubles wrap around through the modulo lambdas
  // below.
  const std::size_t objects = std::max(floats.size(), std::max(doubles.size(), channels.size()) / 4);
  const auto f = [&](std::size_t i) { return floats[i % floats.size()]; };
  const auto channel = [&](std::size_t i) { return channels[i % channels.size()]; };
  for (std::size_t i = 0; i < objects; ++i) {
    SceneObject* object = scene->CreatePointLight("Light " + std::to_string(i));
    // Three consecutive floats per translation, so every float appears in every component position
    // across the objects.
    object->GetTransform()->translation_.Set(glm::vec3(f(i), f(i + 1), f(i + 2)));
    auto* light = object->GetComponent<PointLight>(ComponentType::Light);
    light->diffuse_.Set(glm::vec4(channel(4 * i), channel(4 * i + 1), channel(4 * i + 2),
                                  channel(4 * i + 3)));
    // Keys take floats at offsets 0, 5, 3 and 7, so times and values come from different entries.
    light->quad_atten_.curve_ = CurveWith(CurveType::Bezier, false, {f(i), f(i + 5)},
                                          {f(i + 3), f(i + 7)});
    SceneObject* eye = scene->CreateCamera("Camera " + std::to_string(i));
    auto* camera = eye->GetComponent<Camera>(ComponentType::Camera);
    // Near plane and field of view come from neighbouring entries of doubles; each entry pairs a
    // written value with what it must read back as.
    camera->near_plane_.Set(doubles[i % doubles.size()].first);
    camera->fov_.Set(doubles[(i + 1) % doubles.size()].first);
  }

  const std::string path = PathOf("numbers.yaml");
  ASSERT_TRUE(manager_->SaveScene("Numbers", path, *scene));
  Scene* loaded = manager_->LoadScene(path);
  // The first log line of a failed load is the general "Could not load scene" message, so the
  // second one, if any, holds the cause.
  ASSERT_NE(loaded, nullptr) << (log_.size() > 1 ? log_[1].first : "");
  // == alone would accept 0.0 for -0.0; the sign bit check tells them apart.
  const auto same = [](auto a, auto b) {
    return a == b && std::signbit(a) == std::signbit(b);
  };
  for (std::size_t i = 0; i < objects; ++i) {
    SceneObject* object = Child(*loaded, "Light " + std::to_string(i));
    ASSERT_NE(object, nullptr);
    const glm::vec3 position = object->GetTransform()->translation_.Get();
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(same(position[k], f(i + k))) << position[k] << " for " << f(i + k);
    }
    auto* light = object->GetComponent<PointLight>(ComponentType::Light);
    // A light's colour has no alpha of its own.
    const glm::vec4 colour = light->diffuse_.Get();
    // Only the three colour channels are compared; the fourth was set but a light keeps no alpha
    // of its own.
    for (int k = 0; k < 3; ++k) {
      // Exact equality, for the unreachable channels too; hexfloat prints the exact bits when it
      // fails.
      EXPECT_EQ(colour[k], channel(4 * i + k)) << std::hexfloat << channel(4 * i + k);
    }
    ASSERT_NE(light->quad_atten_.curve_, nullptr);
    const Keys keys = AsTest(light->quad_atten_.curve_)->Keys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_TRUE(same(keys[0].first, f(i)) && same(keys[0].second, f(i + 3)) &&
                same(keys[1].first, f(i + 5)) && same(keys[1].second, f(i + 7)))
        << keys[0].first << " " << keys[0].second << " " << keys[1].first << " "
        << keys[1].second;
    auto* camera = Child(*loaded, "Camera " + std::to_string(i))->GetComponent<Camera>(
        ComponentType::Camera);
    const auto near = doubles[i % doubles.size()];
    const auto fov = doubles[(i + 1) % doubles.size()];
    // Compared against the expected reading, so 0.1 is expected back as the float 0.1f widened to
    // double.
    EXPECT_TRUE(same(camera->near_plane_.Get(), near.second)) << near.first;
    EXPECT_TRUE(same(camera->fov_.Get(), fov.second)) << fov.first;
  }
}

// A light's colour read from a file and saved again keeps its text: of the products with 255
// that give the channel back, the one the file held.
TEST_F(SceneFileTest, LightColoursKeepTheTextsTheyWereReadFrom) {
  std::string text = "Name: Lights\nAnimation Length: 0\nAnimation FPS: 0\nHierarchy:\n";
  std::vector<std::string> values;
  // Tenths from 0 to 255 in steps of 0.3, giving 851 texts formatted as the writer formats floats.
  for (int tenth = 0; tenth <= 2550; tenth += 3) {
    values.push_back(YamlNumber::Format(static_cast<float>(tenth) / 10.0f));
  }
  // Three texts per light with 255 alpha; 283 lights use 849 values, and the last two values are
  // left over.
  for (std::size_t i = 0; i + 3 <= values.size(); i += 3) {
    text += "    L" + std::to_string(i) + ":\n        Components:\n            PointLight:\n" +
            "                Diffuse:\n                    Value: [" + values[i] + ", " +
            values[i + 1] + ", " + values[i + 2] + ", 255]\n";
  }
  const std::string path = PathOf("lights.yaml");
  {
    // The stream closes at the end of the block, so the whole text is on disk before LoadScene
    // opens it.
    std::ofstream out(path);
    out << text;
  }
  Scene* loaded = manager_->LoadScene(path);
  ASSERT_NE(loaded, nullptr) << (log_.size() > 1 ? log_[1].first : "");
  const std::string again = PathOf("again.yaml");
  ASSERT_TRUE(manager_->SaveScene("Lights", again, *loaded));
  const std::string saved = ReadText(again);
  for (std::size_t i = 0; i + 3 <= values.size(); i += 3) {
    const std::string line = "Value: [" + values[i] + ", " + values[i + 1] + ", " +
                             values[i + 2] + ", 255]";
    // Every light's line must come back character for character, not merely as equal numbers.
    EXPECT_NE(saved.find(line), std::string::npos) << line;
  }
}

TEST_F(SceneFileTest, GlmDecodersAcceptOnlySequencesOfTheirLength) {
  const char* const refused_vec3[] = {"[1, 2]", "[1, 2, 3, 4]", "{x: 1, y: 2, z: 3}", "7",
                                      "[1, two, 3]", "[1, [2], 3]"};
  for (const char* text : refused_vec3) {
    SCOPED_TRACE(text);
    // Each text is refused by throwing: too short, too long, a map, a lone scalar, a non-number
    // and a nested sequence.
    EXPECT_THROW(YAML::Load(text).as<glm::vec3>(), YAML::Exception);
  }
  EXPECT_THROW(YAML::Load("[1, 2, 3]").as<glm::vec4>(), YAML::Exception);
  // A mat4 needs sixteen numbers; four is refused rather than padded.
  EXPECT_THROW(YAML::Load("[1, 2, 3, 4]").as<glm::mat4>(), YAML::Exception);
  EXPECT_EQ(YAML::Load("[1, 2, 3]").as<glm::vec3>(), glm::vec3(1, 2, 3));
}

TEST_F(SceneFileTest, FlagsAreAppliedAsTheRecordSays) {
  Vec3Property vec("V", glm::vec3(0));
  manager_->DeserializeBaseProperty(YAML::Load("{Value: [0, 0, 0], Hidden X: false}"), vec);
  EXPECT_TRUE(vec.GetPropertyX()->IsHidden());
  EXPECT_FALSE(vec.GetPropertyY()->IsHidden());

  // The property starts locked and hidden, so a record saying false must actively clear both.
  DoubleProperty property("P", 1.0);
  property.SetLocked(true);
  property.SetHidden(true);
  // From here on, every hidden change of the property is appended to hidden_seen_.
  property.hidden_changed_.Add(this, &SceneFileTest::OnHidden);
  manager_->DeserializeBaseProperty(YAML::Load("{Locked: false, Hidden: false}"), property);
  EXPECT_FALSE(property.IsLocked());
  EXPECT_FALSE(property.IsHidden());
  // Clearing Hidden fires the event exactly once, with false.
  EXPECT_EQ(hidden_seen_, std::vector<bool>{false});

  DoubleProperty bad("P", 1.0);
  // A flag that is not a boolean makes DeserializeBaseProperty throw rather than skip the key.
  EXPECT_THROW(manager_->DeserializeBaseProperty(YAML::Load("{Hidden: maybe}"), bad),
               YAML::Exception);
}

TEST_F(SceneFileTest, CurveRecordsReadByTheirKeys) {
  struct Case {
    const char* record;
    CurveType type;
    bool wrap;
    Keys keys;
  };
  // Shows the defaults: an unknown interpolation name reads as Linear, a missing Wrap as false,
  // and an odd trailing number in Frames is dropped, so [0, 1, 5] gives one key.
  const Case cases[] = {
      {"{Interpolation: Bezier, Wrap: true, Frames: [0, 1, 1, 2, 2, 1]}", CurveType::Bezier, true,
       {{0, 1}, {1, 2}, {2, 1}}},
      {"{Interpolation: Spline, Frames: []}", CurveType::Linear, false, {}},
      {"{Interpolation: BSpline, Frames: [0, 1, 5]}", CurveType::BSpline, false, {{0, 1}}},
      {"{}", CurveType::Linear, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    // Reading makes a new curve; AsTest may cast it because the fixture's factory made it.
    CurveSampler* curve = manager_->DeserializeCurve(YAML::Load(c.record));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetCurveType(), c.type);
    EXPECT_EQ(curve->GetWrap(), c.wrap);
    EXPECT_EQ(AsTest(curve)->Keys(), c.keys);
  }
  // Refused records throw: frames that are not numbers, a Wrap that is not a boolean, Frames as a
  // map, and a record that is not a map at all.
  const char* const refused[] = {"{Frames: [0, one]}", "{Frames: [0, 1, x]}", "{Wrap: sometimes}",
                                 "{Frames: {a: 1}}", "[Bezier]", "Bezier"};
  for (const char* record : refused) {
    SCOPED_TRACE(record);
    EXPECT_THROW(manager_->DeserializeCurve(YAML::Load(record)), YAML::Exception);
  }
}

// --- Hierarchy and components -----------------------------------------------------------------

TEST_F(SceneFileTest, ComponentsRoundTripWithTheirProperties) {
  Scene* scene = manager_->NewScene("Parts");
  // The fixture fills the scene with one object per component kind, holding values but no curves
  // or flags.
  AddEveryComponentKind(*scene, curves_, EveryComponentDetail::kValues);

  const std::string path = PathOf("parts.yaml");
  manager_->SaveScene("Parts", path, *scene);
  const std::string text = ReadText(path);
  // Colours are written times 255: a diffuse of (1, 0.5, 0, 1) becomes [255, 127.5, 0, 255].
  EXPECT_NE(text.find("Value: [255, 127.5, 0, 255]"), std::string::npos) << text;
  EXPECT_EQ(text.find("Orthographic View Width"), std::string::npos);
  // Cleared so that only the load's own messages are checked.
  log_.clear();
  Scene* loaded = manager_->LoadScene(path);
  ASSERT_NE(loaded, nullptr) << (log_.size() > 1 ? log_[1].first : "");
  EXPECT_TRUE(log_.empty()) << log_.front().first;

  std::vector<std::string> names;
  for (SceneObject* object : loaded->GetSceneRoot()->GetChildren()) {
    names.push_back(object->GetName());
  }
  // Root children come back in the order they were saved.
  EXPECT_EQ(names, (std::vector<std::string>{"Ball", "Ring", "Lamp", "Sun", "Eye", "Pot", "Floor",
                                             "Cone", "Can", "Vase", "Sparks", "Bumper", "Ground"}));

  SceneObject* ball = Child(*loaded, "Ball");
  EXPECT_EQ(ball->GetTransform()->translation_.Get(), glm::vec3(1, 2, 3));
  EXPECT_EQ(ball->GetTransform()->rotation_.Get(), glm::vec3(10, 20, 30));
  EXPECT_EQ(ball->GetTransform()->scale_.Get(), glm::vec3(2, 2, 0.5f));
  ASSERT_NE(ball->GetComponent<Sphere>(ComponentType::Geometry), nullptr);
  EXPECT_EQ(ball->GetComponent<Sphere>(ComponentType::Geometry)->roundness_.Get(), 0.25);
  EXPECT_EQ(ball->GetComponent<Sphere>(ComponentType::Geometry)->subdivisions_.Get(), 2);
  // Material references are stored by name and resolved to the loaded scene's asset of that name.
  EXPECT_EQ(ball->GetComponent<MeshRenderer>(ComponentType::MeshRenderer)->GetMaterial(),
            loaded->GetAssetManager().GetMaterial("Textured Material"));

  auto* loaded_ring = Child(*loaded, "Ring")->GetComponent<Ring>(ComponentType::Geometry);
  ASSERT_NE(loaded_ring, nullptr);
  EXPECT_EQ(loaded_ring->subdivisions_.Get(), 4);
  // The width is read as the float nearest 0.1, widened to double.
  EXPECT_DOUBLE_EQ(loaded_ring->width_.Get(), static_cast<double>(0.1f));

  auto* loaded_point = Child(*loaded, "Lamp")->GetComponent<PointLight>(ComponentType::Light);
  ASSERT_NE(loaded_point, nullptr);
  EXPECT_EQ(loaded_point->diffuse_.Get(), glm::vec4(1, 0.5f, 0, 1));
  EXPECT_EQ(loaded_point->quad_atten_.Get(), 0.5);
  EXPECT_EQ(loaded_point->const_atten_.Get(), 0.75);
  EXPECT_DOUBLE_EQ(loaded_point->linear_atten_.Get(), static_cast<double>(0.07f));
  // A loaded point light is registered among the scene's light sources under its object's uid.
  EXPECT_TRUE(loaded->GetLightSources().count(Child(*loaded, "Lamp")->GetUID()) == 1);

  auto* sun = Child(*loaded, "Sun")->GetComponent<DirectionalLight>(ComponentType::Light);
  ASSERT_NE(sun, nullptr);
  const glm::vec4 ambient = sun->ambient_.Get();
  EXPECT_NEAR(ambient.x, 0.2f, 1e-6f);
  EXPECT_NEAR(ambient.y, 0.4f, 1e-6f);
  EXPECT_NEAR(ambient.z, 0.6f, 1e-6f);

  auto* eye = Child(*loaded, "Eye")->GetComponent<Camera>(ComponentType::Camera);
  ASSERT_NE(eye, nullptr);
  EXPECT_EQ(eye->render_width_.Get(), 640);
  EXPECT_EQ(eye->render_height_.Get(), 480);
  EXPECT_EQ(eye->near_plane_.Get(), 0.5);
  EXPECT_EQ(eye->far_plane_.Get(), 50.0);
  EXPECT_FALSE(eye->perspective_.Get());
  EXPECT_EQ(eye->fov_.Get(), 60.0);
  EXPECT_EQ(eye->orthographic_width_.Get(), 5.0);

  auto* pot = Child(*loaded, "Pot")->GetComponent<Geometry>(ComponentType::Geometry);
  ASSERT_NE(pot, nullptr);
  EXPECT_EQ(pot->GetType(), ComponentType::Geometry);
  EXPECT_EQ(pot->GetMesh(), loaded->GetAssetManager().GetMesh("Teapot"));
  EXPECT_EQ(Child(*loaded, "Floor")->GetComponent<Plane>(ComponentType::Geometry)->subdivisions_.Get(), 5);
  EXPECT_EQ(Child(*loaded, "Cone")->GetComponent<Cone>(ComponentType::Geometry)->subdivisions_.Get(), 1);
  EXPECT_EQ(Child(*loaded, "Can")->GetComponent<Cylinder>(ComponentType::Geometry)->subdivisions_.Get(), 2);
  EXPECT_EQ(Child(*loaded, "Vase")
                ->GetComponent<SurfaceOfRevolution>(ComponentType::Geometry)
                ->quality_.Get(),
            2);
  auto* sparks = Child(*loaded, "Sparks")->GetComponent<ParticleSystem>(ComponentType::ParticleSystem);
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(sparks->period_.Get(), 0.5);
  EXPECT_EQ(sparks->restitution_.Get(), 1.5);
  EXPECT_EQ(sparks->material_.Get(), loaded->GetAssetManager().GetMaterial("Blinn-Phong Material"));
  EXPECT_NE(Child(*loaded, "Sparks")->GetComponent<Sphere>(ComponentType::Geometry), nullptr);
  EXPECT_EQ(Child(*loaded, "Bumper")->GetComponent<SphereCollider>(ComponentType::Collider)->radius_.Get(), 2.0);
  auto* ground = Child(*loaded, "Ground")->GetComponent<PlaneCollider>(ComponentType::Collider);
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->width_.Get(), 3.0);
  EXPECT_EQ(ground->height_.Get(), 4.0);

  // Saving the loaded scene again writes the same text.
  const std::string again = PathOf("again.yaml");
  // Saving the loaded scene must give identical text, so every value read keeps enough to be
  // written back the same.
  manager_->SaveScene("Parts", again, *loaded);
  EXPECT_EQ(ReadText(again), text);
}

TEST_F(SceneFileTest, AnimatedPropertiesKeepTheirCurvesThroughAFile) {
  Scene* scene = manager_->NewScene("Animated");
  SceneObject* object = scene->CreatePointLight("Lamp");
  auto* light = object->GetComponent<PointLight>(ComponentType::Light);
  // Curves are set on a plain real property, one channel of a colour and one part of a vector, the
  // three places a curve can sit.
  light->quad_atten_.curve_ = CurveWith(CurveType::Bezier, true, {0, 1}, {0.1f, 0.9f});
  dynamic_cast<DoubleProperty*>(light->diffuse_.GetProperty("G"))->curve_ =
      CurveWith(CurveType::Linear, false, {0, 2}, {0.5f, 1});
  object->GetTransform()->translation_.GetPropertyX()->curve_ =
      CurveWith(CurveType::CatmullRom, false, {0, 1, 2}, {0, 4, 0});

  // RoundTrip, from the fixture, saves the scene and loads it back.
  Scene* loaded = RoundTrip(*scene);
  ASSERT_NE(loaded, nullptr);
  SceneObject* lamp = Child(*loaded, "Lamp");
  auto* read = lamp->GetComponent<PointLight>(ComponentType::Light);
  ASSERT_NE(read->quad_atten_.curve_, nullptr);
  EXPECT_EQ(read->quad_atten_.curve_->GetCurveType(), CurveType::Bezier);
  EXPECT_TRUE(read->quad_atten_.curve_->GetWrap());
  EXPECT_EQ(AsTest(read->quad_atten_.curve_)->Keys(), (Keys{{0, 0.1f}, {1, 0.9f}}));
  // Curves of light colours are stored unscaled.
  auto* green = dynamic_cast<DoubleProperty*>(read->diffuse_.GetProperty("G"));
  ASSERT_NE(green->curve_, nullptr);
  // The channel's keys return unchanged, unlike the colour's value, which is written times 255.
  EXPECT_EQ(AsTest(green->curve_)->Keys(), (Keys{{0, 0.5f}, {2, 1}}));
  EXPECT_EQ(dynamic_cast<DoubleProperty*>(read->diffuse_.GetProperty("R"))->curve_, nullptr);
  auto* x = lamp->GetTransform()->translation_.GetPropertyX();
  ASSERT_NE(x->curve_, nullptr);
  EXPECT_EQ(AsTest(x->curve_)->Keys(), (Keys{{0, 0}, {1, 4}, {2, 0}}));
  EXPECT_EQ(lamp->GetTransform()->translation_.GetPropertyY()->curve_, nullptr);
}

TEST_F(SceneFileTest, ObjectFlagsChildrenAndInternalObjects) {
  Scene* scene = manager_->NewScene("Tree");
  SceneObject* parent = scene->CreateSceneObject("Parent");
  parent->SetEnabled(false);
  parent->SetHidden(true);
  SceneObject* child = scene->CreateSceneObject("Child");
  child->SetParent(*parent);
  // A second child with the same name is written as a second "Child" key, and both come back.
  SceneObject* twin = scene->CreateSceneObject("Child");
  twin->SetParent(*parent);
  SceneObject* gizmo_holder = scene->CreateSceneObject("Holder");
  // An internal object under a regular parent is left out of the save.
  SceneObject* gizmo = scene->CreateSceneObject("_gizmo");
  gizmo->SetParent(*gizmo_holder);
  gizmo->SetInternal(true);
  // An internal object at the root is left out as well.
  scene->CreateSceneObject("Grid")->SetInternal(true);

  const std::string path = PathOf("tree.yaml");
  manager_->SaveScene("Tree", path, *scene);
  const YAML::Node hierarchy = YAML::LoadFile(path)["Hierarchy"];
  EXPECT_EQ(MapKeys(hierarchy), (std::vector<std::string>{"Parent", "Holder"}));
  EXPECT_EQ(MapKeys(hierarchy["Parent"]),
            (std::vector<std::string>{"Enabled", "Hidden", "Components", "Children"}));
  EXPECT_EQ(MapKeys(hierarchy["Parent"]["Children"]), (std::vector<std::string>{"Child", "Child"}));
  // Only internal children: no "Children" at all, as a loaded object without children has.
  EXPECT_EQ(MapKeys(hierarchy["Holder"]), std::vector<std::string>{"Components"});
  // Every saved object has at least a Transform record.
  EXPECT_EQ(MapKeys(hierarchy["Holder"]["Components"]), std::vector<std::string>{"Transform"});

  Scene* loaded = manager_->LoadScene(path);
  ASSERT_NE(loaded, nullptr);
  SceneObject* read_parent = Child(*loaded, "Parent");
  ASSERT_NE(read_parent, nullptr);
  EXPECT_FALSE(read_parent->IsEnabled());
  EXPECT_TRUE(read_parent->IsHidden());
  ASSERT_EQ(read_parent->GetChildren().size(), 2u);
  for (SceneObject* read_child : read_parent->GetChildren()) {
    EXPECT_EQ(read_child->GetName(), "Child");
    EXPECT_TRUE(read_child->IsEnabled());
    EXPECT_FALSE(read_child->IsHidden());
  }
  EXPECT_TRUE(Child(*loaded, "Holder")->GetChildren().empty());
  // Only Parent and Holder come back; the internal Grid was never written.
  EXPECT_EQ(loaded->GetSceneRoot()->GetChildren().size(), 2u);

  // A scene with internal objects only has an empty hierarchy.
  Scene* bare = manager_->NewScene("Bare");
  bare->CreateSceneObject("Grid")->SetInternal(true);
  manager_->SaveScene("Bare", path, *bare);
  EXPECT_EQ(YAML::LoadFile(path)["Hierarchy"].size(), 0u);
  // An empty hierarchy is written as a flow map on its own indented line.
  EXPECT_NE(ReadText(path).find("Hierarchy:\n    {}"), std::string::npos) << ReadText(path);
}

TEST_F(SceneFileTest, ComponentRecordsAreReadAsTheFileSays) {
  // Shape holds two geometry records and a light under a name the reader does not know; the
  // PointLight key used elsewhere has no space.
  const std::string text =
      "Name: Mixed\nAnimation Length: 1\nAnimation FPS: 1\n"
      "Hierarchy:\n"
      "    Shape:\n"
      "        Components:\n"
      "            Sphere: {Subdivisions: {Value: 1}}\n"
      "            Cone: {Subdivisions: {Value: 2}}\n"
      "            Point Light: {Diffuse: {Value: [1, 1, 1, 1]}}\n"
      "    Round:\n"
      "        Components:\n"
      "            Sphere: {Subdivisions: {Value: 1}}\n"
      "    Lost:\n"
      "        Components:\n"
      "            Geometry: {Mesh: {Value: Nope}}\n";
  Scene* loaded = manager_->LoadScene(WriteText("mixed.yaml", text));
  ASSERT_NE(loaded, nullptr) << (log_.size() > 1 ? log_[1].first : "");
  SceneObject* shape = Child(*loaded, "Shape");
  // The unknown component name is only an Info line; the rest of the object still loads.
  EXPECT_TRUE(Logged("Unsupported component type \"Point Light\"", Priority::Info));
  // Of two geometry records on one object, the later one, Cone, is the one kept.
  EXPECT_EQ(shape->GetComponent<Sphere>(ComponentType::Geometry), nullptr);
  ASSERT_NE(shape->GetComponent<Cone>(ComponentType::Geometry), nullptr);
  EXPECT_EQ(shape->GetComponent<Cone>(ComponentType::Geometry)->subdivisions_.Get(), 2);
  EXPECT_EQ(shape->GetComponent<Light>(ComponentType::Light), nullptr);
  auto* round = Child(*loaded, "Round")->GetComponent<Sphere>(ComponentType::Geometry);
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->subdivisions_.Get(), 1);
  // A key left out of a record keeps the default of a new component.
  EXPECT_EQ(round->roundness_.Get(), Sphere().roundness_.Get());
  auto* lost = Child(*loaded, "Lost")->GetComponent<Geometry>(ComponentType::Geometry);
  ASSERT_NE(lost, nullptr);
  // A mesh that was never imported leaves the geometry without one and logs an Error, but the load
  // still succeeds.
  EXPECT_EQ(lost->GetMesh(), nullptr);
  EXPECT_TRUE(Logged("Mesh not imported \"Nope\"", Priority::Error));
}

// Every generated mesh is a new asset, so the uid counter counts the builds: the load builds each
// shape's mesh once, from all the settings of its record, and the result is the mesh the same
// settings give when set by hand.
TEST_F(SceneFileTest, ShapesBuildTheirMeshOnceFromTheWholeRecord) {
  const std::string head =
      "Name: Shapes\nAnimation Length: 1\nAnimation FPS: 1\nHierarchy:\n";
  // Each object has a MeshRenderer and, when shape is not empty, one shape component line.
  const auto object = [](const std::string& name, const std::string& shape) {
    return "    " + name + ":\n        Components:\n" +
           "            MeshRenderer: {Material: {Value: Blinn-Phong Material}}\n" +
           (shape.empty() ? "" : "            " + shape + "\n");
  };
  const std::string with_shapes =
      head + object("Ball", "Sphere: {Roundness: {Value: 0.2}, Subdivisions: {Value: 2}}") +
      object("Band", "Ring: {Subdivisions: {Value: 1}, Width: {Value: 0.4}}") +
      object("Floor", "Plane: {Subdivisions: {Value: 3}}") +
      object("Post", "Cylinder: {Subdivisions: {Value: 1}}") +
      object("Tip", "Cone: {Subdivisions: {Value: 2}}");
  const std::string without_shapes = head + object("Ball", "") + object("Band", "") +
                                     object("Floor", "") + object("Post", "") + object("Tip", "");
  // Counts how many asset uids a load hands out, from the global counter before and after.
  const auto assets_made = [this](const std::string& file, const std::string& text) {
    const std::string path = WriteText(file, text);
    const uint64_t before = Asset::uid_counter_;
    EXPECT_NE(manager_->LoadScene(path), nullptr);
    return Asset::uid_counter_ - before;
  };
  // The first scene of the run also makes what every later one shares, so it is not counted.
  assets_made("plain.yaml", without_shapes);
  const uint64_t plain = assets_made("plain.yaml", without_shapes);
  // The five shapes add exactly five assets over the same objects without shapes: one mesh each,
  // built only once all of a record's keys were read.
  EXPECT_EQ(assets_made("shapes.yaml", with_shapes) - plain, 5u);

  // The last successful load, the shapes scene, is now the manager's current scene.
  Scene& loaded = *manager_->GetScene();
  // Exact equality of every vertex array; ASSERT leaves only the lambda, so the remaining checks
  // still run.
  const auto same_mesh = [](const Geometry& read, const Geometry& made) {
    ASSERT_NE(read.GetMesh(), nullptr);
    EXPECT_EQ(read.GetMesh()->GetPositions(), made.GetMesh()->GetPositions());
    EXPECT_EQ(read.GetMesh()->GetNormals(), made.GetMesh()->GetNormals());
    EXPECT_EQ(read.GetMesh()->GetUVs(), made.GetMesh()->GetUVs());
    EXPECT_EQ(read.GetMesh()->GetTriangles(), made.GetMesh()->GetTriangles());
  };
  Sphere ball;
  // 0.2 in the file reads back as the float 0.2f widened, so the hand-made sphere must use the
  // same value to give an identical mesh.
  ball.roundness_.Set(static_cast<double>(0.2f));
  ball.subdivisions_.Set(2);
  same_mesh(*Child(loaded, "Ball")->GetComponent<Sphere>(ComponentType::Geometry), ball);
  Ring band;
  band.subdivisions_.Set(1);
  band.width_.Set(static_cast<double>(0.4f));
  same_mesh(*Child(loaded, "Band")->GetComponent<Ring>(ComponentType::Geometry), band);
  Plane floor;
  floor.subdivisions_.Set(3);
  same_mesh(*Child(loaded, "Floor")->GetComponent<Plane>(ComponentType::Geometry), floor);
  Cylinder post;
  post.subdivisions_.Set(1);
  same_mesh(*Child(loaded, "Post")->GetComponent<Cylinder>(ComponentType::Geometry), post);
  Cone tip;
  tip.subdivisions_.Set(2);
  same_mesh(*Child(loaded, "Tip")->GetComponent<Cone>(ComponentType::Geometry), tip);
}

TEST_F(SceneFileTest, MalformedRecordsFailTheLoad) {
  // Each hierarchy is malformed in one way: an object that is a scalar, a vector of two numbers, a
  // colour of three channels, Curves as a number, a non-boolean Enabled, Children as a sequence,
  // and a key that is a sequence.
  const char* const hierarchies[] = {
      "{A: plain}",
      "{A: {Components: {Transform: {Translation: {Value: [1, 2]}}}}}",
      "{A: {Components: {DirectionalLight: {Diffuse: {Value: [255, 255, 255]}}}}}",
      "{A: {Components: {Transform: {Translation: {Value: [0, 0, 0], Curves: 3}}}}}",
      "{A: {Enabled: perhaps}}",
      "{A: {Children: [B, C]}}",
      "{[A]: {}}",
  };
  // The current scene before the loads; a failing load must leave it in place.
  Scene* current = manager_->NewScene("Current");
  for (const char* hierarchy : hierarchies) {
    SCOPED_TRACE(hierarchy);
    // Cleared so that the front of the log belongs to this load.
    log_.clear();
    const std::string path = WriteText(
        "bad.yaml", std::string("Name: X\nAnimation Length: 1\nAnimation FPS: 1\nHierarchy: ") +
                        hierarchy + "\n");
    EXPECT_EQ(manager_->LoadScene(path), nullptr);
    ASSERT_FALSE(log_.empty());
    // The first line names the file that failed.
    EXPECT_EQ(log_.front(), LogLine("Could not load scene \"" + path + "\"", Priority::Error));
    EXPECT_EQ(manager_->GetScene(), current);
  }
}

// --- Document and assets ----------------------------------------------------------------------

TEST_F(SceneFileTest, BuiltInAssetsAreSavedWithoutTheGeneratedAndInternalOnes) {
  Scene* scene = manager_->NewScene("Library");
  const std::string path = PathOf("library.yaml");
  manager_->SaveScene("Library", path, *scene);
  const YAML::Node document = YAML::LoadFile(path);
  // The document's top-level keys in their written order.
  EXPECT_EQ(MapKeys(document), (std::vector<std::string>{"Name", "Animation Length",
                                                         "Animation FPS", "Assets", "Hierarchy"}));
  const YAML::Node assets = document["Assets"];
  EXPECT_EQ(MapKeys(assets),
            (std::vector<std::string>{"Textures", "Meshes", "Materials", "ShaderPrograms"}));
  // Only textures with a path are written; the default texture has none.
  EXPECT_EQ(MapKeys(assets["Textures"]), std::vector<std::string>{"Checkers Texture"});
  EXPECT_EQ(assets["Textures"]["Checkers Texture"].as<std::string>(), "assets/checkers.png");
  // Only these four meshes are written, in this order, while the loaded scene holds eight.
  EXPECT_EQ(MapKeys(assets["Meshes"]),
            (std::vector<std::string>{"Buddha", "Dragon", "Spikey", "Teapot"}));
  EXPECT_EQ(assets["Meshes"]["Teapot"].as<std::string>(), "assets/teapot.obj");
  EXPECT_EQ(MapKeys(assets["Materials"]),
            (std::vector<std::string>{"Blinn-Phong Material", "Textured Material"}));
  const YAML::Node textured = assets["Materials"]["Textured Material"];
  EXPECT_EQ(textured["Shader"].as<std::string>(), "Textured Shader");
  EXPECT_EQ(textured["Uniforms"]["DiffuseMap"]["Value"].as<std::string>(), "Checkers Texture");
  const YAML::Node blinn = assets["Materials"]["Blinn-Phong Material"]["Uniforms"];
  EXPECT_EQ(blinn["Shininess"]["Value"].as<float>(), 20.0f);
  EXPECT_EQ(blinn["DiffuseColor"]["Value"].as<glm::vec4>(), glm::vec4(1, 0, 0, 1));
  // No built-in uniform name appears among a material's saved uniforms.
  for (const std::string& name : MapKeys(blinn)) {
    EXPECT_EQ(ShaderProgram::BuiltinUniforms().count(name), 0u) << name;
  }
  EXPECT_EQ(MapKeys(assets["ShaderPrograms"]),
            (std::vector<std::string>{"Blinn-Phong Shader", "Textured Shader"}));
  // A built-in program under its own name is written as an empty record, with no stage paths.
  EXPECT_EQ(assets["ShaderPrograms"]["Blinn-Phong Shader"].size(), 0u);
  // A program loaded from files records its two stage paths.
  EXPECT_EQ(MapKeys(assets["ShaderPrograms"]["Textured Shader"]),
            (std::vector<std::string>{"Vertex Shader", "Fragment Shader"}));
  EXPECT_EQ(assets["ShaderPrograms"]["Textured Shader"]["Vertex Shader"].as<std::string>(),
            "assets/texture.vert");

  // Read back, the scene has the same assets as a new one.
  std::vector<std::string> before;
  for (Material* material : scene->GetAssetManager().GetMaterials()) {
    before.push_back(material->GetName());
  }
  log_.clear();
  Scene* loaded = manager_->LoadScene(path);
  ASSERT_NE(loaded, nullptr);
  std::vector<std::string> after;
  for (Material* material : loaded->GetAssetManager().GetMaterials()) {
    after.push_back(material->GetName());
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(loaded->GetAssetManager().GetTextures().size(), 1u);
  EXPECT_EQ(loaded->GetAssetManager().GetMeshes().size(), 8u);
  // Loading a plain new scene's file must log no Error.
  for (const LogLine& line : log_) EXPECT_NE(line.second, Priority::Error) << line.first;
}

TEST_F(SceneFileTest, MaterialsFindProgramsOfTheSameFileAndKeepTheirInputs) {
  Scene* scene = manager_->NewScene("Materials");
  AssetManager& assets = scene->GetAssetManager();
  Material* material = assets.GetMaterial("Blinn-Phong Material");
  SetChildValue(material->GetInputs(), "Shininess", 42.0);
  SetChildValue(material->GetInputs(), "SpecularColor", glm::vec4(0.2f, 0.4f, 0.6f, 1));
  // A texture without a path (the default one) is never written.
  Material* plain = assets.CreateMaterial("Plain Textured", false);
  plain->GetShaderProperty()->Set(assets.GetShaderProgram("Textured Shader"));
  SetChildValue(plain->GetInputs(), "DiffuseMap", assets.GetDefaultTexture());

  const std::string path = PathOf("materials.yaml");
  manager_->SaveScene("Materials", path, *scene);
  const YAML::Node saved = YAML::LoadFile(path)["Assets"]["Materials"];
  // The default texture has no path, so its uniform is left out, leaving Uniforms empty.
  EXPECT_EQ(saved["Plain Textured"]["Uniforms"].size(), 0u);
  Scene* loaded = manager_->LoadScene(path);
  ASSERT_NE(loaded, nullptr);
  Material* read = loaded->GetAssetManager().GetMaterial("Blinn-Phong Material");
  EXPECT_EQ(dynamic_cast<DoubleProperty*>(read->GetInputs()->GetProperty("Shininess"))->Get(), 42.0);
  const glm::vec4 specular =
      dynamic_cast<ColorProperty*>(read->GetInputs()->GetProperty("SpecularColor"))->Get();
  // Colour inputs come back within a float's error, not necessarily exactly.
  EXPECT_NEAR(specular.y, 0.4f, 1e-6f);
  Material* read_plain = loaded->GetAssetManager().GetMaterial("Plain Textured");
  EXPECT_EQ(read_plain->GetShaderProgram(), loaded->GetAssetManager().GetShaderProgram("Textured Shader"));

  // Materials are read after programs, whatever the order in the file.
  const std::string text =
      "Name: Order\nAnimation Length: 1\nAnimation FPS: 1\n"
      "Assets:\n"
      "    Materials:\n"
      "        Mine: {Shader: My Shader, Uniforms: {}}\n"
      "        Loose: {Shader: Default Shader}\n"
      "    ShaderPrograms:\n"
      "        My Shader: {Vertex Shader: assets/texture.vert, Fragment Shader: assets/texture.frag}\n"
      "    Textures:\n"
      "        Missing: assets/no_such_image.png\n";
  log_.clear();
  Scene* ordered = manager_->LoadScene(WriteText("order.yaml", text));
  ASSERT_NE(ordered, nullptr) << (log_.size() > 1 ? log_[1].first : "");
  Material* mine = ordered->GetAssetManager().GetMaterial("Mine");
  // Mine finds a program defined later in the same file.
  EXPECT_EQ(mine->GetShaderProgram(), ordered->GetAssetManager().GetShaderProgram("My Shader"));
  EXPECT_EQ(mine->GetShaderProgram()->GetShaderPath(ShaderType::Vertex), "assets/texture.vert");
  // An empty Uniforms map still gives the material every input of its program, at default values.
  EXPECT_NE(mine->GetInputs()->GetProperty("DiffuseMap"), nullptr);
  // Loose, with no Uniforms key, loads on the default program.
  EXPECT_EQ(ordered->GetAssetManager().GetMaterial("Loose")->GetShaderProgram(),
            ordered->GetAssetManager().GetDefaultShaderProgram());
  std::size_t errors = 0;
  for (const LogLine& line : log_) errors += line.second == Priority::Error ? 1 : 0;
  // The missing image is the only Error, logged once.
  EXPECT_EQ(errors, 1u);  // the missing image, once
  EXPECT_EQ(ordered->GetAssetManager().GetTextures().size(), 1u);

  // A material whose program was unloaded is written with the default program and reads back.
  Scene* orphaned = manager_->NewScene("Orphaned");
  // Unloading a program leaves the material using it with a null program.
  orphaned->GetAssetManager().UnloadShaderProgram("Textured Shader");
  ASSERT_EQ(orphaned->GetAssetManager().GetMaterial("Textured Material")->GetShaderProgram(),
            nullptr);
  const std::string orphan_path = PathOf("orphan.yaml");
  manager_->SaveScene("Orphaned", orphan_path, *orphaned);
  // A material with no program is written as using the default program, so the file stays
  // loadable.
  EXPECT_EQ(YAML::LoadFile(orphan_path)["Assets"]["Materials"]["Textured Material"]["Shader"]
                .as<std::string>(),
            "Default Shader");
  Scene* reread = manager_->LoadScene(orphan_path);
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->GetAssetManager().GetMaterial("Textured Material")->GetShaderProgram(),
            reread->GetAssetManager().GetDefaultShaderProgram());

  // Without "Uniforms" a program with inputs fails the load.
  log_.clear();
  const std::string without =
      "Name: X\nAnimation Length: 1\nAnimation FPS: 1\n"
      "Assets: {Materials: {Mine: {Shader: Textured Shader}}}\n";
  // The material's program has inputs but the record has no Uniforms, so the whole load fails.
  EXPECT_EQ(manager_->LoadScene(WriteText("without.yaml", without)), nullptr);
  // The failed load leaves the previously loaded scene as the current one.
  EXPECT_EQ(manager_->GetScene(), reread);
}

}  // namespace

// --- Inputs without a property kind -------------------------------------------------------------

TEST_F(SceneFileTest, InputsWithoutAPropertyKindAreLeftOutOfTheSave) {
  struct Case {
    const char* type;
    const char* use;  // a float expression of the uniform "Odd"
  };
  // GLSL types the loader maps to no property kind: some vectors, unsigned, double and integer
  // vectors, and a 3x3 matrix.
  const Case cases[] = {
      {"vec2", "Odd.x"},           {"vec4", "Odd.w"},       {"uint", "float(Odd)"},
      {"dvec4", "float(Odd.y)"},   {"ivec2", "float(Odd.x)"}, {"mat3", "Odd[1][1]"},
      {"dvec2", "float(Odd.x)"},
  };
  // A minimal vertex stage shared by every case; only the fragment stage changes.
  const std::string vertex = WriteText(
      "odd.vert",
      "#version 400 core\nlayout(location = 0) in vec3 position;\nuniform mat4 model_matrix;\n"
      "void main() { gl_Position = model_matrix * vec4(position, 1.0); }\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Scene* scene = manager_->NewScene("Odd");
    AssetManager& assets = scene->GetAssetManager();
    // The fragment stage uses Odd in its output, because a compiler drops uniforms that are never
    // used and Odd would then not be an input at all.
    const std::string fragment = WriteText(
        "odd.frag", std::string("#version 400 core\nuniform ") + c.type +
                        " Odd;\nuniform float Level;\nlayout(location = 0) out vec4 colour;\n"
                        "void main() { colour = vec4(" + c.use + ", Level, 0.0, 1.0); }\n");
    ShaderProgram* program = assets.CreateShaderProgram("Odd Shader", false);
    program->SetShader(vertex, ShaderType::Vertex);
    program->SetShader(fragment, ShaderType::Fragment);
    const auto inputs = program->GetShaderInputs();
    // The program must report Odd as an input, or the case would test nothing.
    ASSERT_TRUE(std::any_of(inputs.begin(), inputs.end(),
                            [](const ShaderInput& input) { return input.name == "Odd"; }));
    Material* material = assets.CreateMaterial("Odd Material", false);
    material->GetShaderProperty()->Set(program);
    // Level is a float input with a property kind and is the one uniform expected in the file.
    SetChildValue(material->GetInputs(), "Level", 0.75);

    log_.clear();
    const std::string path = PathOf("odd.yaml");
    manager_->SaveScene("Odd", path, *scene);
    const YAML::Node uniforms =
        YAML::LoadFile(path)["Assets"]["Materials"]["Odd Material"]["Uniforms"];
    // Odd is left out of the saved uniforms; Level alone is written.
    EXPECT_EQ(MapKeys(uniforms), std::vector<std::string>{"Level"});
    // Leaving the input out is reported once as Info, naming the input, the program and the
    // material.
    EXPECT_TRUE(Logged("Shader input \"Odd\" of \"Odd Shader\" has no property kind; material "
                       "\"Odd Material\" saves without it",
                       Priority::Info));
    for (const LogLine& line : log_) EXPECT_NE(line.second, Priority::Error) << line.first;

    // The file without Odd must still load, and Level must come back at its saved value.
    Scene* loaded = manager_->LoadScene(path);
    ASSERT_NE(loaded, nullptr);
    Material* read = loaded->GetAssetManager().GetMaterial("Odd Material");
    auto* level = dynamic_cast<DoubleProperty*>(read->GetInputs()->GetProperty("Level"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Get(), 0.75);
  }
}

// --- Programs compiled from sources held in memory ----------------------------------------------

std::vector<std::pair<std::string, ShaderInputType>> InputsOf(const ShaderProgram& program) {
  // Name and type of each input in the program's own order, so comparing two lists also compares
  // their order.
  std::vector<std::pair<std::string, ShaderInputType>> inputs;
  for (const ShaderInput& input : program.GetShaderInputs()) {
    inputs.emplace_back(input.name, input.type);
  }
  return inputs;
}

TEST_F(SceneFileTest, RenamedBuiltInProgramKeepsItsStagesAndItsMaterialsValues) {
  Scene* scene = manager_->NewScene("Renamed");
  AssetManager& assets = scene->GetAssetManager();
  ShaderProgram* program = assets.GetShaderProgram("Blinn-Phong Shader");
  const auto inputs = InputsOf(*program);
  ASSERT_FALSE(inputs.empty());
  // The program is renamed and its name_changed_ event is fired here as well, so anything
  // listening sees the new name.
  program->SetName("Glossy");
  program->name_changed_.Invoke("Glossy");
  Material* material = assets.GetMaterial("Blinn-Phong Material");
  // A non-default value, to show it survives when the material's program has been renamed.
  SetChildValue(material->GetInputs(), "Shininess", 64.0);

  log_.clear();
  const std::string path = PathOf("renamed.yaml");
  manager_->SaveScene("Renamed", path, *scene);
  Scene* loaded = manager_->LoadScene(path);
  ASSERT_NE(loaded, nullptr) << (log_.size() > 1 ? log_[1].first : "");
  for (const LogLine& line : log_) EXPECT_NE(line.second, Priority::Error) << line.first;
  AssetManager& read = loaded->GetAssetManager();
  ShaderProgram* glossy = read.GetShaderProgram("Glossy");
  // The renamed program must come back as itself, not fall back to the default program.
  ASSERT_NE(glossy, read.GetDefaultShaderProgram());
  EXPECT_EQ(InputsOf(*glossy), inputs);
  // The reopened file also defines the built-in program under its original name; Glossy must have
  // its vertex source.
  EXPECT_EQ(glossy->GetShaderSource(ShaderType::Vertex),
            read.GetShaderProgram("Blinn-Phong Shader")->GetShaderSource(ShaderType::Vertex));
  Material* read_material = read.GetMaterial("Blinn-Phong Material");
  EXPECT_EQ(read_material->GetShaderProgram(), glossy);
  auto* shininess =
      dynamic_cast<DoubleProperty*>(read_material->GetInputs()->GetProperty("Shininess"));
  ASSERT_NE(shininess, nullptr);
  EXPECT_EQ(shininess->Get(), 64.0);

  // Saved again, the program's record is the same (the reopened scene has the built-in program
  // under its own name besides); a label the library lacks is only a warning.
  const std::string again = PathOf("again.yaml");
  manager_->SaveScene("Renamed", again, *loaded);
  const YAML::Node first = YAML::LoadFile(path)["Assets"]["ShaderPrograms"]["Glossy"];
  // A renamed built-in program is written with labels of built-in stages rather than file paths.
  EXPECT_EQ(MapKeys(first),
            (std::vector<std::string>{"Built-in Vertex Shader", "Built-in Fragment Shader"}));
  const YAML::Node second = YAML::LoadFile(again)["Assets"]["ShaderPrograms"]["Glossy"];
  EXPECT_EQ(MapKeys(second), MapKeys(first));
  EXPECT_EQ(second["Built-in Vertex Shader"].as<std::string>(),
            first["Built-in Vertex Shader"].as<std::string>());
  // A program naming a built-in stage that does not exist.
  const std::string unknown =
      "Name: U\nAnimation Length: 1\nAnimation FPS: 1\n"
      "Assets: {ShaderPrograms: {Odd: {Built-in Vertex Shader: No Such Stage}}}\n";
  log_.clear();
  // The load still succeeds; the unknown label costs only a Warning.
  ASSERT_NE(manager_->LoadScene(WriteText("unknown.yaml", unknown)), nullptr);
  EXPECT_TRUE(Logged("Shader program \"Odd\" names an unknown built-in stage \"No Such Stage\"",
                     Priority::Warning));
}

// --- Internal assets and the shapes' material ---------------------------------------------------

TEST_F(SceneFileTest, InternalAssetsAreNotRedefinedByAFile) {
  // Cube, the picking program, Default Shader, Gray and Default Material are internal names; Pot
  // is new.
  const std::string text =
      "Name: Redefines\nAnimation Length: 1\nAnimation FPS: 1\n"
      "Assets:\n"
      "    Meshes: {Cube: assets/teapot.obj, Pot: assets/teapot.obj}\n"
      "    ShaderPrograms:\n"
      "        _mouse Color Picking Shader: {Vertex Shader: assets/texture.vert, "
      "Fragment Shader: assets/texture.frag}\n"
      "        Default Shader: {Vertex Shader: assets/texture.vert}\n"
      "    Materials:\n"
      "        Gray: {Shader: Textured Shader, Uniforms: {}}\n"
      "        Default Material: {Shader: Textured Shader, Uniforms: {}}\n";
  // A new scene provides the internal assets' reference values to compare against.
  Scene* fresh = manager_->NewScene("Fresh");
  const std::size_t cube_size =
      fresh->GetAssetManager().GetMesh("Cube")->GetPositions().size();
  const std::string picking_vertex = fresh->GetAssetManager()
                                         .GetShaderProgram("_mouse Color Picking Shader")
                                         ->GetShaderPath(ShaderType::Vertex);
  log_.clear();
  Scene* loaded = manager_->LoadScene(WriteText("redefines.yaml", text));
  ASSERT_NE(loaded, nullptr) << (log_.size() > 1 ? log_[1].first : "");
  AssetManager& assets = loaded->GetAssetManager();
  EXPECT_EQ(assets.GetMesh("Cube")->GetPositions().size(), cube_size);
  // Pot, not internal, is loaded from the teapot file, so its vertex count differs from the
  // cube's.
  EXPECT_NE(assets.GetMesh("Pot")->GetPositions().size(), cube_size);
  EXPECT_EQ(assets.GetShaderProgram("_mouse Color Picking Shader")->GetShaderPath(ShaderType::Vertex),
            picking_vertex);
  // The default program keeps an empty vertex path although the file gave one.
  EXPECT_TRUE(assets.GetDefaultShaderProgram()->GetShaderPath(ShaderType::Vertex).empty());
  // Gray stays on the Unlit Shader despite the file's entry.
  EXPECT_EQ(assets.GetMaterial("Gray")->GetShaderProgram(), assets.GetShaderProgram("Unlit Shader"));
  EXPECT_EQ(assets.GetDefaultMaterial()->GetShaderProgram(), assets.GetDefaultShaderProgram());
  for (const char* line :
       {"The scene file redefines the internal mesh \"Cube\"; the entry is ignored",
        "The scene file redefines the internal shader program \"_mouse Color Picking Shader\"; "
        "the entry is ignored",
        "The scene file redefines the internal shader program \"Default Shader\"; the entry is "
        "ignored",
        "The scene file redefines the internal material \"Gray\"; the entry is ignored",
        "The scene file redefines the internal material \"Default Material\"; the entry is "
        "ignored"}) {
    // Every ignored entry is warned about exactly once.
    EXPECT_TRUE(Logged(line, Priority::Warning)) << line;
  }
}

TEST_F(SceneFileTest, NewShapesGetTheBlinnPhongMaterialWhateverItsName) {
  Scene* scene = manager_->NewScene("Shapes");
  AssetManager& assets = scene->GetAssetManager();
  Material* material = assets.GetMaterial("Blinn-Phong Material");
  // The material is renamed and the event fired, so any lookup by the old name would now fail.
  material->SetName("Lacquer");
  material->name_changed_.Invoke("Lacquer");
  log_.clear();
  // New shapes and mesh objects must still get the renamed material.
  SceneObject* shapes[] = {scene->CreateSphere("Sphere"), scene->CreateMesh("Pot", "Teapot")};
  for (SceneObject* shape : shapes) {
    auto* renderer = shape->GetComponent<MeshRenderer>(ComponentType::MeshRenderer);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetMaterial(), material);
  }
  SceneObject* particles = scene->CreateParticleSystem("Particles");
  // A new particle system gets the same material.
  EXPECT_EQ(particles->GetComponent<ParticleSystem>(ComponentType::ParticleSystem)->material_.Get(),
            material);
  // Creating these objects with the renamed material logs no Error.
  for (const LogLine& line : log_) EXPECT_NE(line.second, Priority::Error) << line.first;
}
