/*
 * Reads glTF, GLB and OBJ files into one MeshData with a simple material, and builds a geodesic
 * sphere in the same form. An import goes from a size-bounded read of the file, through the
 * parsing library, to a conversion that checks counts, indices and offsets before using them and
 * appends vertices, indices and submeshes to the result. During conversion the helpers throw
 * ImportError; the importers catch it, empty the mesh and return the message in the error field.
 * Positions and normals are mirrored in x and the triangle winding is adjusted to match, so those
 * two steps have to change together.
 */
#include "engine/meshio/meshio.h"

#include <tiny_gltf.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string_view>
#include <tuple>

#include "engine/fileio/read_file.h"
#include "math/mat4.h"
#include "math/quat.h"

namespace sq {
namespace {

// Both formats are right-handed with counter-clockwise front faces; our space is left-handed
// with clockwise front faces. Mirroring x and reversing the winding maps one onto the other.
Vec3 Mirror(Vec3 v) {
  return {0.0f - v.x, v.y, v.z};
}  // 0 stays +0

std::string Where(const std::filesystem::path& path) {
  return path.string();
}

// Carries a finished message out of nested helpers. It does not derive from std::exception, so it
// needs its own catch clause.
struct ImportError {
  std::string message;
};

// Passing ec keeps a failed query from throwing; it then reads as a missing file. A path that
// exists goes on to ReadFile with the size limit.
FileRead ReadMeshFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {{}, Where(path) + ": no such file"};
  return ReadFile(path, kMaxMeshFileBytes);
}

// --- glTF -----------------------------------------------------------------------------------

// Buffers and images a glTF names are read only from inside the model's folder, only when they
// are regular files of a bounded size.
bool FileInModelFolder(const std::string& file, void* folder) {
  // is_regular_file gets ec so that a failing query answers false instead of throwing through the
  // library.
  std::error_code ec;
  return InsideFolder(*static_cast<const std::filesystem::path*>(folder), file) &&
         std::filesystem::is_regular_file(file, ec);
}

// Takes the place of tinygltf's path expansion and returns the path untouched, so the path that
// was checked is the one that is read.
std::string SamePath(const std::string& file, void*) {
  return file;
}

// Repeats the folder test itself rather than relying on the library to have asked
// FileInModelFolder first. err may be null, and out is filled only on success.
bool ReadFileInModelFolder(std::vector<unsigned char>* out, std::string* err,
                           const std::string& file, void* folder) {
  if (!FileInModelFolder(file, folder)) {
    if (err) *err = "is not a file in the model's folder";
    return false;
  }
  FileRead r = ReadFile(file, kMaxMeshFileBytes);
  if (!r.Ok()) {
    if (err) *err = r.error;
    return false;
  }
  out->assign(r.text.begin(), r.text.end());
  return true;
}

// Pictures are not decoded here: their encoded bytes are kept for whoever needs them.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
  // The image field usually holds decoded pixels; here GltfMaterial finds the encoded picture in
  // it. Returning true even without bytes keeps a missing picture from failing the whole import.
  if (image && bytes && size > 0) image->image.assign(bytes, bytes + size);
  return true;
}

// The extensions a file may require that change nothing we read.
bool HarmlessExtension(const std::string& name) {
  // Finding the prefix at position 0 is a starts-with test. Quantized meshes need no extra step,
  // because ReadAccessor converts 8 and 16-bit integers to floats.
  return name.rfind("KHR_materials_", 0) == 0 || name == "KHR_mesh_quantization" ||
         name == "KHR_texture_transform" || name == "KHR_lights_punctual";
}

std::string UnsupportedExtension(const std::string& name) {
  if (name == "KHR_draco_mesh_compression") return "Draco compression is not supported";
  if (name == "EXT_meshopt_compression" || name == "KHR_meshopt_compression")
    return "meshopt compression is not supported";
  if (name == "KHR_texture_basisu") return "Basis Universal textures are not supported";
  return "the extension " + name + " is required but not supported";
}

// Gives the bytes of one component; 0 marks a type not handled here, which ReadAccessor turns into
// an error.
int ComponentSize(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// Matrix types are not listed and give 0, so an accessor holding them fails the component check in
// ReadAccessor.
int ComponentCount(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR:
      return 1;
    case TINYGLTF_TYPE_VEC2:
      return 2;
    case TINYGLTF_TYPE_VEC3:
      return 3;
    case TINYGLTF_TYPE_VEC4:
      return 4;
    default:
      return 0;
  }
}

// The bytes of an accessor: `count` elements of `element` bytes, `stride` bytes apart from
// `first` on. Every offset, count and stride comes from the file, so the span is checked against
// the view and the buffer in 64-bit arithmetic that cannot overflow before anything is read.
struct AccessorBytes {
  // Points into the model's buffer without owning it, so the model must outlive it.
  const unsigned char* first = nullptr;
  std::size_t stride = 0;
};

// The common entry check for attribute and index accessors: the index exists, the storage is dense
// and the count is within the mesh limit. The count is tested here because the callers size their
// output vectors from it. The returned reference points into the model.
const tinygltf::Accessor& FindAccessor(const tinygltf::Model& model, int index,
                                       const std::string& what) {
  if (index < 0 || index >= static_cast<int>(model.accessors.size()))
    throw ImportError{what + ": accessor " + std::to_string(index) + " does not exist"};
  const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
  if (a.sparse.isSparse) throw ImportError{what + ": sparse accessors are not supported"};
  if (a.count > kMaxMeshElements)
    throw ImportError{what + ": accessor " + std::to_string(index) + " has " +
                      std::to_string(a.count) + " elements, more than the " +
                      std::to_string(kMaxMeshElements) + " a mesh may have"};
  return a;
}

// `first` is null when the accessor has no buffer view (all zeros, as the format says).
AccessorBytes LocateAccessor(const tinygltf::Model& model, const tinygltf::Accessor& a,
                             std::size_t element, const std::string& what) {
  // A byteStride of 0 in the view means tightly packed elements, so the stride starts out as the
  // element size.
  AccessorBytes bytes{nullptr, element};
  // A count of 0 has to leave here, because the span check below computes count - 1 on an unsigned
  // value.
  if (a.count == 0 || a.bufferView < 0) return bytes;
  if (a.bufferView >= static_cast<int>(model.bufferViews.size()))
    throw ImportError{what + ": buffer view " + std::to_string(a.bufferView) + " does not exist"};
  const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size()))
    throw ImportError{what + ": buffer " + std::to_string(view.buffer) + " does not exist"};
  const std::vector<unsigned char>& data =
      model.buffers[static_cast<std::size_t>(view.buffer)].data;
  if (view.byteStride != 0) bytes.stride = view.byteStride;
  // In the test below the earlier conditions keep the later subtractions from wrapping, and a
  // stride of at least element rules out a division by zero, so their order matters. For three
  // packed 12-byte elements in a 36-byte view, (36 - 0 - 12) / 12 = 2 covers count - 1 = 2; with
  // 35 bytes the quotient is 1 and the accessor is refused.
  const std::uint64_t size = data.size();
  // The view must lie in the buffer, and the accessor's last element end inside the view.
  const bool fits = bytes.stride >= element && view.byteOffset <= size &&
                    view.byteLength <= size - view.byteOffset &&
                    a.byteOffset <= view.byteLength && element <= view.byteLength - a.byteOffset &&
                    (a.count - 1) <= (view.byteLength - a.byteOffset - element) / bytes.stride;
  if (!fits) throw ImportError{what + ": reads past its buffer"};
  bytes.first = data.data() + view.byteOffset + a.byteOffset;
  return bytes;
}

// Reads accessor `index` as `count` × `components` floats (normalized integers scaled to [0, 1]
// or [-1, 1], plain integers converted), checking every offset against its buffer.
std::vector<float> ReadAccessor(const tinygltf::Model& model, int index, int components,
                                const std::string& what) {
  const tinygltf::Accessor& a = FindAccessor(model, index, what);
  // Type errors are settled before the buffer is looked up: a VEC2 where 3 components are wanted,
  // or a component type of unknown size, ends here.
  const int have = ComponentCount(a.type);
  const int size = ComponentSize(a.componentType);
  if (have != components || size == 0)
    throw ImportError{what + ": accessor " + std::to_string(index) + " has the wrong type"};
  const std::size_t element = static_cast<std::size_t>(size) * static_cast<std::size_t>(components);
  const AccessorBytes bytes = LocateAccessor(model, a, element, what);
  // Prefilled with zeros, so an accessor without a buffer view can be returned at once with the
  // right length.
  std::vector<float> out(a.count * static_cast<std::size_t>(components), 0.0f);
  if (!bytes.first) return out;
  for (std::size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = bytes.first + bytes.stride * i;
    for (int c = 0; c < components; ++c) {
      const unsigned char* q = p + static_cast<std::size_t>(c) * static_cast<std::size_t>(size);
      float v = 0.0f;
      switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
          // memcpy instead of a pointer cast, since an offset taken from the file need not be
          // aligned for the type.
          std::memcpy(&v, q, 4);
          break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
          v = static_cast<float>(*q) / (a.normalized ? 255.0f : 1.0f);
          break;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
          const auto s = static_cast<signed char>(*q);
          // The signed range is lopsided: 127 gives 1 and -127 gives -1, but -128 / 127 is about
          // -1.008, so the result is clamped.
          v = a.normalized ? std::max(static_cast<float>(s) / 127.0f, -1.0f)
                           : static_cast<float>(s);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          std::uint16_t s;
          std::memcpy(&s, q, 2);
          v = static_cast<float>(s) / (a.normalized ? 65535.0f : 1.0f);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
          std::int16_t s;
          std::memcpy(&s, q, 2);
          // The same clamp for 16 bits: -32768 / 32767 falls just below -1.
          v = a.normalized ? std::max(static_cast<float>(s) / 32767.0f, -1.0f)
                           : static_cast<float>(s);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
          std::uint32_t s;
          std::memcpy(&s, q, 4);
          // The normalized flag is not applied to 32-bit integers, and large values are rounded to
          // what a float can hold.
          v = static_cast<float>(s);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_INT: {
          std::int32_t s;
          std::memcpy(&s, q, 4);
          v = static_cast<float>(s);
          break;
        }
        default:
          break;
      }
      out[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = v;
    }
  }
  return out;
}

// Returns the indices in file order, relative to the primitive's own vertices. AppendPrimitive
// relies on them being below vertexCount when it shifts them by its base.
std::vector<std::uint32_t> ReadIndices(const tinygltf::Model& model, int index,
                                       std::size_t vertexCount, const std::string& what) {
  const tinygltf::Accessor& a = FindAccessor(model, index, what);
  if (a.type != TINYGLTF_TYPE_SCALAR ||
      (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
       a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
       a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
    throw ImportError{what + ": indices must be unsigned integer scalars"};
  // Read as integers: floats cannot hold every 32-bit index.
  const std::size_t size = static_cast<std::size_t>(ComponentSize(a.componentType));
  const AccessorBytes bytes = LocateAccessor(model, a, size, what);
  // Unlike attributes, indices without a buffer view are refused instead of read as zeros, which
  // would collapse the triangles onto vertex 0.
  if (a.count > 0 && !bytes.first)
    throw ImportError{what + ": index buffer view " + std::to_string(a.bufferView) +
                      " does not exist"};
  std::vector<std::uint32_t> out(a.count);
  for (std::size_t i = 0; i < a.count; ++i) {
    const unsigned char* q = bytes.first + bytes.stride * i;
    std::uint32_t v = 0;
    if (size == 1) v = *q;
    if (size == 2) {
      std::uint16_t s;
      std::memcpy(&s, q, 2);
      v = s;
    }
    if (size == 4) std::memcpy(&v, q, 4);
    // With 24 vertices, index 23 passes and 24 is refused.
    if (v >= vertexCount)
      throw ImportError{what + ": index " + std::to_string(i) + " is " + std::to_string(v) +
                        ", outside the " + std::to_string(vertexCount) + " vertices"};
    out[i] = v;
  }
  return out;
}

// A 16-element matrix wins over separate translation, rotation and scale. Those are used when
// there is no such matrix, and a part whose list has the wrong length keeps its default.
Mat4 NodeMatrix(const tinygltf::Node& node) {
  if (node.matrix.size() == 16) {
    Mat4 m;  // glTF stores column-major
    // Element c * 4 + r goes to row r, column c: number 12, the x translation, lands in m[0][3].
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r)
        m.m[r][c] = static_cast<float>(node.matrix[static_cast<std::size_t>(c * 4 + r)]);
    return m;
  }
  Vec3 t, s{1, 1, 1};
  Quat q;
  if (node.translation.size() == 3)
    t = {static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
         static_cast<float>(node.translation[2])};
  if (node.scale.size() == 3)
    s = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]),
         static_cast<float>(node.scale[2])};
  // Normalized because a quaternion of another length would distort the matrix built from it.
  if (node.rotation.size() == 4)
    q = Quat{static_cast<float>(node.rotation[0]), static_cast<float>(node.rotation[1]),
             static_cast<float>(node.rotation[2]), static_cast<float>(node.rotation[3])}
            .Normalized();
  return Mat4::TRS(t, q, s);
}

// Appends one primitive to out as a submesh. It reads and checks the attributes and indices first,
// turns strips and fans into a plain triangle list, then transforms the vertices and adds the
// indices after those already there. A throw can leave out half filled; ImportGltf clears it.
void AppendPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim,
                     const Mat4& world, const std::string& what, MeshData& out) {
  // A mode of -1, meaning none was set, is accepted and handled as a triangle list by the last
  // branch further down.
  if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
      prim.mode != TINYGLTF_MODE_TRIANGLE_FAN && prim.mode != -1)
    return;  // points and lines carry no surface
  // ImportGltf has already stopped on files that require this extension, so here it is merely
  // used. A POSITION accessor with a buffer view is taken as the sign of an uncompressed fallback.
  if (prim.extensions.count("KHR_draco_mesh_compression") != 0) {
    // Compressed primitives may carry an uncompressed fallback; without one there is nothing
    // we can read.
    const auto it = prim.attributes.find("POSITION");
    if (it == prim.attributes.end() || it->second < 0 ||
        it->second >= static_cast<int>(model.accessors.size()) ||
        model.accessors[static_cast<std::size_t>(it->second)].bufferView < 0)
      throw ImportError{what + ": " + UnsupportedExtension("KHR_draco_mesh_compression")};
  }
  const auto pos = prim.attributes.find("POSITION");
  if (pos == prim.attributes.end()) throw ImportError{what + ": has no POSITION attribute"};
  const std::vector<float> p = ReadAccessor(model, pos->second, 3, what + " POSITION");
  const std::size_t count = p.size() / 3;
  // Earlier calls kept positions.size() within the limit, so this subtraction does not wrap, and
  // no sum is formed that could overflow.
  if (count > kMaxMeshElements - out.positions.size())
    throw ImportError{what + ": the mesh has more than " + std::to_string(kMaxMeshElements) +
                      " vertices"};
  std::vector<float> n, uv, col;
  int colComponents = 0;
  if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end())
    n = ReadAccessor(model, it->second, 3, what + " NORMAL");
  if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end())
    uv = ReadAccessor(model, it->second, 2, what + " TEXCOORD_0");
  if (auto it = prim.attributes.find("COLOR_0"); it != prim.attributes.end()) {
    // The index is tested here because the type is looked up before ReadAccessor has checked it. A
    // bad index, or a type that is neither VEC3 nor VEC4, ends up as 4 components, and
    // ReadAccessor then reports the real problem.
    if (it->second >= 0 && it->second < static_cast<int>(model.accessors.size()))
      colComponents = ComponentCount(model.accessors[static_cast<std::size_t>(it->second)].type);
    if (colComponents != 3) colComponents = 4;
    col = ReadAccessor(model, it->second, colComponents, what + " COLOR_0");
  }
  // An attribute with zero elements looks empty: it is not compared here and counts as absent
  // below.
  for (const std::vector<float>* a : {&n, &uv})
    if (!a->empty() && a->size() / (a == &uv ? 2 : 3) != count)
      throw ImportError{what + ": attribute counts differ from POSITION"};
  if (!col.empty() && col.size() / static_cast<std::size_t>(colComponents) != count)
    throw ImportError{what + ": attribute counts differ from POSITION"};

  std::vector<std::uint32_t> idx;
  if (prim.indices >= 0) {
    idx = ReadIndices(model, prim.indices, count, what + " indices");
  } else {
    // Without indices the vertices are taken in order, 0, 1, 2 and so on, so the code below has
    // one form to handle.
    idx.resize(count);
    for (std::size_t i = 0; i < count; ++i) idx[i] = static_cast<std::uint32_t>(i);
  }
  std::vector<std::uint32_t> tris;
  if (prim.mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
    // A strip alternates its winding, so odd steps swap the first two corners: indices 0 1 2 3
    // give (0, 1, 2) and (2, 1, 3). Fewer than three indices give no triangle.
    for (std::size_t i = 2; i < idx.size(); ++i) {
      if (i % 2 == 0)
        tris.insert(tris.end(), {idx[i - 2], idx[i - 1], idx[i]});
      else
        tris.insert(tris.end(), {idx[i - 1], idx[i - 2], idx[i]});
    }
  } else if (prim.mode == TINYGLTF_MODE_TRIANGLE_FAN) {
    // Triangles of a fan share its first corner: 0 1 2 3 gives (0, 1, 2) and (0, 2, 3).
    for (std::size_t i = 2; i < idx.size(); ++i)
      tris.insert(tris.end(), {idx[0], idx[i - 1], idx[i]});
  } else {
    if (idx.size() % 3 != 0)
      throw ImportError{what + ": index count " + std::to_string(idx.size()) +
                        " is not a multiple of 3"};
    // idx is not read again after this move.
    tris = std::move(idx);
  }

  // Normals follow the inverse transpose of the node matrix.
  const Mat4 normalMatrix = world.Inverse().Transposed();
  // base and firstPrimitive must be taken before the loop below appends positions. base shifts the
  // primitive's indices: with 100 vertices already present, local index 2 becomes 102.
  const auto base = static_cast<std::uint32_t>(out.positions.size());
  const bool firstPrimitive = out.positions.empty();
  // After the first primitive, an empty normal list means an earlier one had none. Starting the
  // list late would leave it out of step with the positions, so these normals are ignored. Texture
  // coordinates and colours follow the same rule.
  const bool wantNormals = !n.empty() && (firstPrimitive || !out.normals.empty());
  const bool wantUvs = !uv.empty() && (firstPrimitive || !out.uvs.empty());
  const bool wantColors = !col.empty() && (firstPrimitive || !out.colors.empty());
  // Attributes are kept only when every primitive has them.
  if (!firstPrimitive) {
    if (n.empty()) out.normals.clear();
    // If the first primitive brings 24 uvs and the second none, the 24 are dropped here, and a
    // third primitive's uvs find the list empty and are ignored.
    if (uv.empty()) out.uvs.clear();
    if (col.empty()) out.colors.clear();
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Vec3 local{p[3 * i], p[3 * i + 1], p[3 * i + 2]};
    out.positions.push_back(Mirror(world.MultiplyPoint(local)));
    if (wantNormals) {
      // With a node scaled by 2 in x, the normal's x is halved before normalizing, which keeps it
      // at right angles to the stretched surface.
      const Vec3 ln{n[3 * i], n[3 * i + 1], n[3 * i + 2]};
      out.normals.push_back(Mirror(normalMatrix.MultiplyVector(ln).Normalized()));
    }
    // glTF puts v = 0 at the top of the picture, we at the bottom.
    if (wantUvs) out.uvs.push_back({uv[2 * i], 1.0f - uv[2 * i + 1]});
    if (wantColors) {
      // Colours come as 3 or 4 floats per vertex, so k steps by that number; RGB colours get alpha
      // 1.
      const std::size_t k = static_cast<std::size_t>(colComponents) * i;
      out.colors.push_back(
          {col[k], col[k + 1], col[k + 2], colComponents == 4 ? col[k + 3] : 1.0f});
    }
  }
  // A mirroring node matrix flips the winding once more.
  const float det =
      world.m[0][0] * (world.m[1][1] * world.m[2][2] - world.m[1][2] * world.m[2][1]) -
      world.m[0][1] * (world.m[1][0] * world.m[2][2] - world.m[1][2] * world.m[2][0]) +
      world.m[0][2] * (world.m[1][0] * world.m[2][1] - world.m[1][1] * world.m[2][0]);
  // A determinant of zero or more means the node itself does not mirror, so the winding is
  // reversed for the change of space and stored as (a, c, b). A node scale of (-1, 1, 1) gives -1:
  // the node has already reversed the triangles once, so they stay (a, b, c).
  const bool flip = det >= 0.0f;
  if (tris.size() > kMaxMeshElements - out.indices.size())
    throw ImportError{what + ": the mesh has more than " + std::to_string(kMaxMeshElements) +
                      " indices"};
  // Built before the insertions below, so firstIndex is where this primitive's indices begin.
  SubMesh sub{static_cast<std::uint32_t>(out.indices.size()),
              static_cast<std::uint32_t>(tris.size())};
  // tris.size() is a multiple of 3, by construction for strips and fans and by the check above for
  // lists, so t + 2 stays in range.
  for (std::size_t t = 0; t < tris.size(); t += 3) {
    const std::uint32_t a = base + tris[t], b = base + tris[t + 1], c = base + tris[t + 2];
    if (flip)
      out.indices.insert(out.indices.end(), {a, c, b});
    else
      out.indices.insert(out.indices.end(), {a, b, c});
  }
  out.submeshes.push_back(sub);
}

// Walks a node and its children depth first. The node's matrix stands to the right of its
// parent's, so a vertex goes through the node's own transform first and then outwards to the root.
void AppendNode(const tinygltf::Model& model, int nodeIndex, const Mat4& parent, int depth,
                const std::string& file, MeshData& out) {
  if (nodeIndex < 0 || nodeIndex >= static_cast<int>(model.nodes.size()))
    throw ImportError{file + ": node " + std::to_string(nodeIndex) + " does not exist"};
  // A file can link a node back to one of its ancestors; the limit ends that recursion. Roots
  // start at 0, so depth 64 is still read and 65 is refused.
  if (depth > 64) throw ImportError{file + ": the node tree is deeper than 64 levels (a cycle?)"};
  const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(nodeIndex)];
  const Mat4 world = parent * NodeMatrix(node);
  if (node.mesh >= 0) {
    if (node.mesh >= static_cast<int>(model.meshes.size()))
      throw ImportError{file + ": mesh " + std::to_string(node.mesh) + " does not exist"};
    const tinygltf::Mesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
    for (std::size_t i = 0; i < mesh.primitives.size(); ++i)
      AppendPrimitive(
          model, mesh.primitives[i], world,
          file + ": mesh " + std::to_string(node.mesh) + " primitive " + std::to_string(i), out);
  }
  for (int child : node.children) AppendNode(model, child, world, depth + 1, file, out);
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, and a plain char may be negative,
  // hence the unsigned cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Makes a library message fit on one line. Trailing line ends and spaces are cut first so they
// don't turn into blanks at the end, then inner newlines become spaces; the text after the first
// newline is kept.
std::string FirstLine(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

// --- OBJ ------------------------------------------------------------------------------------

// The most corners one OBJ face may have: the triangulation of a polygon takes time that grows
// faster than its corner count.
constexpr std::size_t kMaxObjFaceCorners = 1024;
// The largest index an OBJ face may name, either way (indices count from 1, or back from -1).
constexpr long long kMaxObjIndex = static_cast<long long>(kMaxMeshElements);

// Checks what the OBJ reader would otherwise trust: the corner count of every face and the size
// of every index in it. Returns "" or "line 12: ...".
std::string CheckObjText(std::string_view text) {
  // Raised at the top of the loop, before lines are skipped, so the number in a message counts
  // from 1 and includes the lines that are not faces.
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    ++lineNumber;
    std::size_t end = text.find('\n', start);
    // The last line may lack a newline: end becomes the text size, start moves one past it and the
    // loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    std::size_t i = line.find_first_not_of(" \t");
    // A face line is an f followed by a space or tab, with leading blanks allowed. An f with
    // nothing after it has no corners to check and is skipped like the other lines.
    if (i == std::string_view::npos || line[i] != 'f' || i + 1 >= line.size() ||
        (line[i + 1] != ' ' && line[i + 1] != '\t'))
      continue;
    std::size_t corners = 0;
    for (i += 1; i < line.size();) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      if (i >= line.size()) break;
      // Counted as soon as a corner starts, so a face is refused at corner 1025 without scanning
      // the rest of it.
      ++corners;
      if (corners > kMaxObjFaceCorners)
        return "line " + std::to_string(lineNumber) + ": a face has more than " +
               std::to_string(kMaxObjFaceCorners) + " corners";
      // One corner: v, v/t, v//n or v/t/n.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        // The sign is stepped over, so 7 and -7 are tested by size alone and the limit holds in
        // both directions.
        if (line[i] == '-' || line[i] == '+') ++i;
        long long value = 0;
        bool big = false;
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
          // Setting value back to 0 keeps a long run of digits from overflowing long long, while
          // big stays set until the test after the loop.
          value = value * 10 + (line[i] - '0');
          big = big || value > kMaxObjIndex;
          if (big) value = 0;
        }
        if (big)
          return "line " + std::to_string(lineNumber) + ": a face index is beyond " +
                 std::to_string(kMaxObjIndex);
        // Steps over text that is not a number up to the next slash or blank, so the scan moves on
        // for odd input as well. 3//5 is read as 3, an empty part worth 0, and 5.
        while (i < line.size() && line[i] != '/' && line[i] != ' ' && line[i] != '\t' &&
               line[i] != '\r')
          ++i;
        if (i < line.size() && line[i] == '/') ++i;
      }
    }
  }
  return "";
}

// Material libraries are read only from the model's folder, only when they are regular files of
// a bounded size.
class FolderMaterialReader final : public tinyobj::MaterialReader {
 public:
  explicit FolderMaterialReader(std::filesystem::path folder) : folder_(std::move(folder)) {}
  bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                  std::map<std::string, int>* names, std::string* warn, std::string* err) override {
    const std::filesystem::path file = FileInsideFolder(folder_, name);
    // A refused or unreadable library is reported through warn and a false return, leaving err
    // alone. warn may be null.
    if (file.empty()) {
      if (warn) *warn += "Material file [ " + name + " ] is not a file in the model's folder\n";
      return false;
    }
    const FileRead r = ReadFile(file, kMaxMeshFileBytes);
    if (!r.Ok()) {
      if (warn) *warn += r.error + "\n";
      return false;
    }
    std::istringstream in(r.text);
    tinyobj::LoadMtl(names, materials, &in, warn, err);
    return true;
  }

 private:
  std::filesystem::path folder_;
};

// The OBJ text read with our own material reader (triangulated, with vertex colours).
class ObjReader {
 public:
  bool Parse(const std::string& text, const std::filesystem::path& folder) {
    std::istringstream in(text);
    // parent_path() of a bare file name is empty, which is read as the current directory. The two
    // flags at the end of the call below ask tinyobj for triangulated faces and for a default
    // colour on vertices that give none.
    FolderMaterialReader materials(folder.empty() ? std::filesystem::path(".") : folder);
    return tinyobj::LoadObj(&attrib_, &shapes_, &materials_, &warning_, &error_, &in, &materials,
                            true, true);
  }
  // The getters return references into this reader, so it has to outlive their use.
  const tinyobj::attrib_t& GetAttrib() const { return attrib_; }
  const std::vector<tinyobj::shape_t>& GetShapes() const { return shapes_; }
  const std::string& Error() const { return error_; }
  const std::vector<tinyobj::material_t>& Materials() const { return materials_; }

 private:
  tinyobj::attrib_t attrib_;
  std::vector<tinyobj::shape_t> shapes_;
  std::vector<tinyobj::material_t> materials_;
  std::string warning_, error_;
};

// The first material a primitive uses: its base colour factor and texture picture.
MeshMaterial GltfMaterial(const tinygltf::Model& model) {
  // Follows material, texture and image in turn, and returns what was found so far when a link is
  // missing or out of range. A bad texture index still leaves the base colour in place.
  MeshMaterial out;
  int material = -1;
  // Searches in the order of the file's mesh list, not of the scene's nodes. The inner break
  // leaves one mesh, and the test after it ends the search.
  for (const tinygltf::Mesh& mesh : model.meshes) {
    for (const tinygltf::Primitive& prim : mesh.primitives)
      if (prim.material >= 0) {
        material = prim.material;
        break;
      }
    if (material >= 0) break;
  }
  if (material < 0 || material >= static_cast<int>(model.materials.size())) return out;
  const tinygltf::PbrMetallicRoughness& pbr =
      model.materials[static_cast<std::size_t>(material)].pbrMetallicRoughness;
  if (pbr.baseColorFactor.size() == 4)
    out.baseColor = {static_cast<float>(pbr.baseColorFactor[0]),
                     static_cast<float>(pbr.baseColorFactor[1]),
                     static_cast<float>(pbr.baseColorFactor[2]),
                     static_cast<float>(pbr.baseColorFactor[3])};
  const int texture = pbr.baseColorTexture.index;
  if (texture < 0 || texture >= static_cast<int>(model.textures.size())) return out;
  const int source = model.textures[static_cast<std::size_t>(texture)].source;
  if (source < 0 || source >= static_cast<int>(model.images.size())) return out;
  const tinygltf::Image& image = model.images[static_cast<std::size_t>(source)];
  out.textureBytes.assign(image.image.begin(), image.image.end());
  // A data: URI holds the picture itself and would make a huge name, so such images, and those
  // without a URI, are named by number, such as "image 3".
  out.textureName = image.uri.empty() || image.uri.rfind("data:", 0) == 0
                        ? "image " + std::to_string(source)
                        : image.uri;
  return out;
}

// The first material of an OBJ with a diffuse map (else its first material); the map is read from inside
// the model's folder (a map that cannot be read leaves the colour alone).
MeshMaterial ObjMaterial(const std::vector<tinyobj::material_t>& materials,
                         const std::filesystem::path& folder) {
  MeshMaterial out;
  if (materials.empty()) return out;
  // If the first material has no map and the second has one, the second wins; with no map at all
  // the first gives its colour.
  const auto mapped = std::find_if(materials.begin(), materials.end(),
                                   [](const tinyobj::material_t& m) { return !m.diffuse_texname.empty(); });
  const tinyobj::material_t& m = mapped != materials.end() ? *mapped : materials.front();
  // dissolve is the opacity of an OBJ material, so it serves as alpha.
  out.baseColor = {m.diffuse[0], m.diffuse[1], m.diffuse[2], m.dissolve};
  if (m.diffuse_texname.empty()) return out;
  const std::filesystem::path file =
      FileInsideFolder(folder.empty() ? std::filesystem::path(".") : folder, m.diffuse_texname);
  if (file.empty()) return out;
  const FileRead r = ReadFile(file, kMaxMeshFileBytes);
  if (!r.Ok()) return out;
  out.textureBytes = r.text;
  out.textureName = m.diffuse_texname;
  return out;
}

}  // namespace

MeshImport ImportGltf(const std::filesystem::path& path) {
  MeshImport result;
  const std::string file = Where(path);
  const FileRead bytes = ReadMeshFile(path);
  if (!bytes.Ok()) {
    result.error = bytes.error;
    return result;
  }
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(&KeepImageBytes, nullptr);
  std::filesystem::path folder = path.parent_path();
  // A bare file name has no parent path, and the folder checks need a directory to compare with.
  if (folder.empty()) folder = ".";
  // The null slot is tinygltf's write callback, which reading does not need. The callbacks get a
  // pointer to folder, so it has to stay alive and unchanged until loading ends.
  loader.SetFsCallbacks(
      {&FileInModelFolder, &SamePath, &ReadFileInModelFolder, nullptr, &folder});
  tinygltf::Model model;
  std::string err, warn;
  // The form is chosen by extension, not by content: .glb in either case is read as binary, other
  // names as JSON text.
  const bool binary = Lower(path.extension().string()) == ".glb";
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.text.data());
  const auto size = static_cast<unsigned int>(bytes.text.size());  // at most kMaxMeshFileBytes
  bool ok = false;
  // Exceptions from the parser become an ordinary failed load, reported in the same way as a false
  // return.
  try {
    ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, data, size, folder.string())
                : loader.LoadASCIIFromString(&model, &err, &warn,
                                             reinterpret_cast<const char*>(data), size,
                                             folder.string());
  } catch (const std::exception& e) {
    err = e.what();
    ok = false;
  }
  if (!ok) {
    result.error = file + ": not a readable glTF file" + (err.empty() ? "" : ": " + FirstLine(err));
    return result;
  }
  // Checked before geometry is read, since ignoring a required extension could give a wrong mesh
  // instead of an error. Extensions the file merely lists as used are not looked at here.
  for (const std::string& ext : model.extensionsRequired)
    if (!HarmlessExtension(ext)) {
      result.error = file + ": " + UnsupportedExtension(ext);
      return result;
    }
  try {
    const Mat4 identity = Mat4::Identity();
    // Takes the default scene if one is set, else the first scene, else -1. With -1 there are no
    // nodes to follow, so the meshes are appended as they are, under an identity matrix.
    int scene = model.defaultScene >= 0 ? model.defaultScene : (model.scenes.empty() ? -1 : 0);
    // Catches a default scene the file does not contain, such as number 2 in a file with one
    // scene.
    if (scene >= static_cast<int>(model.scenes.size()))
      throw ImportError{file + ": scene " + std::to_string(scene) + " does not exist"};
    if (scene >= 0) {
      for (int node : model.scenes[static_cast<std::size_t>(scene)].nodes)
        AppendNode(model, node, identity, 0, file, result.mesh);
    } else {
      for (std::size_t m = 0; m < model.meshes.size(); ++m)
        for (std::size_t i = 0; i < model.meshes[m].primitives.size(); ++i)
          AppendPrimitive(model, model.meshes[m].primitives[i], identity,
                          file + ": mesh " + std::to_string(m) + " primitive " + std::to_string(i),
                          result.mesh);
    }
    // A file holding just points and lines gets this far without an error, because AppendPrimitive
    // skips them quietly.
    if (result.mesh.positions.empty()) throw ImportError{file + ": contains no triangle mesh"};
    result.material = GltfMaterial(model);
  } catch (const ImportError& e) {
    result.mesh = {};
    result.error = e.message;
  }
  return result;
}

MeshImport ImportObj(const std::filesystem::path& path) {
  MeshImport result;
  const std::string file = Where(path);
  const FileRead bytes = ReadMeshFile(path);
  if (!bytes.Ok()) {
    result.error = bytes.error;
    return result;
  }
  if (std::string problem = CheckObjText(bytes.text); !problem.empty()) {
    result.error = file + ": " + problem;
    return result;
  }
  ObjReader reader;
  if (!reader.Parse(bytes.text, path.parent_path())) {
    result.error = file + ": not a readable OBJ file" +
                   (reader.Error().empty() ? "" : ": " + FirstLine(reader.Error()));
    return result;
  }
  const tinyobj::attrib_t& attrib = reader.GetAttrib();
  MeshData& mesh = result.mesh;
  // Colours are used only when their list is as long as the positions, so a vertex index checked
  // against one is valid for the other.
  const bool hasColors = !attrib.colors.empty() && attrib.colors.size() == attrib.vertices.size();
  bool allNormals = true, allUvs = true;
  // OBJ indexes position, normal and texture coordinate separately, while MeshData has one index
  // per vertex; this maps a triple to the vertex made for it. It spans the whole file, so shapes
  // can share vertices. A cube with flat normals has 8 positions but needs 24 vertices, as a
  // corner has three different normals. A missing part counts as its negative index in the triple.
  std::map<std::tuple<int, int, int>, std::uint32_t> corners;
  try {
    if (attrib.vertices.size() / 3 > kMaxMeshElements)
      throw ImportError{file + ": has more than " + std::to_string(kMaxMeshElements) +
                        " positions"};
    for (std::size_t s = 0; s < reader.GetShapes().size(); ++s) {
      const tinyobj::shape_t& shape = reader.GetShapes()[s];
      SubMesh sub{static_cast<std::uint32_t>(mesh.indices.size()), 0};
      std::size_t offset = 0;
      for (std::size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
        const std::size_t fv = shape.mesh.num_face_vertices[f];
        // offset still has to advance by the corner count of a skipped face, or the triangles
        // after it would read the wrong indices.
        if (fv != 3) {
          offset += fv;
          continue;  // lines and points that triangulation left alone
        }
        std::array<std::uint32_t, 3> tri{};
        for (std::size_t k = 0; k < 3; ++k) {
          const tinyobj::index_t ix = shape.mesh.indices[offset + k];
          const std::string where =
              file + ": shape " + std::to_string(s) + " face " + std::to_string(f);
          // The last of the three floats must exist: 8 positions are 24 floats, so index 7 needs
          // float 23 and passes, while 8 would need float 26. A position is required; a negative
          // normal or texture coordinate index means the corner has none.
          if (ix.vertex_index < 0 ||
              static_cast<std::size_t>(ix.vertex_index) * 3 + 2 >= attrib.vertices.size())
            throw ImportError{where + ": position index outside the file's positions"};
          if (ix.normal_index >= 0 &&
              static_cast<std::size_t>(ix.normal_index) * 3 + 2 >= attrib.normals.size())
            throw ImportError{where + ": normal index outside the file's normals"};
          if (ix.texcoord_index >= 0 &&
              static_cast<std::size_t>(ix.texcoord_index) * 2 + 1 >= attrib.texcoords.size())
            throw ImportError{where + ": texture coordinate index outside the file's list"};
          const auto key = std::make_tuple(ix.vertex_index, ix.normal_index, ix.texcoord_index);
          auto found = corners.find(key);
          if (found == corners.end()) {
            const auto v = static_cast<std::size_t>(ix.vertex_index);
            mesh.positions.push_back(Mirror(
                {attrib.vertices[3 * v], attrib.vertices[3 * v + 1], attrib.vertices[3 * v + 2]}));
            if (ix.normal_index >= 0) {
              const auto n = static_cast<std::size_t>(ix.normal_index);
              mesh.normals.push_back(Mirror(
                  Vec3{attrib.normals[3 * n], attrib.normals[3 * n + 1], attrib.normals[3 * n + 2]}
                      .Normalized()));
            } else {
              allNormals = false;
              // A placeholder keeps normals in step with positions during the loop; allNormals
              // then has the whole list dropped at the end. Texture coordinates work the same way.
              mesh.normals.push_back({});
            }
            if (ix.texcoord_index >= 0) {
              const auto t = static_cast<std::size_t>(ix.texcoord_index);
              // OBJ measures v from the bottom, as we do, so it is copied without the flip that
              // glTF needs.
              mesh.uvs.push_back({attrib.texcoords[2 * t], attrib.texcoords[2 * t + 1]});
            } else {
              allUvs = false;
              mesh.uvs.push_back({});
            }
            if (hasColors)
              mesh.colors.push_back(
                  {attrib.colors[3 * v], attrib.colors[3 * v + 1], attrib.colors[3 * v + 2], 1.0f});
            // The vertex has just been pushed, so its number is the size minus one.
            found =
                corners.emplace(key, static_cast<std::uint32_t>(mesh.positions.size() - 1)).first;
          }
          tri[k] = found->second;
        }
        if (mesh.indices.size() + 3 > kMaxMeshElements)
          throw ImportError{file + ": the mesh has more than " +
                            std::to_string(kMaxMeshElements) + " indices"};
        // Corners two and three trade places, the winding reversal that goes with Mirror. OBJ has
        // no node transforms, so no determinant test is needed.
        mesh.indices.insert(mesh.indices.end(), {tri[0], tri[2], tri[1]});
        sub.indexCount += 3;
        offset += 3;
      }
      // A shape made of lines or points alone leaves no empty submesh behind.
      if (sub.indexCount > 0) mesh.submeshes.push_back(sub);
    }
    if (mesh.positions.empty()) throw ImportError{file + ": contains no triangles"};
  } catch (const ImportError& e) {
    result.mesh = {};
    result.error = e.message;
    return result;
  }
  // One used corner without a normal drops the list for the whole mesh, since ValidateMesh accepts
  // a list of full length or none.
  if (!allNormals) mesh.normals.clear();
  if (!allUvs) mesh.uvs.clear();
  result.material = ObjMaterial(reader.Materials(), path.parent_path());
  return result;
}

MeshImport ImportMesh(const std::filesystem::path& path) {
  // Compared in lower case, so .OBJ is accepted; the message below shows the extension as it was
  // given.
  const std::string ext = Lower(path.extension().string());
  if (ext == ".gltf" || ext == ".glb") return ImportGltf(path);
  if (ext == ".obj") return ImportObj(path);
  MeshImport r;
  r.error = Where(path) + ": unknown mesh format \"" + path.extension().string() +
            "\" (expected .gltf, .glb or .obj)";
  return r;
}

// Returns the first problem found as text, or an empty string if there is none. The optional lists
// may be empty but must otherwise match the positions in length; a mesh with nothing in it passes.
std::string ValidateMesh(const MeshData& mesh) {
  const std::size_t n = mesh.positions.size();
  if (!mesh.normals.empty() && mesh.normals.size() != n)
    return "normals count differs from positions";
  if (!mesh.uvs.empty() && mesh.uvs.size() != n) return "uv count differs from positions";
  if (!mesh.colors.empty() && mesh.colors.size() != n) return "colour count differs from positions";
  if (mesh.indices.size() % 3 != 0) return "index count is not a multiple of 3";
  for (std::size_t i = 0; i < mesh.indices.size(); ++i)
    if (mesh.indices[i] >= n)
      return "indices[" + std::to_string(i) + "]: " + std::to_string(mesh.indices[i]) +
             " is outside the " + std::to_string(n) + " vertices";
  for (std::size_t s = 0; s < mesh.submeshes.size(); ++s) {
    const SubMesh& sub = mesh.submeshes[s];
    // The sum is widened to size_t: in 32 bits 4294967295 + 3 would wrap to 2 and pass for a valid
    // range.
    if (sub.indexCount % 3 != 0 ||
        static_cast<std::size_t>(sub.firstIndex) + sub.indexCount > mesh.indices.size())
      return "submeshes[" + std::to_string(s) + "] is outside the index list";
  }
  return "";
}

// Splits the faces of an icosahedron into frequency squared triangles each and pushes the points
// out to the sphere. Faces keep their own vertices, so points on shared edges are repeated:
// frequency 1 gives 60 vertices and 20 triangles. Normals, texture coordinates and colours are
// left empty, and a frequency below 1 is raised to 1.
MeshData MakeGeodesicSphere(int frequency, float radius) {
  frequency = std::max(frequency, 1);
  // The golden ratio, about 1.618, which makes the twelve corners below a regular icosahedron.
  // They are not of unit length; the points made from them are normalized later.
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  const std::array<Vec3, 12> corner = {{{-1, t, 0},
                                        {1, t, 0},
                                        {-1, -t, 0},
                                        {1, -t, 0},
                                        {0, -1, t},
                                        {0, 1, t},
                                        {0, -1, -t},
                                        {0, 1, -t},
                                        {t, 0, -1},
                                        {t, 0, 1},
                                        {-t, 0, -1},
                                        {-t, 0, 1}}};
  // Faces listed counter-clockwise seen from outside; taken as (a, c, b) to wind them clockwise.
  const std::array<std::array<int, 3>, 20> faces = {
      {{0, 5, 11},  {0, 1, 5},  {0, 7, 1},  {0, 10, 7}, {0, 11, 10}, {1, 9, 5}, {5, 4, 11},
       {11, 2, 10}, {10, 6, 7}, {7, 8, 1},  {3, 4, 9},  {3, 2, 4},   {3, 6, 2}, {3, 8, 6},
       {3, 9, 8},   {4, 5, 9},  {2, 11, 4}, {6, 10, 2}, {8, 7, 6},   {9, 1, 8}}};
  MeshData mesh;
  const int f = frequency;
  // Rows shrink from f + 1 points to 1, so a face has (f + 1)(f + 2) / 2 of them: for f = 2 that
  // is 3 + 2 + 1 = 6.
  const std::size_t perFace = static_cast<std::size_t>((f + 1) * (f + 2) / 2);
  mesh.positions.reserve(perFace * 20);
  // f * f triangles of 3 indices on 20 faces: 240 for f = 2.
  mesh.indices.reserve(static_cast<std::size_t>(f * f) * 60);
  for (const auto& face : faces) {
    const Vec3 a = corner[static_cast<std::size_t>(face[0])];
    const Vec3 b = corner[static_cast<std::size_t>(face[2])];
    const Vec3 c = corner[static_cast<std::size_t>(face[1])];
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    // Row i runs from the a-b edge towards c; point (i, j) = a + (b - a) j/f + (c - a) i/f.
    auto at = [&](int i, int j) {
      // Skips the points of the rows before i, which hold f + 1, f, f - 1 and so on. For f = 2 row
      // 1 starts at 3 - 0 = 3 and row 2 at 6 - 1 = 5.
      return base + static_cast<std::uint32_t>(i * (f + 1) - i * (i - 1) / 2 + j);
    };
    // The push order, rows outside and j inside, must match the numbering in at().
    for (int i = 0; i <= f; ++i)
      for (int j = 0; j <= f - i; ++j) {
        const Vec3 p = a + (b - a) * (static_cast<float>(j) / static_cast<float>(f)) +
                       (c - a) * (static_cast<float>(i) / static_cast<float>(f));
        // The point on the flat face is normalized before scaling, which puts it at distance
        // radius from the origin.
        mesh.positions.push_back(p.Normalized() * radius);
      }
    for (int i = 0; i < f; ++i)
      for (int j = 0; j < f - i; ++j) {
        // The triangle that points towards c; row i has f - i of them.
        mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j)});
        // The triangle that points back to the a-b edge fills the gap between two of the others,
        // so a row has one fewer. For f = 2 the rows give 2 + 1 and 1 + 0, 4 in all.
        if (j < f - i - 1)
          mesh.indices.insert(mesh.indices.end(), {at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
      }
  }
  // One submesh covers the whole index list.
  mesh.submeshes.push_back({0, static_cast<std::uint32_t>(mesh.indices.size())});
  return mesh;
}

}  // namespace sq
