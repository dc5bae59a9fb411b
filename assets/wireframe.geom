#version 400 core
// Wireframe display, geometry stage: each triangle becomes the closed line
// strip of its three edges, pulled slightly towards the viewer so that it
// wins the depth test against the same surface drawn filled.

layout(triangles) in;
layout(line_strip, max_vertices = 4) out;

const float kDepthBias = 0.0002;

void main() {
  for (int i = 0; i < 4; ++i) {
    vec4 p = gl_in[i % 3].gl_Position;
    p.z -= kDepthBias * p.w;
    gl_Position = p;
    EmitVertex();
  }
  EndPrimitive();
}
