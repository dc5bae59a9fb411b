#version 400 core
// Textured program, fragment stage: the "DiffuseMap" texel lit by the scene's
// directional and point lights (ambient plus Lambert diffuse, no highlight), drawn opaque.
// The renderer fills unused light slots with zeros.

in vec3 eye_position;
in vec3 eye_normal;
in vec2 uv;

uniform sampler2D DiffuseMap;

uniform vec3 dir_light_diffuse[4];
uniform vec3 dir_light_ambient[4];
uniform vec3 dir_light_direction[4];

uniform vec3 point_light_diffuse[4];
uniform vec3 point_light_ambient[4];
uniform vec3 point_light_position[4];
uniform float point_light_atten_const[4];
uniform float point_light_atten_linear[4];
uniform float point_light_atten_quad[4];

layout(location = 0) out vec4 frag_color;

void main() {
  vec4 texel = texture(DiffuseMap, uv);
  // A mesh without normals gets a zero normal: face the viewer instead.
  vec3 n = length(eye_normal) > 1e-6 ? normalize(eye_normal) : normalize(-eye_position);
  vec3 light = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    vec3 l = -dir_light_direction[i];
    float shade = length(l) > 0.0 ? max(dot(n, normalize(l)), 0.0) : 0.0;
    light += dir_light_ambient[i] + shade * dir_light_diffuse[i];
  }
  for (int i = 0; i < 4; ++i) {
    vec3 to_light = point_light_position[i] - eye_position;
    float r = length(to_light);
    float attenuation = point_light_atten_const[i] + point_light_atten_linear[i] * r +
                        point_light_atten_quad[i] * r * r;
    float luminosity = attenuation > 0.0 ? 1.0 / attenuation : 0.0;
    float shade = r > 0.0 ? max(dot(n, to_light / r), 0.0) : 0.0;
    light += point_light_ambient[i] + luminosity * shade * point_light_diffuse[i];
  }
  // Opaque: a texel's alpha never lets what lies behind (or the background) show through.
  frag_color = vec4(texel.rgb * light, 1.0);
}
