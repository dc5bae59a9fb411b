#version 400 core
// Normals display, fragment stage: the lines take "NormalColor".

uniform vec3 NormalColor;

layout(location = 0) out vec4 frag_color;

void main() {
  frag_color = vec4(NormalColor, 1.0);
}
