#version 400 core
// Normals display, geometry stage: for every vertex of a triangle, a line
// from the vertex "NormalLength" eye-space units along its normal.

layout(triangles) in;
layout(line_strip, max_vertices = 6) out;

in vec3 vs_eye_position[];
in vec3 vs_eye_normal[];

uniform mat4 projection_matrix;
uniform float NormalLength;

void main() {
  for (int i = 0; i < 3; ++i) {
    vec3 n = vs_eye_normal[i];
    n = length(n) > 1e-12 ? normalize(n) : vec3(0.0);
    gl_Position = gl_in[i].gl_Position;
    EmitVertex();
    gl_Position = projection_matrix * vec4(vs_eye_position[i] + n * NormalLength, 1.0);
    EmitVertex();
    EndPrimitive();
  }
}
