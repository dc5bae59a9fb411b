#version 400 core
// Normals display, vertex stage: the vertex and its normal in eye space for
// the geometry stage, which turns each vertex into a line along its normal.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;

uniform mat4 model_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;

out vec3 vs_eye_position;
out vec3 vs_eye_normal;

void main() {
  mat4 model_view = view_matrix * model_matrix;
  vec4 eye = model_view * vec4(position, 1.0);
  vs_eye_position = eye.xyz;
  vs_eye_normal = mat3(transpose(inverse(model_view))) * normal;
  gl_Position = projection_matrix * eye;
}
