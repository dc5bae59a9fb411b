// The renderer's particle and gizmo drawing: particles with their emitter's geometry, and the line
// gizmos of cameras, point and directional lights and sphere and plane colliders, drawn from the
// not-saved, hidden line meshes it makes in the scene's asset manager with "Unlit Material".
#include "opengl/gl_renderer.h"

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec4.hpp>

#include "opengl/gizmo_lines.h"
#include "opengl/gl_mesh.h"
#include "opengl/gl_renderer_shared.h"
#include "opengl/gl_shader_program.h"
#include "properties/group_property.h"
#include "rendering_exception.h"
#include "resource/asset_manager.h"
#include "resource/material.h"
#include "resource/mesh.h"
#include "scene/components/camera.h"
#include "scene/components/directional_light.h"
#include "scene/components/geometry.h"
#include "scene/components/particle.h"
#include "scene/components/particle_system.h"
#include "scene/components/plane_collider.h"
#include "scene/components/point_light.h"
#include "scene/components/sphere_collider.h"
#include "scene/scene_object.h"

using GLRendererShared::ObjectError;
using GLRendererShared::Rgb;

namespace {

// Gizmo meshes are looked up by these names in the scene's asset manager. The point and
// directional lights share one mesh, as do the sphere and plane colliders, so each draw sets the
// positions again before drawing.
const char kCameraMesh[] = "__CameraMesh__";
const char kLightMesh[] = "__LightMesh__";
const char kColliderMesh[] = "__ColliderMesh__";
// Every gizmo uses this one material. GizmoMaterial writes its "Color" input before each draw, so
// the material keeps the colour of the last gizmo drawn.
const char kGizmoMaterial[] = "Unlit Material";
const glm::vec3 kCameraColor(1.0f, 1.0f, 1.0f);
const glm::vec3 kColliderColor(0.13f, 0.7f, 0.3f);
// The number of segments in each sphere-collider circle passed to GizmoLines.
constexpr int kCircleSteps = 100;

// The rotation part of an affine matrix: its upper 3 x 3 orthonormalised column by column (scale
// and shear dropped), a reflection turned into a rotation; the identity when a column vanishes.
glm::mat4 RotationOf(const glm::mat4& m) {
  glm::vec3 x(m[0]);
  glm::vec3 y(m[1]);
  glm::vec3 z(m[2]);
  const float tiny = 1e-12f;
  // A column whose squared length is under 1e-12 (length under about 1e-6, as with a zero scale)
  // gives the identity. This way normalize never meets a zero vector; the same check follows each
  // step.
  if (glm::dot(x, x) < tiny) return glm::mat4(1.0f);
  x = glm::normalize(x);
  // Gram-Schmidt: y loses its part along x, and below z loses its parts along x and y. For
  // example, a rotation R scaled by (2, 3, 4) has columns 2R0, 3R1 and 4R2, which come back as R.
  y -= glm::dot(x, y) * x;
  if (glm::dot(y, y) < tiny) return glm::mat4(1.0f);
  y = glm::normalize(y);
  z -= glm::dot(x, z) * x + glm::dot(y, z) * y;
  if (glm::dot(z, z) < tiny) return glm::mat4(1.0f);
  z = glm::normalize(z);
  // A negative triple product means a left-handed frame, as with a scale of -1 on one axis.
  // Negating all three columns flips the sign of the determinant, which leaves a proper rotation.
  if (glm::dot(glm::cross(x, y), z) < 0.0f) {
    x = -x;
    y = -y;
    z = -z;
  }
  glm::mat4 r(1.0f);
  r[0] = glm::vec4(x, 0.0f);
  r[1] = glm::vec4(y, 0.0f);
  r[2] = glm::vec4(z, 0.0f);
  return r;
}

// Only the fourth column is kept, so rotation, scale and shear are all dropped.
glm::mat4 TranslationOf(const glm::mat4& m) {
  return glm::translate(glm::mat4(1.0f), glm::vec3(m[3]));
}

// Rotation about the three axes by Euler angles in degrees, X applied first: Rz x Ry x Rx.
glm::mat4 EulerRotation(const glm::vec3& degrees) {
  const glm::mat4 identity(1.0f);
  const glm::mat4 rx = glm::rotate(identity, glm::radians(degrees.x), glm::vec3(1, 0, 0));
  const glm::mat4 ry = glm::rotate(identity, glm::radians(degrees.y), glm::vec3(0, 1, 0));
  const glm::mat4 rz = glm::rotate(identity, glm::radians(degrees.z), glm::vec3(0, 0, 1));
  // Because glm multiplies column vectors on the right, a vertex meets rx first.
  return rz * ry * rx;
}

}  // namespace

void GLRenderer::Render(SceneObject& object, ParticleSystem& particle_system) {
  // The guard puts back the model matrix that the particle loop overwrites, even when one of the
  // throws below leaves early.
  ModelMatrixGuard guard(*this);
  auto* geometry = object.GetComponent<Geometry>(ComponentType::Geometry);
  if (geometry == nullptr) {
    throw RenderingException(
        ObjectError(object, " does not have a Geometry component to render"));
  }
  Mesh* mesh = geometry->GetMesh();
  if (mesh == nullptr) throw RenderingException(ObjectError(object, "'s Geometry does not have a Mesh"));
  // In picking and highlight passes a particle belongs to its emitter: it is drawn with the
  // override and the emitter's uid, so a pick on it names the emitter.
  const bool mouse_pass = InMousePass();
  // The single null check covers both choices, including a missing override material in a mouse
  // pass.
  Material* material = mouse_pass ? override_material_ : particle_system.material_.Get();
  if (material == nullptr) {
    throw RenderingException(
        ObjectError(object, "'s Mesh Renderer material does not have a shader program"));
  }
  ShaderProgram* shader = material->GetShaderProgram();
  if (shader == nullptr) {
    throw RenderingException(ObjectError(object, " does not have a suitable OpenGLShaderProgram"));
  }
  if (mouse_pass) {
    // In mouse passes, a system whose mesh is made of lines draws nothing.
    if (mesh->GetMeshType() == MeshType::Lines) return;
    SetObjectId(*material, object.GetUID());
  }
  const std::vector<Particle*> particles = particle_system.GetParticles();
  if (particles.empty()) return;
  GLShaderProgram& program = resource_manager_.GetGLShaderProgram(*shader);
  const GLMesh& gl_mesh = GpuMesh(*mesh);
  for (const Particle* particle : particles) {
    // model_matrix_ is replaced, not combined with the object's matrix, so each particle's
    // position and rotation are used exactly as they stand.
    model_matrix_ =
        glm::translate(glm::mat4(1.0f), particle->position) * EulerRotation(particle->rotation);
    // Uniforms are set for each particle because the model matrix changes each time; values that
    // have not changed are skipped by the uniform plan.
    SetUniforms(program, *material);
    DrawMesh(gl_mesh);
  }
}

glm::mat4 GLRenderer::RigidPlacement() const {
  // Gizmos follow the object's position and rotation but not its scale or shear. An object scaled
  // by 5 draws the same-sized gizmo.
  return TranslationOf(model_matrix_) * RotationOf(model_matrix_);
}

Mesh& GLRenderer::GizmoMesh(const std::string& name) {
  if (asset_manager_ == nullptr) {
    throw RenderingException("Gizmo mesh " + name + " needs a scene: Setup was not called");
  }
  // When CreateMesh returns no mesh, the one with that name is looked up instead. It is an error
  // only when neither call yields a mesh.
  Mesh* mesh = asset_manager_->CreateMesh(name, MeshType::Lines, true, true);
  if (mesh == nullptr) mesh = asset_manager_->GetMesh(name);
  if (mesh == nullptr) throw RenderingException("Gizmo mesh " + name + " does not exist.");
  return *mesh;
}

Material& GLRenderer::GizmoMaterial(const glm::vec3& color) {
  // asset_manager_ is not checked here. Every caller calls GizmoMesh first, and GizmoMesh throws
  // when there is no asset manager.
  Material* material = asset_manager_->GetMaterial(kGizmoMaterial);
  if (material == nullptr) {
    throw RenderingException(std::string(kGizmoMaterial) + " does not exist.");
  }
  if (material->GetShaderProgram() == nullptr) {
    throw RenderingException(std::string(kGizmoMaterial) + " does not have a shader program.");
  }
  SetChildValue(material->GetInputs(), "Color", color);
  return *material;
}

void GLRenderer::DrawGizmo(Mesh& mesh, Material& material) {
  SetUniforms(resource_manager_.GetGLShaderProgram(*material.GetShaderProgram()), material);
  DrawMesh(GpuMesh(mesh));
}

void GLRenderer::Render(SceneObject&, Camera& camera) {
  if (InMousePass()) return;  // line gizmos never reach the picking buffer
  ModelMatrixGuard guard(*this);
  model_matrix_ = RigidPlacement();
  Mesh& mesh = GizmoMesh(kCameraMesh);
  // As an example, 1920 x 1080 gives an aspect of about 1.778. The division is done in double and
  // then narrowed to float.
  const int height = camera.render_height_.Get();
  // A camera without height gets a square frustum rather than an infinite one.
  const float aspect = height > 0 ? static_cast<float>(static_cast<double>(
                                        camera.render_width_.Get()) / height)
                                  : 1.0f;
  mesh.SetPositions(GizmoLines::Camera(aspect));
  DrawGizmo(mesh, GizmoMaterial(kCameraColor));
}

void GLRenderer::Render(SceneObject&, PointLight& light) {
  if (InMousePass()) return;
  ModelMatrixGuard guard(*this);
  model_matrix_ = RigidPlacement();
  Mesh& mesh = GizmoMesh(kLightMesh);
  mesh.SetPositions(GizmoLines::PointLight());
  DrawGizmo(mesh, GizmoMaterial(Rgb(light.diffuse_)));
}

void GLRenderer::Render(SceneObject&, DirectionalLight& light) {
  if (InMousePass()) return;
  ModelMatrixGuard guard(*this);
  // The full model matrix is kept, scale included, rather than the rigid placement, so the arrows
  // grow with the object.
  const glm::mat4 world = model_matrix_;
  Mesh& mesh = GizmoMesh(kLightMesh);
  mesh.SetPositions(GizmoLines::DirectionalLightArrow());
  Material& material = GizmoMaterial(Rgb(light.diffuse_));
  GLShaderProgram& program = resource_manager_.GetGLShaderProgram(*material.GetShaderProgram());
  const GLMesh& gl_mesh = GpuMesh(mesh);
  const glm::mat4 identity(1.0f);
  const glm::vec3 up(0.0f, 1.0f, 0.0f);
  // One arrow mesh is drawn four times, each with world x placement: turned 90 degrees about Y,
  // moved back 0.2 on Z, and turned +60 and -60 degrees about Y at mirrored X offsets.
  const glm::mat4 placements[4] = {
      glm::rotate(identity, glm::radians(90.0f), up),
      glm::translate(identity, glm::vec3(0.0f, 0.0f, -0.2f)),
      glm::rotate(glm::translate(identity, glm::vec3(0.17320508f, 0.0f, 0.1f)),
                  glm::radians(60.0f), up),
      glm::rotate(glm::translate(identity, glm::vec3(-0.17320508f, 0.0f, 0.1f)),
                  glm::radians(-60.0f), up),
  };
  for (const glm::mat4& placement : placements) {
    model_matrix_ = world * placement;
    SetUniforms(program, material);
    DrawMesh(gl_mesh);
  }
}

void GLRenderer::Render(SceneObject&, SphereCollider& collider) {
  if (InMousePass()) return;
  ModelMatrixGuard guard(*this);
  // The full matrix is saved before RigidPlacement overwrites it, because the outline below needs
  // its translation.
  const glm::mat4 world = model_matrix_;
  model_matrix_ = RigidPlacement();
  Mesh& mesh = GizmoMesh(kColliderMesh);
  const float radius = static_cast<float>(collider.radius_.Get());
  mesh.SetPositions(GizmoLines::ThreeCircles(radius, kCircleSteps));
  Material& material = GizmoMaterial(kColliderColor);
  // The three circles are drawn in the object's rigid frame, at the collider's radius.
  DrawGizmo(mesh, material);
  // The outline circle faces the viewer whatever the object's rotation.
  mesh.SetPositions(GizmoLines::Circle(radius, kCircleSteps));
  // The view rotation is orthonormal, so its transpose is its inverse. This cancels the camera's
  // turn, leaving the circle in the view plane at the object's position.
  model_matrix_ = TranslationOf(world) * glm::transpose(RotationOf(view_matrix_));
  DrawGizmo(mesh, material);
}

void GLRenderer::Render(SceneObject&, PlaneCollider& collider) {
  if (InMousePass()) return;
  ModelMatrixGuard guard(*this);
  model_matrix_ = RigidPlacement();
  Mesh& mesh = GizmoMesh(kColliderMesh);
  // The width and height are read as doubles and narrowed to float for the line builder.
  mesh.SetPositions(GizmoLines::PlaneCollider(static_cast<float>(collider.width_.Get()),
                                              static_cast<float>(collider.height_.Get())));
  DrawGizmo(mesh, GizmoMaterial(kColliderColor));
}
