#version 400 core
// Colour picking, vertex stage: hands the eye-space position on.

layout(location = 0) in vec3 position;

uniform mat4 model_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;

out vec3 eye_position;

void main() {
  vec4 eye = view_matrix * model_matrix * vec4(position, 1.0);
  eye_position = eye.xyz;
  gl_Position = projection_matrix * eye;
}
