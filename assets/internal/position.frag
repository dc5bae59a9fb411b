#version 400 core
// Colour picking, fragment stage, for a floating-point target cleared to 0:
// RGB = eye-space position; A = the float whose bit pattern is
// object_id + 0x800001, always a positive normal float, so A = 0 means
// nothing was drawn and the object id comes back exactly from A's bits.

in vec3 eye_position;

uniform int object_id;

layout(location = 0) out vec4 frag_color;

void main() {
  frag_color = vec4(eye_position, uintBitsToFloat(uint(object_id) + 0x800001u));
}
