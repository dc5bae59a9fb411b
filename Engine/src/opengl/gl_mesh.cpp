/*
 * Uploads a mesh asset into one vertex array and five buffers, checks its indices, finds its
 * bounding box and draws it. The constructor generates the GL names and then calls SetMeshData,
 * which also serves later re-uploads. It also records the share group and creating context ids,
 * which the destructor hands to ReleaseGLNames so each name is deleted with a suitable context
 * current.
 */
#include "opengl/gl_mesh.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "logger.h"
#include "opengl/current_functions.h"
#include "opengl/gl_name_release.h"
#include "opengl/gl_shader_program.h"

namespace {

// The locations every program binds before linking, fetched once.
struct AttributeLocationSet {
  GLuint position, normal, color, texcoord;
};

const AttributeLocationSet& Locations() {
  // The static local is filled on the first call. at() throws std::out_of_range if a name is
  // missing from the program's map.
  static const AttributeLocationSet fetched = [] {
    const std::map<std::string, unsigned int> locations = GLShaderProgram::AttributeLocations();
    return AttributeLocationSet{locations.at("position"), locations.at("normal"),
                                locations.at("color"), locations.at("texcoord")};
  }();
  return fetched;
}

// Uploads one attribute array and records its pointer in the bound vertex array. The attribute
// is enabled only when the array covers every vertex exactly; a shorter or longer array would
// either be read past its end or misalign, so the shader gets the constant attribute instead.
void UploadAttribute(QOpenGLFunctions_4_0_Core* gl, GLuint location, GLuint buffer,
                     const std::vector<float>& data, GLint components, uint32_t vertex_count) {
  // An empty array leaves the buffer untouched; with the attribute disabled, its old contents are
  // never read.
  if (data.empty()) {
    gl->glDisableVertexAttribArray(location);
    return;
  }
  gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
  gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)),
                   data.data(), GL_STATIC_DRAW);
  // With 4 vertices, 12 normal floats enable the attribute; 9 floats are uploaded but left
  // disabled.
  if (data.size() == static_cast<std::size_t>(vertex_count) * components) {
    gl->glEnableVertexAttribArray(location);
    gl->glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(components * sizeof(float)), nullptr);
  } else {
    gl->glDisableVertexAttribArray(location);
  }
}

}  // namespace

// A copy only reads its source's version; the pointer is non-const because Cacheable is shared
// with the assets, which advance their own.
GLMesh::GLMesh(const Mesh& mesh)
    : Cacheable(const_cast<Mesh*>(&mesh), 0),
      share_group_(CurrentShareGroup()),
      context_(CurrentContextId()) {
  QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
  // The names must exist before SetMeshData binds and fills them.
  gl->glGenVertexArrays(1, &vertex_array_);
  gl->glGenBuffers(1, &index_buffer_);
  gl->glGenBuffers(1, &position_buffer_);
  gl->glGenBuffers(1, &normal_buffer_);
  gl->glGenBuffers(1, &color_buffer_);
  gl->glGenBuffers(1, &texcoord_buffer_);
  SetMeshData(mesh);
}

GLMesh::~GLMesh() {
  // The vertex array goes to its context and the buffers to the share group, since containers are
  // not shared between contexts.
  ReleaseGLNames(context_, GLNameKind::VertexArray, &vertex_array_, 1);
  const uint32_t buffers[] = {index_buffer_, position_buffer_, normal_buffer_, color_buffer_,
                              texcoord_buffer_};
  ReleaseGLNames(share_group_, GLNameKind::Buffer, buffers, 5);
}

void GLMesh::SetMeshData(const Mesh& mesh) {
  QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
  mesh_type_ = mesh.GetMeshType();
  // A trailing partial triple is ignored: 10 floats give 3 vertices.
  vertex_count_ = static_cast<uint32_t>(mesh.GetPositions().size() / 3);
  gl->glBindVertexArray(vertex_array_);

  const AttributeLocationSet& at = Locations();
  UploadAttribute(gl, at.position, position_buffer_, mesh.GetPositions(), 3, vertex_count_);
  UploadAttribute(gl, at.normal, normal_buffer_, mesh.GetNormals(), 3, vertex_count_);
  UploadAttribute(gl, at.color, color_buffer_, mesh.GetColors(), 3, vertex_count_);
  UploadAttribute(gl, at.texcoord, texcoord_buffer_, mesh.GetUVs(), 2, vertex_count_);

  const std::vector<uint32_t>& triangles = mesh.GetTriangles();
  index_count_ = static_cast<uint32_t>(triangles.size());
  // With no indices, the element buffer is neither bound nor refilled.
  if (index_count_ != 0) {
    // The element buffer binding is part of the vertex array's state.
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
    gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(triangles.size() * sizeof(uint32_t)),
                     triangles.data(), GL_STATIC_DRAW);
  }
  // The vertex array is unbound first, so the buffer unbind that follows cannot alter its stored
  // state; GL_ARRAY_BUFFER itself is not vertex array state.
  gl->glBindVertexArray(0);
  gl->glBindBuffer(GL_ARRAY_BUFFER, 0);

  FindBounds(mesh.GetPositions());
  refused_ = false;
  // Only indexed triangles read indices; line meshes are drawn unindexed. Example: 3 vertices and
  // indices {0, 1, 3} give highest 3 >= 3, so the mesh is refused.
  if (mesh_type_ == MeshType::Triangles && index_count_ != 0) {
    const uint32_t highest = *std::max_element(triangles.begin(), triangles.end());
    if (highest >= vertex_count_) {
      refused_ = true;
      Debug::Log.WriteLine("Mesh \"" + mesh.GetName() + "\" is not drawn: index " +
                               std::to_string(highest) + " reaches past its " +
                               std::to_string(vertex_count_) + " vertices",
                           Priority::Error);
    }
  }
}

void GLMesh::FindBounds(const std::vector<float>& positions) {
  // Cleared first so that an empty or non-finite upload leaves no stale box.
  has_bounds_ = false;
  const std::size_t count = static_cast<std::size_t>(vertex_count_) * 3;
  if (count == 0) return;
  // Seeding with the first vertex keeps the box from always including the origin.
  glm::vec3 low(positions[0], positions[1], positions[2]);
  glm::vec3 high = low;
  bool finite = true;
  for (std::size_t i = 0; i < count; i += 3) {
    const glm::vec3 p(positions[i], positions[i + 1], positions[i + 2]);
    finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  // A single non-finite coordinate discards the whole box, because min and max over NaN give no
  // usable bound.
  if (!finite) return;
  bounds_min_ = low;
  bounds_max_ = high;
  has_bounds_ = true;
}

void GLMesh::Render() const {
  QOpenGLFunctions_4_0_Core* gl = CurrentFunctions();
  Draw(*gl);
  gl->glBindVertexArray(0);
}

void GLMesh::Draw(QOpenGLFunctions_4_0_Core& gl) const {
  if (refused_) return;
  gl.glBindVertexArray(vertex_array_);
  // A triangle mesh without indices or a line mesh with indices matches neither branch and draws
  // nothing.
  if (index_count_ != 0 && mesh_type_ == MeshType::Triangles) {
    gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(index_count_), GL_UNSIGNED_INT, nullptr);
  } else if (index_count_ == 0 && mesh_type_ == MeshType::Lines) {
    gl.glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertex_count_));
  }
}
