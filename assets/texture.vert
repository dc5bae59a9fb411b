#version 400 core
// Textured program, vertex stage: passes the eye-space position and normal
// and the texture coordinate on to the fragment stage.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 3) in vec2 texcoord;

uniform mat4 model_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;

out vec3 eye_position;
out vec3 eye_normal;
out vec2 uv;

void main() {
  mat4 model_view = view_matrix * model_matrix;
  vec4 eye = model_view * vec4(position, 1.0);
  eye_position = eye.xyz;
  eye_normal = mat3(transpose(inverse(model_view))) * normal;
  uv = texcoord;
  gl_Position = projection_matrix * eye;
}
