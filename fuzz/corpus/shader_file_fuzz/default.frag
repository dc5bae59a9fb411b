#version 400 core
// Unlit program, fragment stage: one flat, opaque colour.

uniform vec3 Color;

layout(location = 0) out vec4 frag_color;

void main() {
  frag_color = vec4(Color, 1.0);
}
