#pragma once

#include <yaml.h>

#include <cstddef>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene_manager_fixture.h"

// The scene manager fixture with what tests of a scene file's text need: chains of objects to
// put names at a depth, the names read back there, libyaml's verdict on a text and the log as one
// text.
class SceneFileTextFixture : public SceneManagerFixture {
 protected:
  // A chain of `depth - 1` objects with one object per name at its end; returns that end's
  // parent (the root for depth 1).
  static SceneObject* Chain(Scene& scene, std::size_t depth,
                            const std::vector<std::string>& names) {
    SceneObject* parent = scene.GetSceneRoot();
    for (std::size_t level = 1; level < depth; ++level) {
      SceneObject* link = scene.CreateSceneObject("Link");
      link->SetParent(*parent);
      parent = link;
    }
    for (const std::string& name : names) scene.CreateSceneObject(name)->SetParent(*parent);
    return parent;
  }

  // The names of the objects at the end of such a chain in a loaded scene.
  static std::vector<std::string> NamesAt(Scene& scene, std::size_t depth) {
    SceneObject* parent = scene.GetSceneRoot();
    for (std::size_t level = 1; level < depth && !parent->GetChildren().empty(); ++level) {
      parent = parent->GetChildren().front();
    }
    std::vector<std::string> names;
    for (const SceneObject* child : parent->GetChildren()) names.push_back(child->GetName());
    return names;
  }

  // What libyaml's parser says of the text: empty when it reads it to its end.
  static std::string StrictProblem(const std::string& text) {
    yaml_parser_t parser;
    if (yaml_parser_initialize(&parser) == 0) return "no parser";
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
    std::string problem;
    for (bool end = false; !end;) {
      yaml_event_t event;
      if (yaml_parser_parse(&parser, &event) == 0) {
        problem = std::string(parser.problem != nullptr ? parser.problem : "error") +
                  " at line " + std::to_string(parser.problem_mark.line + 1);
        break;
      }
      end = event.type == YAML_STREAM_END_EVENT;
      yaml_event_delete(&event);
    }
    yaml_parser_delete(&parser);
    return problem;
  }

  std::string LoggedErrors() const {
    std::string all;
    for (const LogLine& line : log_) all += line.first + "\n";
    return all;
  }
};
