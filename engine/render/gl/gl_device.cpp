/*
 * Draws through OpenGL, making GPU copies of meshes, textures and shaders on first use and
 * renewing them when their version numbers change. BeginPass binds a target and stores the pass's
 * camera and lights, which the following Draw calls combine with the state and uniforms of their
 * material. Multisampled targets are drawn into renderbuffers and resolved into their texture when
 * it is next sampled or read. The caches are keyed by id, and EndFrame frees the entries whose
 * owner is gone. The window's context has to be current for these calls; CreateGlDevice makes it
 * so and checks the GL version before constructing the device.
 */
#include "engine/render/gl/gl_device.h"

#include "engine/render/gl/gl_api.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/log/log.h"
#include "engine/render/shader.h"
#include "engine/render/window.h"

namespace sq {
namespace {

// The shaders' attribute locations, in VertexAttribute order.
enum Attribute : GLuint { kPosition = 0, kNormal = 1, kUv = 2, kColor = 3, kTangent = 4 };

// One buffer a vertex array, so that a frame that rewrites the positions and normals of a toy
// uploads only those.
struct GpuMesh {
  // Once this expires, the next EndFrame deletes the GL objects and drops the entry.
  std::weak_ptr<const int> alive;
  GLuint vao = 0, ebo = 0;
  std::array<GLuint, kVertexAttributeCount> vbos{};
  // Versions last uploaded, one per array, so MeshFor can skip the arrays that did not change.
  std::array<std::uint64_t, kVertexAttributeCount> attributeVersions{};
  std::array<std::size_t, kVertexAttributeCount> vboBytes{};  // 0: the array is absent
  std::uint64_t vertexVersion = 0, indexVersion = 0;
  // Counted in indices, not bytes; Draw converts the first to a byte offset.
  std::vector<std::pair<std::size_t, std::size_t>> submeshes;  // first index, count
  std::size_t eboBytes = 0;
};

// A plain texture uses just `texture`; `fbo` and `depth` are for render targets and stay 0
// otherwise.
struct GpuTexture {
  std::weak_ptr<const int> alive;
  GLuint texture = 0, fbo = 0, depth = 0;
  // A multisampled render target draws into msFbo; `unresolved` until its samples are blitted
  // into the texture.
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  bool unresolved = false;
  // Where passes draw. Sampling and reading go through `texture` and `fbo`, so Resolve must run in
  // between when msFbo is set.
  GLuint DrawFbo() const { return msFbo ? msFbo : fbo; }
  std::uint64_t version = 0;
  int width = 0, height = 0;
};

struct Uniform {
  std::string name;
  GLint location = -1;
  GLenum type = 0;
  // Stays -1 for uniforms that are not 2D samplers.
  int unit = -1;  // sampler unit
};

struct GpuProgram {
  std::weak_ptr<const int> alive;
  GLuint program = 0;
  std::uint64_t version = 0;
  // Remembers a failed build, so a broken shader is compiled and logged once per version and not
  // at every draw.
  bool failed = false;
  std::vector<Uniform> uniforms;        // material uniforms
  // Kept apart from the material uniforms because SetBuiltins fills them from the pass and the
  // model matrix.
  std::unordered_map<std::string, GLint> builtins;  // sq_* uniforms
};

class GlDevice final : public RenderDevice {
 public:
  // Needs a current context already, since the initialisers query GL.
  explicit GlDevice(Window& window)
      : window_(window),
        desktop_(epoxy_is_desktop_gl()),
        // ES 3.0 renders into half floats only with an extension; 8 bits a channel otherwise.
        halfFloatTargets_(desktop_ || epoxy_has_gl_extension("GL_EXT_color_buffer_half_float") ||
                          epoxy_has_gl_extension("GL_EXT_color_buffer_float")) {
    // The window's framebuffer is whichever is bound now; it need not be 0, so passes to the
    // screen bind this name.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, reinterpret_cast<GLint*>(&screenFbo_));
    glGenVertexArrays(1, &emptyVao_);
  }
  ~GlDevice() override {
    // Another context may be current by now, and the deletes below must reach the one that owns
    // the objects.
    window_.MakeCurrent();
    for (auto& [id, m] : meshes_) FreeMesh(m);
    for (auto& [id, t] : textures_) FreeTexture(t);
    for (auto& [id, p] : programs_) glDeleteProgram(p.program);
    glDeleteVertexArrays(1, &emptyVao_);
  }

  std::string_view Name() const override { return "gl"; }
  bool HasPixels() const override { return true; }

  // A null target means the window. For a render target the size comes from the texture and the
  // arguments are ignored. The pointer is kept and followed until the next BeginPass, so the
  // target must live that long.
  void BeginPass(RenderTexture* target, int width, int height, const PassParams& params) override {
    pass_ = params;
    target_ = target;
    if (target) {
      // Comes before the bind, because creating or resizing the target binds framebuffers of its
      // own.
      GpuTexture& t = TextureFor(*target);
      glBindFramebuffer(GL_FRAMEBUFFER, t.DrawFbo());
      // Marked at the start of the pass: whatever gets drawn from here on is missing from the
      // texture until Resolve copies it.
      t.unresolved = t.msFbo != 0;
      width = t.width;
      height = t.height;
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    }
    targetWidth_ = width;
    targetHeight_ = height;
    glViewport(0, 0, width, height);
  }

  void Clear(bool color, Color4 c, bool depth) override {
    GLbitfield bits = 0;
    if (color) {
      // glClear obeys the write masks, and the last ApplyState may have left depth writes off, so
      // each mask is opened before its clear.
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glClearColor(c.r, c.g, c.b, c.a);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
      glDepthMask(GL_TRUE);
      if (desktop_) glClearDepth(1.0);
      else glClearDepthf(1.0f);
      bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (bits) glClear(bits);
  }

  // Skips the draw quietly when the mesh, material or shader is missing, the submesh is out of
  // range, there is nothing to draw or the shader did not build. The program is fetched before the
  // mesh, so a broken shader causes no upload.
  void Draw(const DrawCommand& cmd) override {
    if (!cmd.mesh || !cmd.material || !cmd.material->GetShader()) return;
    const Mesh& mesh = *cmd.mesh;
    if (cmd.submesh < 0 || cmd.submesh >= mesh.SubMeshCount() || mesh.VertexCount() == 0) return;
    GpuProgram* prog = ProgramFor(*cmd.material->GetShader());
    if (!prog) return;
    GpuMesh& gm = MeshFor(mesh);
    const auto [first, count] = gm.submeshes[static_cast<std::size_t>(cmd.submesh)];
    if (count == 0) return;

    ApplyState(cmd.material->GetShader()->State());
    // glUniform calls write to the program in use, so this has to precede both uniform steps.
    glUseProgram(prog->program);
    SetBuiltins(*prog, cmd.model);
    SetMaterialUniforms(*prog, *cmd.material);

    glBindVertexArray(gm.vao);
    // With its array disabled, an attribute reads a constant that belongs to the context and not
    // to the vertex array object. These give a mesh without the data a normal along -z, zero uvs,
    // white and an x tangent.
    if (!gm.vboBytes[kNormal]) glVertexAttrib3f(kNormal, 0, 0, -1);
    if (!gm.vboBytes[kUv]) glVertexAttrib2f(kUv, 0, 0);
    if (!gm.vboBytes[kColor]) glVertexAttrib4f(kColor, 1, 1, 1, 1);
    if (!gm.vboBytes[kTangent]) glVertexAttrib4f(kTangent, 1, 0, 0, 1);
    // The last argument is a byte offset into the bound index buffer: a submesh that starts at
    // index 36 begins at byte 144.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    glBindVertexArray(0);
  }

  // Fills `out` with RGBA bytes, top row first. Returns false for an area of zero size or when GL
  // reports an error.
  bool ReadPixels(RenderTexture* target, Image& out) override {
    int w = 0, h = 0;
    if (target) {
      GpuTexture& t = TextureFor(*target);
      // glReadPixels cannot read a multisampled framebuffer, so the samples are blitted first and
      // the single-sample one is read.
      Resolve(t);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
      w = t.width;
      h = t.height;
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo_);
      w = window_.DrawableWidth();
      h = window_.DrawableHeight();
    }
    if (w <= 0 || h <= 0) return false;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFinish();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    out.width = w;
    out.height = h;
    out.rgba.resize(raw.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // GL returns the bottom row first, so the rows are reversed: with h = 4, output row 0 comes
    // from raw row 3.
    for (int y = 0; y < h; ++y)
      std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * row,
                  raw.data() + static_cast<std::size_t>(h - 1 - y) * row, row);
    // Reading the error also clears it, so EndFrame does not log the same one again.
    return glGetError() == GL_NO_ERROR;
  }

  // Objects whose owner died during the frame keep their GL names until this point, so nothing is
  // deleted between two draws.
  void EndFrame() override {
    Sweep(meshes_, [this](GpuMesh& m) { FreeMesh(m); });
    Sweep(textures_, [this](GpuTexture& t) { FreeTexture(t); });
    Sweep(programs_, [](GpuProgram& p) { glDeleteProgram(p.program); });
#if !defined(__EMSCRIPTEN__)  // in WebGL every read of the error waits for the GPU
    // Several errors can be pending, so it reads until none is left. The limit of ten log lines
    // covers the device's whole life, not one frame.
    while (GLenum e = glGetError()) {
      if (loggedErrors_ < 10) {
        ++loggedErrors_;
        Log::Error("GL error 0x{0:x} during the frame", static_cast<unsigned>(e));
      }
    }
#endif
  }

  void Present() override { window_.SwapBuffers(); }
  // Writes both sizes even when it returns false, which means the window has no area to draw to.
  bool SurfaceSize(int& width, int& height) const override {
    width = window_.DrawableWidth();
    height = window_.DrawableHeight();
    return width > 0 && height > 0;
  }
  // Owners that have died still count until EndFrame sweeps them.
  std::size_t LiveResources() const override { return meshes_.size() + textures_.size() + programs_.size(); }

 private:
  template <typename Map, typename Free>
  static void Sweep(Map& map, Free free) {
    // erase returns the following iterator, so the loop steps forward itself just when it keeps an
    // entry.
    for (auto it = map.begin(); it != map.end();) {
      if (it->second.alive.expired()) {
        free(it->second);
        it = map.erase(it);
      } else {
        ++it;
      }
    }
  }

  static void FreeMesh(GpuMesh& m) {
    glDeleteBuffers(static_cast<GLsizei>(m.vbos.size()), m.vbos.data());
    glDeleteBuffers(1, &m.ebo);
    glDeleteVertexArrays(1, &m.vao);
  }
  // Zeroes the names afterwards, so DrawFbo falls back to `fbo` and a second call does nothing.
  static void FreeMultisample(GpuTexture& t) {
    if (t.msFbo) glDeleteFramebuffers(1, &t.msFbo);
    if (t.msColor) glDeleteRenderbuffers(1, &t.msColor);
    if (t.msDepth) glDeleteRenderbuffers(1, &t.msDepth);
    t.msFbo = t.msColor = t.msDepth = 0;
    t.unresolved = false;
  }
  static void FreeTexture(GpuTexture& t) {
    FreeMultisample(t);
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    glDeleteTextures(1, &t.texture);
  }

  // The framebuffer the current pass draws into.
  GLuint BoundDrawFbo() { return target_ ? TextureFor(*target_).DrawFbo() : screenFbo_; }

  // Blits a multisampled target's samples into its texture, once after each pass into it.
  void Resolve(GpuTexture& t) {
    // Repeated sampling of the same target costs one blit until another pass draws into it.
    if (!t.unresolved) return;
    t.unresolved = false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.fbo);
    // Resolving samples needs source and destination rectangles of equal size. Colour alone is
    // copied; depth stays in the multisampled buffer.
    glBlitFramebuffer(0, 0, t.width, t.height, 0, 0, t.width, t.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Resolve can run in the middle of a Draw, while a material binds its textures, so the pass's
    // framebuffer is bound again.
    glBindFramebuffer(GL_FRAMEBUFFER, BoundDrawFbo());
  }

  // Gives a render target a multisampled framebuffer of `samples` (clamped to what the driver
  // offers); none when it offers fewer than two or the framebuffer is incomplete.
  void MakeMultisample(GpuTexture& g, const RenderTexture& rt, GLenum colorFormat) {
    // The size or sample count may have changed, so the old buffers go first.
    FreeMultisample(g);
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // A request for 8 samples on a driver that offers 4 uses 4. A result below 2 leaves msFbo at
    // 0, and passes draw straight into the texture.
    const GLsizei samples = std::min<GLint>(rt.Samples(), most);
    if (samples < 2) return;
    glGenFramebuffers(1, &g.msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g.msFbo);
    glGenRenderbuffers(1, &g.msColor);
    glBindRenderbuffer(GL_RENDERBUFFER, g.msColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colorFormat, g.width, g.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.msColor);
    // All attachments of a framebuffer need the same sample count, so the depth buffer is
    // multisampled as well.
    if (rt.HasDepth()) {
      glGenRenderbuffers(1, &g.msDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, g.msDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, g.width, g.height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.msDepth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      FreeMultisample(g);
      return;
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | (rt.HasDepth() ? GL_DEPTH_BUFFER_BIT : 0));
  }

  // Returns the mesh's GPU copy, uploading what changed since the last call. Vertex arrays and
  // indices have separate versions, so new positions leave the index buffer alone.
  GpuMesh& MeshFor(const Mesh& mesh) {
    GpuMesh& g = meshes_[mesh.Id()];
    if (!g.vao) {
      g.alive = mesh.Alive();
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(static_cast<GLsizei>(g.vbos.size()), g.vbos.data());
      glGenBuffers(1, &g.ebo);
    }
    const GLenum usage = mesh.IsDynamic() ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    // The vertex array object records the attribute pointers, their enabled flags and the index
    // buffer binding, so it must be bound before any of them is set.
    glBindVertexArray(g.vao);
    if (g.vertexVersion != mesh.VertexVersion()) {
      g.vertexVersion = mesh.VertexVersion();
      const std::size_t n = mesh.VertexCount();
      auto array = [&](VertexAttribute a, const auto& values, GLint comps) {
        const auto i = static_cast<std::size_t>(a);
        // An array counts as present when it has one value per vertex; with any other length it is
        // treated as absent. 24 normals of three floats make 288 bytes.
        const std::size_t bytes = values.size() == n ? n * sizeof(values[0]) : 0;
        // The byte count is compared too: a changed vertex count can make an untouched array match
        // or stop matching.
        if (g.attributeVersions[i] == mesh.AttributeVersion(a) && g.vboBytes[i] == bytes) return;
        g.attributeVersions[i] = mesh.AttributeVersion(a);
        g.vboBytes[i] = bytes;
        const auto attr = static_cast<GLuint>(i);
        // Draw supplies a constant for a disabled attribute other than the position.
        if (bytes == 0) {
          glDisableVertexAttribArray(attr);
          return;
        }
        glBindBuffer(GL_ARRAY_BUFFER, g.vbos[i]);
        // A fresh store each upload (orphaning), so a streaming mesh never waits for the GPU.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), values.data(), usage);
        glEnableVertexAttribArray(attr);
        glVertexAttribPointer(attr, comps, GL_FLOAT, GL_FALSE, 0, nullptr);
      };
      array(VertexAttribute::Position, mesh.Vertices(), 3);
      array(VertexAttribute::Normal, mesh.Normals(), 3);
      array(VertexAttribute::Uv, mesh.Uvs(), 2);
      array(VertexAttribute::Color, mesh.Colors(), 4);
      array(VertexAttribute::Tangent, mesh.Tangents(), 4);
    }
    if (g.indexVersion != mesh.IndexVersion()) {
      g.indexVersion = mesh.IndexVersion();
      // The submeshes share one index buffer, laid end to end. Submeshes of 36 and 6 indices are
      // recorded as (0, 36) and (36, 6).
      std::vector<std::uint32_t> all;
      all.reserve(mesh.IndexCount());
      g.submeshes.clear();
      for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const auto& t = mesh.Triangles(s);
        g.submeshes.emplace_back(all.size(), t.size());
        all.insert(all.end(), t.begin(), t.end());
      }
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(std::uint32_t)),
                   all.data(), usage);
      g.eboBytes = all.size() * sizeof(std::uint32_t);
    }
    // Unbound so that a later index buffer bind cannot alter this mesh's vertex array object.
    glBindVertexArray(0);
    return g;
  }

  // Returns the GPU copy, rebuilt when the version differs. References into an unordered_map
  // survive a rehash, so the nested call for the current target further down does not invalidate
  // `g`.
  GpuTexture& TextureFor(const Texture& tex) {
    GpuTexture& g = textures_[tex.Id()];
    if (!g.texture) {
      g.alive = tex.Alive();
      glGenTextures(1, &g.texture);
    }
    if (g.version == tex.Version()) return g;
    g.version = tex.Version();
    g.width = tex.Width();
    g.height = tex.Height();
    glBindTexture(GL_TEXTURE_2D, g.texture);
    const GLint wrap = tex.Wrap() == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const bool linear = tex.Filter() == TextureFilter::Linear;
    if (tex.IsRenderTarget()) {
      const auto& rt = static_cast<const RenderTexture&>(tex);
      if (halfFloatTargets_)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, g.width, g.height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
      else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.width, g.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      // A target has no mipmaps while GL's default minification filter expects them, so the filter
      // must be set or the texture would be incomplete.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
      // The framebuffer and depth buffer names are reused on a rebuild; just their storage and
      // attachments are set anew.
      if (!g.fbo) glGenFramebuffers(1, &g.fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
      if (rt.HasDepth()) {
        if (!g.depth) glGenRenderbuffers(1, &g.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, g.width, g.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.depth);
      }
      // An incomplete framebuffer is logged but the entry is kept, and as its version is already
      // stored the message comes once per version.
      const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
      if (status != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Render texture '{0}' ({1}x{2}) incomplete: 0x{3:x}", tex.Name(), g.width, g.height,
                   static_cast<unsigned>(status));
      // Starts cleared, so a first read never shows leftover memory.
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | (rt.HasDepth() ? GL_DEPTH_BUFFER_BIT : 0));
      MakeMultisample(g, rt, halfFloatTargets_ ? GL_RGBA16F : GL_RGBA8);
      // Keeps the pass that was bound.
      GLuint bound = screenFbo_;
      // A texture can be built in the middle of a pass, when a material first samples it. When it
      // is the new target itself, BeginPass binds it after this returns.
      if (target_ && target_ != &tex) bound = TextureFor(*target_).DrawFbo();
      glBindFramebuffer(GL_FRAMEBUFFER, bound);
    } else {
      const Image& img = tex.Pixels();
      std::vector<std::uint8_t> flipped(img.rgba.size());
      const std::size_t row = static_cast<std::size_t>(img.width) * 4;
      // Row 0 of the GL texture is the bottom of the picture: v = 0 at the bottom.
      for (int y = 0; y < img.height; ++y)
        std::memcpy(flipped.data() + static_cast<std::size_t>(y) * row,
                    img.rgba.data() + static_cast<std::size_t>(img.height - 1 - y) * row, row);
      // Rows are packed with no padding.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   flipped.data());
      // Linear textures get a full mipmap chain and blend between its levels; nearest ones use the
      // base level alone.
      if (linear) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return g;
  }

  std::string Preamble(bool vertex) const {
    std::string p = desktop_ ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    p += vertex ? "#define VERTEX 1\n" : "#define FRAGMENT 1\n";
    p += "#line 1\n";
    return p;
  }

  // Returns the shader object, or 0 after logging the driver's message. The caller deletes it.
  GLuint Compile(GLenum stage, const Shader& shader) {
    const std::string src = Preamble(stage == GL_VERTEX_SHADER) + shader.Body();
    GLuint s = glCreateShader(stage);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[4096] = {};
      glGetShaderInfoLog(s, sizeof log, nullptr, log);
      Log::Error("Shader '{0}' ({1} stage) does not compile: {2}", shader.Name(),
                 stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
      glDeleteShader(s);
      return 0;
    }
    return s;
  }

  // Returns the linked program, or nullptr if this version of the shader does not build. A new
  // version discards the old program first, so after a bad edit nothing is drawn with the previous
  // one.
  GpuProgram* ProgramFor(const Shader& shader) {
    GpuProgram& p = programs_[shader.Id()];
    if (p.version == shader.Version()) return p.failed ? nullptr : &p;
    if (p.program) glDeleteProgram(p.program);
    // Resets everything, so no uniform locations or failure flag remain from the old version.
    p = {};
    p.alive = shader.Alive();
    p.version = shader.Version();
    const GLuint vs = Compile(GL_VERTEX_SHADER, shader);
    // Skipped when the vertex stage failed, so one broken body logs one error.
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, shader) : 0;
    if (!vs || !fs) {
      if (vs) glDeleteShader(vs);
      p.failed = true;
      return nullptr;
    }
    p.program = glCreateProgram();
    glAttachShader(p.program, vs);
    glAttachShader(p.program, fs);
    glLinkProgram(p.program);
    // Attached shaders are only flagged for deletion and go away together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[4096] = {};
      glGetProgramInfoLog(p.program, sizeof log, nullptr, log);
      Log::Error("Shader '{0}' does not link: {1}", shader.Name(), log);
      p.failed = true;
      return nullptr;
    }
    GLint count = 0;
    glGetProgramiv(p.program, GL_ACTIVE_UNIFORMS, &count);
    int unit = 0;
    // Sampler units are set once here and stay with the program, and glUniform1i needs it in use.
    glUseProgram(p.program);
    for (GLint i = 0; i < count; ++i) {
      char name[256];
      GLsizei len = 0;
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(p.program, static_cast<GLuint>(i), sizeof name, &len, &size, &type, name);
      std::string n(name, static_cast<std::size_t>(len));
      // GL reports an array uniform as "sq_PointLightPosition[0]"; without the suffix it is found
      // by its plain name.
      if (n.ends_with("[0]")) n.resize(n.size() - 3);
      const GLint loc = glGetUniformLocation(p.program, n.c_str());
      if (n.starts_with("sq_")) {
        p.builtins[n] = loc;
        continue;
      }
      Uniform u{n, loc, type, -1};
      if (type == GL_SAMPLER_2D) {
        // Units are handed out in the order GL lists the samplers, so two samplers get 0 and 1.
        u.unit = unit++;
        glUniform1i(loc, u.unit);
      }
      p.uniforms.push_back(std::move(u));
    }
    glUseProgram(0);
    return &p;
  }

  // Sets every piece of state at each draw and tracks nothing, so changes made by Clear or an
  // earlier material do not carry over.
  void ApplyState(const RenderState& s) {
    if (s.depthTest) {
      glEnable(GL_DEPTH_TEST);
      // Equal depth passes, so the same geometry can be drawn again over itself.
      glDepthFunc(GL_LEQUAL);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    // GL writes no depth while the depth test is off, so this matters just when the test is on.
    glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    glFrontFace(GL_CW);  // clockwise triangles face the viewer (left-handed space)
    if (s.cull == CullMode::Off) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    switch (s.blend) {
      case BlendMode::Opaque: glDisable(GL_BLEND); break;
      case BlendMode::Alpha:
        glEnable(GL_BLEND);
        // Alpha has factors of its own so that coverage builds up: 0.5 over 0.5 gives 0.5 + 0.5 *
        // 0.5 = 0.75, where the colour factors would give 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
      case BlendMode::Additive:
        glEnable(GL_BLEND);
        // The source is added in full; its alpha does not scale it.
        glBlendFunc(GL_ONE, GL_ONE);
        break;
      case BlendMode::Premultiplied:
        glEnable(GL_BLEND);
        // The source colour has been multiplied by its alpha already, so it is not scaled again.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
  }

  // Mat4 is stored row by row and GL expects columns, hence the transpose flag.
  static void UploadMat4(GLint loc, const Mat4& m) {
    glUniformMatrix4fv(loc, 1, GL_TRUE, &m.m[0][0]);
  }

  void SetBuiltins(const GpuProgram& p, const Mat4& model) {
    // GL drops uniforms a shader does not use. Those yield -1 here, and their upload is skipped,
    // along with the matrix inverse for normals.
    auto find = [&](const char* n) {
      auto it = p.builtins.find(n);
      return it == p.builtins.end() ? -1 : it->second;
    };
    if (GLint l = find("sq_Model"); l >= 0) UploadMat4(l, model);
    if (GLint l = find("sq_View"); l >= 0) UploadMat4(l, pass_.view);
    if (GLint l = find("sq_Projection"); l >= 0) UploadMat4(l, pass_.projection);
    if (GLint l = find("sq_ModelNormal"); l >= 0) {
      // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
      // halves the normal's x. The 3x3 part leaves out translation.
      const Mat4 n = model.Inverse().Transposed();
      const float m3[9] = {n.m[0][0], n.m[0][1], n.m[0][2], n.m[1][0], n.m[1][1],
                           n.m[1][2], n.m[2][0], n.m[2][1], n.m[2][2]};
      glUniformMatrix3fv(l, 1, GL_TRUE, m3);
    }
    if (GLint l = find("sq_CameraPosition"); l >= 0)
      glUniform3f(l, pass_.cameraPosition.x, pass_.cameraPosition.y, pass_.cameraPosition.z);
    // Negated on the way: a pass direction of (0, -1, 0) reaches the shader as (0, 1, 0).
    if (GLint l = find("sq_LightDirection"); l >= 0)
      glUniform3f(l, -pass_.lightDirection.x, -pass_.lightDirection.y, -pass_.lightDirection.z);
    if (GLint l = find("sq_LightColor"); l >= 0)
      glUniform4f(l, pass_.lightColor.r, pass_.lightColor.g, pass_.lightColor.b, pass_.lightColor.a);
    if (GLint l = find("sq_PointLightCount"); l >= 0) glUniform1i(l, pass_.pointLightCount);
    if (pass_.pointLightCount > 0) {
      // Sized for kMaxPointLights, so the pass's pointLightCount must not exceed it. Just the
      // first pointLightCount entries are filled and uploaded.
      float positions[kMaxPointLights * 4], colors[kMaxPointLights * 4];
      for (int i = 0; i < pass_.pointLightCount; ++i) {
        const PassPointLight& light = pass_.pointLights[static_cast<std::size_t>(i)];
        // The range travels in w, so a light needs two vec4s in all.
        const float position[4] = {light.position.x, light.position.y, light.position.z, light.range};
        const float color[4] = {light.color.r, light.color.g, light.color.b, light.color.a};
        std::copy(position, position + 4, positions + 4 * i);
        std::copy(color, color + 4, colors + 4 * i);
      }
      if (GLint l = find("sq_PointLightPosition"); l >= 0) glUniform4fv(l, pass_.pointLightCount, positions);
      if (GLint l = find("sq_PointLightColor"); l >= 0) glUniform4fv(l, pass_.pointLightCount, colors);
    }
    if (GLint l = find("sq_Ambient"); l >= 0)
      glUniform4f(l, pass_.ambient.r, pass_.ambient.g, pass_.ambient.b, pass_.ambient.a);
    if (GLint l = find("sq_Time"); l >= 0) glUniform1f(l, pass_.time);
    // The size of the current target, which for a render texture differs from the window's.
    if (GLint l = find("sq_ScreenSize"); l >= 0)
      glUniform2f(l, static_cast<float>(targetWidth_), static_cast<float>(targetHeight_));
  }

  // Goes through the program's uniforms and not the material's properties. A property that is
  // missing or of another type gets a default, since the program would otherwise keep the value of
  // the last material drawn with it.
  void SetMaterialUniforms(const GpuProgram& p, const Material& mat) {
    for (const Uniform& u : p.uniforms) {
      auto it = mat.Properties().find(u.name);
      const MaterialValue* v = it == mat.Properties().end() ? nullptr : &it->second;
      switch (u.type) {
        case GL_FLOAT: {
          const float* f = v ? std::get_if<float>(v) : nullptr;
          glUniform1f(u.location, f ? *f : 0.0f);
          break;
        }
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4: {
          // A single float fills all four components, so 0.5 becomes (0.5, 0.5, 0.5, 0.5); smaller
          // vectors drop the components they lack.
          Vec4 x{};
          if (v) {
            if (const Vec4* a = std::get_if<Vec4>(v)) x = *a;
            else if (const Color4* c = std::get_if<Color4>(v)) x = {c->r, c->g, c->b, c->a};
            else if (const float* f = std::get_if<float>(v)) x = {*f, *f, *f, *f};
          }
          if (u.type == GL_FLOAT_VEC2) glUniform2f(u.location, x.x, x.y);
          else if (u.type == GL_FLOAT_VEC3) glUniform3f(u.location, x.x, x.y, x.z);
          else glUniform4f(u.location, x.x, x.y, x.z, x.w);
          break;
        }
        case GL_FLOAT_MAT4: {
          const Mat4* m = v ? std::get_if<Mat4>(v) : nullptr;
          UploadMat4(u.location, m ? *m : Mat4::Identity());
          break;
        }
        case GL_INT:
        case GL_BOOL: {
          // Integers and booleans are looked up as floats and cut towards zero, so 2.9 gives 2.
          const float* f = v ? std::get_if<float>(v) : nullptr;
          glUniform1i(u.location, f ? static_cast<GLint>(*f) : 0);
          break;
        }
        case GL_SAMPLER_2D: {
          const auto* t = v ? std::get_if<std::shared_ptr<const Texture>>(v) : nullptr;
          // A sampler with no texture reads white.
          const Texture* tex = (t && *t) ? t->get() : Texture::White().get();
          if (tex == target_) tex = Texture::White().get();  // never sample the target being drawn
          GpuTexture& g = TextureFor(*tex);
          // The texture may have been a multisampled target earlier in the frame, so its samples
          // must be in place before it is read.
          Resolve(g);
          glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
          glBindTexture(GL_TEXTURE_2D, g.texture);
          break;
        }
        default: break;
      }
    }
    glActiveTexture(GL_TEXTURE0);
  }

  Window& window_;
  // Declared before halfFloatTargets_, whose initialiser reads it; members are initialised in
  // declaration order.
  bool desktop_;
  bool halfFloatTargets_;
  GLuint screenFbo_ = 0;
  GLuint emptyVao_ = 0;
  // A copy of the parameters given to BeginPass, read by SetBuiltins at each draw.
  PassParams pass_;
  // Null while drawing to the window.
  RenderTexture* target_ = nullptr;
  int targetWidth_ = 0, targetHeight_ = 0;
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  std::unordered_map<std::uint64_t, GpuTexture> textures_;
  std::unordered_map<std::uint64_t, GpuProgram> programs_;
  int loggedErrors_ = 0;
};

}  // namespace

// Makes the window's context current and returns the device, or nullptr with a logged error. The
// device keeps a reference to the window and uses it in its destructor, so the window must outlive
// it.
std::unique_ptr<RenderDevice> CreateGlDevice(Window& window) {
  window.MakeCurrent();
  // glGetString returns null without a current context, which makes it a cheap first test.
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    Log::Error("OpenGL is not usable: no current context");
    return nullptr;
  }
  const int v = epoxy_gl_version();
  // Versions are 10 * major + minor, so desktop 3.2 reads as 32 and is refused, while ES 3.0 reads
  // as 30 and passes.
  if ((epoxy_is_desktop_gl() && v < 33) || (!epoxy_is_desktop_gl() && v < 30)) {
    Log::Error("OpenGL {0} is too old (3.3 core or ES 3.0 needed)", version);
    return nullptr;
  }
  return std::make_unique<GlDevice>(window);
}

}  // namespace sq
