#include "scene/scenemanager/yaml_tree.h"

#include "scene/scenemanager/yaml_node.h"

YamlTree::YamlTree() = default;

YamlNode YamlTree::Root() const { return YamlNode(*this, root_); }
