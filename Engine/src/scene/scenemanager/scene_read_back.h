#pragma once

#include <string>

class SceneEmitter;
class YamlEscapes;

// The last check of a save: `text`, as it is about to be written, read by the scene reader's
// parser, and every scalar it yields compared, in order, with what `emitter` was given (a
// stand-in of `escapes` as the text it stands for). Throws std::runtime_error for a text that is
// not YAML, or that holds a scalar other than the one meant or a different number of them,
// naming the object or asset the scalar belongs to and quoting the text meant. Builds no tree:
// it costs one parse of the text.
void ReadBack(const std::string& text, const SceneEmitter& emitter, const YamlEscapes& escapes);
