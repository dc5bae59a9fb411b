#version 400 core
// Unlit program, vertex stage: places the vertex; the colour comes from the
// fragment stage's "Color" input alone (used for gizmos, lines and outlines).

layout(location = 0) in vec3 position;

uniform mat4 model_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;

void main() {
  gl_Position = projection_matrix * view_matrix * model_matrix * vec4(position, 1.0);
}
