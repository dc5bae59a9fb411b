/*
 * Holds the two GLSL 4.00 stages of the built-in Blinn-Phong program as raw string constants. The
 * vertex stage passes the eye-space position, eye-space normal and texcoord on to the fragment
 * stage. The fragment stage adds up one Blinn-Phong term for each of four directional and four
 * point light slots. Within each term, distance attenuation scales the diffuse and specular parts
 * but never the ambient one. Specular is zeroed when N·L falls below 0.00001, a Shininess of zero
 * or less is raised to 0.00001, and a point light whose attenuation sum is zero or negative adds
 * only its ambient part.
 */
#include "resource/blinn_phong_source.h"

namespace BlinnPhongSource {

// The normal matrix is rebuilt for every vertex as the inverse transpose of modelview, which keeps
// normals perpendicular to surfaces under non-uniform scale. The fragment stage puts the viewer at
// the origin (V is -eye_vertex) and subtracts eye_vertex from point_light_position. Light
// positions and directions must therefore reach their uniforms in this same eye space.
const char* const kVertex = R"(#version 400
in vec3 position;
in vec3 normal;
in vec2 texcoord;

uniform mat4 model_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;

out vec3 eye_normal;
out vec3 eye_vertex;
out vec2 UV;

void main() {
    mat4 modelview = view_matrix * model_matrix;
    mat3 normal_matrix = mat3(transpose(inverse(modelview)));
    eye_vertex = vec3(modelview * vec4(position, 1.0));
    eye_normal = normalize(normal_matrix * normal);
    UV = texcoord;
    gl_Position = projection_matrix * modelview * vec4(position, 1.0);
}
)";

// Four slots per light kind; the renderer zeroes the slots of absent lights,
// so they add nothing (a zero direction is skipped rather than normalised).
// EmissiveColor is declared but takes no part.
const char* const kFragment = R"(#version 400
in vec3 eye_normal;
in vec3 eye_vertex;
in vec2 UV;

out vec4 frag_color;

uniform vec3 point_light_diffuse[4];
uniform vec3 point_light_specular[4];
uniform vec3 point_light_ambient[4];
uniform vec3 point_light_position[4];
uniform float point_light_atten_quad[4];
uniform float point_light_atten_linear[4];
uniform float point_light_atten_const[4];

uniform vec3 dir_light_diffuse[4];
uniform vec3 dir_light_specular[4];
uniform vec3 dir_light_ambient[4];
uniform vec3 dir_light_direction[4];

uniform vec3 EmissiveColor;
uniform vec3 AmbientColor;
uniform vec3 DiffuseColor;
uniform vec3 SpecularColor;
uniform float Shininess;

vec3 Shade(vec3 N, vec3 V, vec3 L, vec3 ambient, vec3 diffuse, vec3 specular, float luminosity) {
    vec3 H = normalize(V + L);
    float B = dot(N, L) < 0.00001 ? 0.0 : 1.0;
    float diffuse_shade = max(dot(N, L), 0.0);
    float exponent = Shininess > 0.0 ? Shininess : 0.00001;
    float specular_shade = B * pow(max(dot(H, N), 0.0), exponent);
    return AmbientColor * ambient
         + luminosity * (diffuse_shade * DiffuseColor * diffuse
                         + specular_shade * SpecularColor * specular);
}

void main() {
    vec3 N = normalize(eye_normal);
    vec3 V = -normalize(eye_vertex);
    vec3 color = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        // An empty slot has no direction; normalising it would give NaN.
        if (dot(dir_light_direction[i], dir_light_direction[i]) == 0.0) continue;
        vec3 L = -normalize(dir_light_direction[i]);
        color += Shade(N, V, L, dir_light_ambient[i], dir_light_diffuse[i],
                       dir_light_specular[i], 1.0);
    }
    for (int i = 0; i < 4; ++i) {
        vec3 to_light = point_light_position[i] - eye_vertex;
        vec3 L = normalize(to_light);
        float r = length(to_light);
        float attenuation = point_light_atten_const[i] + point_light_atten_linear[i] * r
                          + point_light_atten_quad[i] * r * r;
        float luminosity = attenuation > 0.0 ? 1.0 / attenuation : 0.0;
        color += Shade(N, V, L, point_light_ambient[i], point_light_diffuse[i],
                       point_light_specular[i], luminosity);
    }
    frag_color = vec4(color, 1.0);
}
)";

}  // namespace BlinnPhongSource
