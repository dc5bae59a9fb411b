#version 400 core
// Wireframe display, fragment stage: one fixed outline colour (orange).

layout(location = 0) out vec4 frag_color;

void main() {
  frag_color = vec4(1.0, 0.6, 0.1, 1.0);
}
