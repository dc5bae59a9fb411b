/*
 * Decodes a helper's answer as it arrives, through a stage machine. A 12-byte header (magic,
 * version, status) comes first. After it comes either a 4-byte error length and that many bytes of
 * error text, or the 24 bytes of counts and then the arrays in a fixed order. Fixed-size fields
 * collect in fixed_ until they are complete, while FillArrays copies array bytes straight into
 * their vectors. Finish requires the message to have ended exactly at Done and every index to be
 * below the vertex count. Any refusal is kept in failed_ so that later calls repeat it, and Decode
 * runs the same path over a whole buffer.
 */
#include "resource/mesh_wire_reader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kMagic[4] = {'V', 'M', 'S', 'H'};
// Bits for the optional arrays; CountsRead refuses any other bit.
constexpr std::uint32_t kColors = 1;
constexpr std::uint32_t kUVs = 2;
constexpr std::uint32_t kNormals = 4;
// Vertex count, index count, flags, meshes in the file, vertices in the file.
constexpr std::size_t kCountsSize = 4 + 4 + 4 + 4 + 8;
// An array grows by doubling from what has arrived for it (at least this much), up to its
// declared size: a message that declares much and sends little costs little.
constexpr std::size_t kFirstGrowth = std::size_t{64} << 10;

// Reads 4 bytes in host byte order; memcpy avoids an unaligned load. The caller must have at least
// at + 4 bytes.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// Ensures room for want bytes after filled and returns where they go. For example, with nothing
// held and 1,000 bytes arriving for a 1,000,000-byte array, max(1000, 0, 65536) gives 65,536 bytes
// (16,384 floats). The next overflow doubles this to 131,072, and growth stops at total.
template <typename T>
char* Room(std::vector<T>& values, std::size_t filled, std::size_t want, std::size_t total) {
  const std::size_t have = values.size() * sizeof(T);
  if (filled + want > have) {
    const std::size_t grown = std::min(total, std::max({filled + want, have * 2, kFirstGrowth}));
    values.resize((grown + sizeof(T) - 1) / sizeof(T));
  }
  return reinterpret_cast<char*>(values.data()) + filled;
}

}  // namespace

// Records the refusal and moves to Done, returning false so that callers can write return
// Fail(...).
bool MeshWireReader::Fail(std::string* problem, const char* text) {
  failed_ = text;
  *problem = failed_;
  stage_ = Stage::Done;
  return false;
}

// Runs once fixed_ holds all 12 header bytes: status 1 leads to the error length, status 0 to the
// counts, and any other value is refused.
bool MeshWireReader::HeaderRead(std::string* problem) {
  if (std::memcmp(fixed_.data(), kMagic, sizeof kMagic) != 0)
    return Fail(problem, "no result header");
  if (U32(fixed_, 4) != MeshWire::kVersion) return Fail(problem, "unknown result format");
  const std::uint32_t status = U32(fixed_, 8);
  fixed_.clear();
  if (status == 1) {
    stage_ = Stage::ErrorLength;
    fixed_size_ = 4;
    return true;
  }
  if (status != 0) return Fail(problem, "unknown result status");
  stage_ = Stage::Counts;
  fixed_size_ = kCountsSize;
  return true;
}

bool MeshWireReader::CountsRead(std::string* problem) {
  const std::uint32_t n = U32(fixed_, 0);
  const std::uint32_t m = U32(fixed_, 4);
  const std::uint32_t flags = U32(fixed_, 8);
  const std::uint32_t file_meshes = U32(fixed_, 12);
  std::uint64_t file_vertices = 0;
  std::memcpy(&file_vertices, fixed_.data() + 16, sizeof file_vertices);
  fixed_.clear();
  // Counts must be nonzero and within the caps, and the index count must be whole triangles, so 6
  // passes and 7 fails.
  if (n == 0 || n > MeshWire::kMaxVertices) return Fail(problem, "vertex count out of range");
  if (m == 0 || m > MeshWire::kMaxIndices || m % 3 != 0)
    return Fail(problem, "index count out of range");
  if ((flags & ~(kColors | kUVs | kNormals)) != 0) return Fail(problem, "unknown array flags");
  if (file_meshes == 0) return Fail(problem, "no mesh in the file");
  if (file_vertices < n) return Fail(problem, "fewer vertices in the file than in the mesh");
  vertices_ = n;
  arrays_.file_meshes = file_meshes;
  arrays_.file_vertices = file_vertices;
  // Byte sizes are computed in std::size_t, not in 32 bits; for example, 1,000 vertices take
  // 12,000 bytes of positions.
  const std::size_t floats3 = std::size_t{n} * 3 * sizeof(float);
  // Targets are pushed in message order: positions, then indices, then colours, UVs and normals
  // when flagged. The sender must use the same order.
  targets_.push_back({&arrays_.positions, nullptr, floats3});
  targets_.push_back({nullptr, &arrays_.triangles, std::size_t{m} * sizeof(std::uint32_t)});
  if ((flags & kColors) != 0) targets_.push_back({&arrays_.colors, nullptr, floats3});
  if ((flags & kUVs) != 0)
    targets_.push_back({&arrays_.uvs, nullptr, std::size_t{n} * 2 * sizeof(float)});
  if ((flags & kNormals) != 0) targets_.push_back({&arrays_.normals, nullptr, floats3});
  stage_ = Stage::Arrays;
  return true;
}

// Takes as much of the chunk as the remaining arrays accept and returns the count used. One chunk
// may span several arrays, and filled_ restarts at each boundary.
std::size_t MeshWireReader::FillArrays(const char* data, std::size_t size) {
  std::size_t used = 0;
  while (used < size && target_ < targets_.size()) {
    Target& target = targets_[target_];
    const std::size_t want = std::min(size - used, target.bytes - filled_);
    char* room = target.floats != nullptr ? Room(*target.floats, filled_, want, target.bytes)
                                          : Room(*target.indices, filled_, want, target.bytes);
    std::memcpy(room, data + used, want);
    used += want;
    filled_ += want;
    if (filled_ == target.bytes) {
      ++target_;
      filled_ = 0;
    }
  }
  return used;
}

// Bytes may be split anywhere between calls. Each pass takes what the current stage still needs,
// so a field cut across calls resumes from fixed_, error_ or filled_.
bool MeshWireReader::Append(const char* data, std::size_t size, std::string* problem) {
  if (!failed_.empty()) {
    *problem = failed_;
    return false;
  }
  while (size > 0) {
    switch (stage_) {
      case Stage::Header:
      case Stage::Counts:
      case Stage::ErrorLength: {
        const std::size_t want = std::min(size, fixed_size_ - fixed_.size());
        fixed_.append(data, want);
        data += want;
        size -= want;
        // The field is still incomplete and size is now 0, so the loop ends and the next Append
        // continues it.
        if (fixed_.size() < fixed_size_) break;
        if (stage_ == Stage::Header) {
          if (!HeaderRead(problem)) return false;
        } else if (stage_ == Stage::Counts) {
          if (!CountsRead(problem)) return false;
        } else {
          error_length_ = U32(fixed_, 0);
          fixed_.clear();
          // A zero length is refused, so a nonzero error_length_ at Done marks an error reply.
          if (error_length_ == 0 || error_length_ > MeshWire::kMaxErrorLength)
            return Fail(problem, "invalid error length");
          stage_ = Stage::ErrorText;
        }
        break;
      }
      case Stage::ErrorText: {
        const std::size_t want = std::min<std::size_t>(size, error_length_ - error_.size());
        error_.append(data, want);
        data += want;
        size -= want;
        if (error_.size() == error_length_) stage_ = Stage::Done;
        break;
      }
      case Stage::Arrays: {
        const std::size_t used = FillArrays(data, size);
        data += used;
        size -= used;
        if (target_ == targets_.size()) stage_ = Stage::Done;
        break;
      }
      // Bytes left over at Done mean the message is longer than its counts or error length
      // declared.
      case Stage::Done:
        return Fail(problem, error_length_ != 0 ? "bytes after the error text"
                                                : "result size does not match its counts");
    }
  }
  return true;
}

// Called once the stream has ended; any stage other than Done means the message was cut short.
bool MeshWireReader::Finish(std::string* problem) {
  if (!failed_.empty()) {
    *problem = failed_;
    return false;
  }
  // With fewer than the 4 magic bytes this is reported as no header; a partial header beyond the
  // magic, or cut-off counts, falls through to "truncated result".
  if (stage_ == Stage::Header && fixed_.size() < sizeof kMagic) return Fail(problem, "no result header");
  if (stage_ == Stage::ErrorLength) return Fail(problem, "invalid error length");
  if (stage_ == Stage::ErrorText) return Fail(problem, "truncated error text");
  if (stage_ == Stage::Arrays) return Fail(problem, "result size does not match its counts");
  if (stage_ != Stage::Done) return Fail(problem, "truncated result");
  // Indices can only be checked once all of them have arrived, against the vertex count taken from
  // the counts.
  for (std::uint32_t index : arrays_.triangles)
    if (index >= vertices_) return Fail(problem, "index beyond the vertices");
  return true;
}

// An error reply returns true with its text in error and leaves arrays untouched.
bool MeshWire::Decode(const std::string& bytes, MeshArrays* arrays, std::string* error,
                      std::string* problem) {
  error->clear();
  MeshWireReader reader;
  if (!reader.Append(bytes.data(), bytes.size(), problem) || !reader.Finish(problem)) return false;
  if (!reader.error().empty()) {
    *error = reader.error();
    return true;
  }
  *arrays = std::move(reader.arrays());
  return true;
}
