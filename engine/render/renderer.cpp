/*
 * Draws the world into an offscreen texture and copies that to the window, skipping both when
 * nothing changed. RenderFrame gathers the scene, builds a sorted draw list for each camera and
 * lets the UI passes and the overlay fill painters. All of this is written into a key, and the
 * device gets the lists only if the key differs from the last drawn one, an effect is on or the
 * frame was invalidated. PresentFrame reads the unchanged flag RenderFrame left, so it has to run
 * after it. The lists hold raw pointers, valid only while the gathered scene is held.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/detail/screen_quad.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/post_effect.h"
#include "engine/render/shader.h"

namespace sq {

namespace {

// Items from this queue up are ordered by depth within their queue; queue 2499 still keeps
// submission order.
constexpr int kTransparentQueue = 2500;

// One submesh to draw for one camera. The pointers own nothing: meshes and materials must outlive
// the frame's last Draw.
struct DrawItem {
  const Mesh* mesh;
  int submesh;
  Mat4 model;
  const Material* material;
  int layer;
  int queue;
  float depth;  // along the camera's view, for back-to-front sorting
  std::size_t order;
};

// Everything a frame's pixels depend on, as plain words: two frames with equal keys draw the
// same image.
class FrameKey {
 public:
  void Clear() { words_.clear(); }
  void Add(std::uint64_t w) { words_.push_back(w); }
  // Floats are compared by their bits, so 0 and -0 count as different and a NaN equals itself. A
  // false difference costs only a redraw.
  void Add(float f) { words_.push_back(std::bit_cast<std::uint32_t>(f)); }
  void Add(Vec2 v) { Add(v.x), Add(v.y); }
  void Add(Vec3 v) { Add(v.x), Add(v.y), Add(v.z); }
  void Add(Color4 c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
  void Add(const Mat4& m) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) Add(m(r, c));
  }
  // Null is written as two zeros. Ids start at 1, so null never looks like a real resource.
  void Add(const RenderResource* r) {
    Add(r ? r->Id() : 0);
    Add(r ? r->Version() : 0);
  }
  // The cast selects the RenderResource overload; without it this method would call itself. The
  // shader is added as well because a change inside it does not raise the material's version.
  void Add(const Material* m) {
    Add(static_cast<const RenderResource*>(m));
    if (!m) return;
    Add(m->GetShader().get());
    // A texture drawn into, or changed in place, changes its own version, not the material's.
    for (const auto& [name, value] : m->Properties())
      if (const auto* t = std::get_if<std::shared_ptr<const Texture>>(&value)) Add(t->get());
  }
  // The light count goes first, and unused slots of the array are left out. Time is written only
  // on request, since it differs in nearly every frame and would make all keys unequal.
  void Add(const PassParams& p, bool withTime) {
    Add(p.view), Add(p.projection), Add(p.cameraPosition), Add(p.lightDirection), Add(p.lightColor);
    Add(static_cast<std::uint64_t>(p.pointLightCount));
    for (int i = 0; i < p.pointLightCount; ++i) {
      const PassPointLight& l = p.pointLights[static_cast<std::size_t>(i)];
      Add(l.position), Add(l.range), Add(l.color);
    }
    Add(p.ambient);
    if (withTime) Add(p.time);
  }
  // A batch's index range is packed into one word: firstIndex 6 with indexCount 12 gives 6 in the
  // high half and 12 in the low half.
  void Add(const Painter2D& painter) {
    Add(static_cast<std::uint64_t>(painter.Vertices().size()));
    for (const PainterVertex& v : painter.Vertices()) Add(v.position), Add(v.uv), Add(v.color);
    for (std::uint32_t i : painter.Indices()) Add(static_cast<std::uint64_t>(i));
    for (const PainterBatch& b : painter.Batches()) {
      Add(b.texture.get()), Add(b.material.get());
      Add(static_cast<std::uint64_t>(b.firstIndex) << 32 | b.indexCount);
    }
  }
  bool operator==(const FrameKey&) const = default;

 private:
  std::vector<std::uint64_t> words_;
};

// What a frame draws, gathered once from the scene.
struct FrameScene {
  PassParams base;  // lights, ambient and time
  std::vector<Camera*> cameras;
  std::vector<MeshRenderer*> renderers;
  std::vector<LineRenderer*> lines;
  std::vector<ImmediateDraw> immediate;
};

}  // namespace

// What the renderer keeps between frames: targets, reusable materials and meshes, the UI passes
// and the keys for comparing frames.
struct Renderer::Impl {
  explicit Impl(RenderDevice& d) : device(d) { painterMesh.MarkDynamic(); }

  RenderDevice& device;
  RenderStats stats;
  // Size used when the device reports no surface of its own.
  int width = 1280;
  int height = 720;
  std::shared_ptr<RenderTexture> frame = std::make_shared<RenderTexture>(1280, 720, true, "Frame");
  // A camera with post effects draws into these in turn, the last effect into its target.
  std::shared_ptr<RenderTexture> cameraColor = std::make_shared<RenderTexture>(1280, 720, true, "CameraColor");
  std::shared_ptr<RenderTexture> effectColor = std::make_shared<RenderTexture>(1280, 720, true, "PostEffectColor");
  detail::ScreenQuad quad;
  std::shared_ptr<Material> blit = Material::Create("Squish/Blit", "Blit");
  std::shared_ptr<Material> sprite = Material::Create("Squish/Sprite", "Sprite");
  // One material for each painter batch of a frame. spriteUsed counts those handed out and returns
  // to 0 in RenderFrame, so the pool grows to the largest batch count seen and is then reused.
  std::vector<std::shared_ptr<Material>> spritePool;
  std::size_t spriteUsed = 0;
  Mesh painterMesh{"Painter"};
  // The mesh of one line renderer, kept so that it is not created anew each frame. The weak
  // pointer tells whether the renderer that owned the entry still exists.
  struct LineCache {
    std::weak_ptr<const int> life;
    std::shared_ptr<Mesh> mesh;
  };
  std::unordered_map<const LineRenderer*, LineCache> lines;
  std::vector<std::pair<std::uint64_t, UiPass>> uiPasses;
  std::uint64_t lastUiPass = 0;
  // Ids of materials already reported by Drawable, with 0 standing for a missing material.
  std::vector<std::uint64_t> warnedMaterials;
  // key is filled for the frame at hand; lastKey belongs to the image now held in frame.
  FrameKey key, lastKey;
  bool drawn = false;        // the last frame drew (else its image is the one before)
  bool invalidated = true;   // draw and show the next frame whatever it holds

  void Gather(Scene& scene, PassParams base, FrameScene& out);
  std::vector<DrawItem> CameraItems(const Camera& cam, const PassParams& pass, const FrameScene& scene);
  static void Sort(std::vector<DrawItem>& items);
  PassParams CameraPass(const Camera& cam, const FrameScene& scene) const;
  void DrawCamera(const Camera& cam, const PassParams& pass, const std::vector<DrawItem>& items);
  void ApplyPostEffects(const std::vector<PostEffect*>& effects, RenderTexture& finalTarget);
  void Paint(const Painter2D& p, const PassParams& base, int w, int h);

  // Hands out the next pooled material with the batch's texture set, so batches of a frame do not
  // overwrite each other's texture and a custom material is copied rather than altered. Assignment
  // keeps the pooled material's id and raises its version. The returned reference stays valid when
  // the pool grows, as the pool stores pointers.
  Material& SpriteMaterial(const std::shared_ptr<const Material>& custom,
                           const std::shared_ptr<const Texture>& texture) {
    if (spriteUsed == spritePool.size()) spritePool.push_back(sprite->Instantiate());
    auto& m = spritePool[spriteUsed++];
    if (custom) *m = *custom;
    else if (m->GetShader() != sprite->GetShader()) *m = *sprite;
    m->SetTexture("_MainTex", texture);
    return *m;
  }

  // Decides whether an item may enter a draw list and logs each refused material once, not every
  // frame. Later code relies on this check when it dereferences an item's material.
  bool Drawable(const Material* m) {
    if (m && m->GetShader()) return true;
    const std::uint64_t id = m ? m->Id() : 0;
    if (std::find(warnedMaterials.begin(), warnedMaterials.end(), id) == warnedMaterials.end()) {
      warnedMaterials.push_back(id);
      Log::Error("Renderer: material '{0}' has no shader; not drawn", m ? m->Name() : "(none)");
    }
    return false;
  }

  // Draws made through here are counted; a direct call to the device is not.
  void Draw(const DrawCommand& c) {
    device.Draw(c);
    ++stats.draws;
  }
};

// Lights, cameras in drawing order and what they may draw.
void Renderer::Impl::Gather(Scene& scene, PassParams base, FrameScene& out) {
  if (const Light* light = Light::First(scene)) {
    base.lightDirection = light->Direction().Normalized();
    base.lightColor = light->color * light->intensity;
    base.lightColor.a = 1;
  }
  // pointLights has kMaxPointLights slots and the index is not checked here, so the limit passed
  // to Points is what keeps the writes inside the array. The range is kept above zero.
  for (const Light* light : Light::Points(scene, kMaxPointLights)) {
    PassPointLight& p = base.pointLights[static_cast<std::size_t>(base.pointLightCount++)];
    p.position = light->GetTransform().Position();
    p.range = std::max(light->range, 1e-4f);
    p.color = light->color * light->intensity;
    p.color.a = 1;
  }
  out.base = base;
  for (Camera* c : scene.FindComponents<Camera>())
    if (c->Enabled()) out.cameras.push_back(c);
  // Lower depth draws first. The stable sort keeps cameras of equal depth in the order they were
  // found.
  std::stable_sort(out.cameras.begin(), out.cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  for (MeshRenderer* r : scene.FindComponents<MeshRenderer>())
    if (r->Enabled()) out.renderers.push_back(r);
  for (LineRenderer* l : scene.FindComponents<LineRenderer>())
    if (l->Enabled()) out.lines.push_back(l);
  // Drops the meshes of destroyed line renderers. The map's keys are addresses and are not
  // dereferenced here, since they may point to freed objects.
  std::erase_if(lines, [](const auto& kv) { return kv.second.life.expired(); });
  // The queued draws own their meshes and materials through shared pointers, so holding them here
  // keeps the raw pointers in the draw lists valid.
  out.immediate = Graphics::TakeQueue();
}

// Everything one camera sees, in submission order.
std::vector<DrawItem> Renderer::Impl::CameraItems(const Camera& cam, const PassParams& pass, const FrameScene& scene) {
  std::vector<DrawItem> items;
  // The range test comes first because shifting a 32-bit value by 32 or more, or by a negative
  // count, is undefined. A layer outside 0 to 31 is seen by no camera; layer 5 tests the bit with
  // value 32.
  auto inMask = [&cam](int layer) {
    return layer >= 0 && layer < 32 && (cam.cullingMask & (1u << static_cast<unsigned>(layer))) != 0;
  };
  // Depth is the view-space z of the centre of the mesh bounds, one value for the whole mesh, so
  // its submeshes tie and fall back to submission order.
  auto depthOf = [&](const Mat4& model, const Mesh& mesh) {
    return pass.view.MultiplyPoint(model.MultiplyPoint(mesh.GetBounds().center)).z;
  };
  for (MeshRenderer* r : scene.renderers) {
    const int layer = r->Object().Layer();
    if (!inMask(layer)) continue;
    const MeshFilter* filter = r->GetComponent<MeshFilter>();
    if (!filter || !filter->DrawnMesh()) continue;
    const Mesh& mesh = *filter->DrawnMesh();
    const Mat4 model = r->GetTransform().LocalToWorldMatrix();
    const auto& mats = r->SharedMaterials();
    if (mats.empty()) continue;
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
      // Submeshes beyond the material list use the last material: with 2 materials, submeshes 0 to
      // 3 get 0, 1, 1, 1. The empty list was skipped above, so size minus 1 cannot wrap around.
      const Material* m = mats[std::min<std::size_t>(static_cast<std::size_t>(s), mats.size() - 1)].get();
      if (!Drawable(m)) continue;
      items.push_back({&mesh, s, model, m, layer, m->RenderQueue(), depthOf(model, mesh), items.size()});
    }
  }
  for (const ImmediateDraw& d : scene.immediate) {
    // An immediate draw that names a camera appears in that camera only; one without a camera
    // appears wherever the mask admits its layer.
    if (!inMask(d.layer) || (d.camera && d.camera != &cam)) continue;
    if (!Drawable(d.material.get())) continue;
    items.push_back({d.mesh.get(), d.submesh, d.matrix, d.material.get(), d.layer, d.material->RenderQueue(),
                     depthOf(d.matrix, *d.mesh), items.size()});
  }
  for (LineRenderer* l : scene.lines) {
    const int layer = l->Object().Layer();
    if (!inMask(layer) || !Drawable(l->material.get())) continue;
    // A new line renderer may get the address of a destroyed one, so an entry whose owner has
    // expired gets a fresh mesh instead of the old one.
    auto& cache = lines[l];
    if (!cache.mesh || cache.life.expired()) {
      cache.life = l->Life();
      cache.mesh = std::make_shared<Mesh>("Line");
    }
    if (!l->BuildMesh(pass.cameraPosition, *cache.mesh)) continue;
    items.push_back({cache.mesh.get(), 0, Mat4::Identity(), l->material.get(), layer, l->material->RenderQueue(),
                     depthOf(Mat4::Identity(), *cache.mesh), items.size()});
  }
  return items;
}

// Opaque queues first in submission order, then transparent ones back to front.
void Renderer::Impl::Sort(std::vector<DrawItem>& items) {
  // The queue decides first: everything in 3000 comes before 3100, whatever its depth. Within
  // 3000, depth 12 is drawn before depth 4 so that nearer surfaces blend over farther ones. Equal
  // depths and opaque items keep submission order.
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    const bool at = a.queue >= kTransparentQueue, bt = b.queue >= kTransparentQueue;
    if (a.queue != b.queue) return a.queue < b.queue;
    if (at && bt && a.depth != b.depth) return a.depth > b.depth;
    return a.order < b.order;
  });
}

// Copies the shared lights, ambient and time, and adds this camera's matrices and position. The
// result serves both the frame key and the drawing, so the two cannot disagree.
PassParams Renderer::Impl::CameraPass(const Camera& cam, const FrameScene& scene) const {
  PassParams pass = scene.base;
  pass.view = cam.WorldToCameraMatrix();
  pass.projection = cam.ProjectionMatrix();
  pass.cameraPosition = cam.GetTransform().Position();
  return pass;
}

// Draws the sorted items straight into the camera's target, or into cameraColor first when effects
// are on, because an effect needs a finished image to read.
void Renderer::Impl::DrawCamera(const Camera& cam, const PassParams& pass, const std::vector<DrawItem>& items) {
  ++stats.cameras;
  const std::shared_ptr<RenderTexture>& finalShared = cam.targetTexture ? cam.targetTexture : frame;
  RenderTexture* finalTarget = finalShared.get();
  std::vector<PostEffect*> effects;
  for (const auto& e : cam.postEffects)
    if (e && e->Enabled()) effects.push_back(e.get());
  RenderTexture* target = finalTarget;
  if (!effects.empty()) {
    // The intermediate image takes the size of the final target, which may be a texture smaller or
    // larger than the screen.
    cameraColor->Resize(finalTarget->Width(), finalTarget->Height());
    target = cameraColor.get();
    if (cam.clear != CameraClear::Color) {
      // What earlier cameras drew stays underneath.
      device.BeginPass(target, target->Width(), target->Height(), PassParams{});
      device.Clear(false, {}, true);
      blit->SetTexture("_MainTex", finalShared);
      Draw({&quad.Get(), 0, Mat4::Identity(), blit.get(), 0});
    }
  }
  // The copy above used a pass with identity matrices, so the camera's own pass has to begin after
  // it. With neither clear mode the target's content stays as it is.
  device.BeginPass(target, target->Width(), target->Height(), pass);
  if (cam.clear == CameraClear::Color) device.Clear(true, cam.backgroundColor, true);
  else if (cam.clear == CameraClear::Depth) device.Clear(false, {}, true);

  for (const DrawItem& it : items) Draw({it.mesh, it.submesh, it.model, it.material, it.layer});

  if (!effects.empty()) ApplyPostEffects(effects, *finalTarget);
}

// Each effect reads the image so far and writes the next: cameraColor and effectColor in turn,
// the last effect into the camera's target.
void Renderer::Impl::ApplyPostEffects(const std::vector<PostEffect*>& effects, RenderTexture& finalTarget) {
  PostEffectPass pass(device, quad.Get());
  std::shared_ptr<RenderTexture> source = cameraColor;
  for (std::size_t i = 0; i < effects.size(); ++i) {
    const bool last = i + 1 == effects.size();
    // The two textures alternate so that no effect reads the texture it writes. Three effects go
    // cameraColor to effectColor, back to cameraColor, then to the final target; a single one goes
    // from cameraColor directly to the final target.
    std::shared_ptr<RenderTexture> next = source == cameraColor ? effectColor : cameraColor;
    if (!last) next->Resize(finalTarget.Width(), finalTarget.Height());
    effects[i]->Apply(pass, source, last ? finalTarget : *next);
    source = next;
  }
  // Effects draw through the pass object, not through Impl::Draw, so their count is added here.
  stats.draws += pass.Draws();
}

// A painter's batches in screen pixels over the frame.
void Renderer::Impl::Paint(const Painter2D& p, const PassParams& base, int w, int h) {
  if (p.Empty()) return;
  std::vector<Vec3> pos;
  std::vector<Vec2> uv;
  std::vector<Color4> col;
  pos.reserve(p.Vertices().size());
  uv.reserve(p.Vertices().size());
  col.reserve(p.Vertices().size());
  for (const PainterVertex& v : p.Vertices()) {
    pos.push_back({v.position.x, v.position.y, 0});
    // The painter's v coordinate runs opposite to the one the mesh needs, so 0 becomes 1 and 0.25
    // becomes 0.75.
    uv.push_back({v.uv.x, 1.0f - v.uv.y});
    col.push_back(v.color);
  }
  Mesh& mesh = painterMesh;
  // Empties the previous painter's triangles before its vertices are replaced, so no old index can
  // point past a shorter vertex list. The real submeshes, one for each batch, follow once the new
  // vertices are in.
  mesh.SetSubMeshCount(1);
  mesh.SetTriangles({}, 0);
  mesh.SetVertices(std::move(pos));
  mesh.SetUvs(std::move(uv));
  mesh.SetColors(std::move(col));
  mesh.SetSubMeshCount(static_cast<int>(p.Batches().size()));
  for (std::size_t b = 0; b < p.Batches().size(); ++b) {
    const PainterBatch& batch = p.Batches()[b];
    mesh.SetTriangles({p.Indices().begin() + batch.firstIndex, p.Indices().begin() + batch.firstIndex + batch.indexCount},
                      static_cast<int>(b));
  }
  PassParams ui = base;
  // Maps pixels with the origin at the top left to clip space. At 1280 x 720, x 0, 640 and 1280
  // become -1, 0 and 1, while y 0 becomes 1 and y 720 becomes -1.
  ui.view = Mat4::Identity();
  ui.projection = Mat4::FromRows({2.0f / static_cast<float>(w), 0, 0, -1}, {0, -2.0f / static_cast<float>(h), 0, 1},
                                 {0, 0, 1, 0}, {0, 0, 0, 1});
  // No clear follows, so the painter draws over the cameras' image. painterMesh is shared by all
  // painters, so these draws must be issued before the next Paint call refills it.
  device.BeginPass(frame.get(), w, h, ui);
  for (std::size_t b = 0; b < p.Batches().size(); ++b) {
    const PainterBatch& batch = p.Batches()[b];
    Draw({&mesh, static_cast<int>(b), Mat4::Identity(), &SpriteMaterial(batch.material, batch.texture), 0});
  }
}

Renderer::Renderer(World& world, RenderDevice& device, Window* window)
    : world_(world), device_(device), window_(window), impl_(std::make_unique<Impl>(device)) {
  // Both hooks capture this, so the renderer must stay at its address, and the destructor has to
  // remove them.
  world_.SetService<Renderer>(this);
  renderHook_ = world_.AddFrameHook(FramePhase::Render, [this] { RenderFrame(); });
  presentHook_ = world_.AddFrameHook(FramePhase::Present, [this] { PresentFrame(); });
}

Renderer::~Renderer() {
  world_.RemoveFrameHook(renderHook_);
  world_.RemoveFrameHook(presentHook_);
  // Another renderer may have taken over the service since; its registration is left in place.
  if (world_.Service<Renderer>() == this) world_.SetService<Renderer>(nullptr);
}

// The device's surface wins over the size from SetScreenSize, which counts only while SurfaceSize
// returns false.
int Renderer::ScreenWidth() const {
  int w = 0, h = 0;
  return device_.SurfaceSize(w, h) ? w : impl_->width;
}
int Renderer::ScreenHeight() const {
  int w = 0, h = 0;
  return device_.SurfaceSize(w, h) ? h : impl_->height;
}

void Renderer::SetScreenSize(int width, int height) {
  impl_->width = std::max(1, width);
  impl_->height = std::max(1, height);
}

// Ids count up from 1 and are not reused, so 0 can mean no pass. Passes run while the list is
// being walked, so a pass must not add or remove passes itself.
std::uint64_t Renderer::AddUiPass(UiPass pass) {
  impl_->uiPasses.emplace_back(++impl_->lastUiPass, std::move(pass));
  return impl_->lastUiPass;
}

void Renderer::RemoveUiPass(std::uint64_t id) {
  std::erase_if(impl_->uiPasses, [id](const auto& p) { return p.first == id; });
}

void Renderer::RenderFrame() {
  Impl& im = *impl_;
  im.stats = {};
  // A surface may report zero size; one pixel is the least used, which also keeps the divisions in
  // Paint valid.
  const int w = std::max(1, ScreenWidth());
  const int h = std::max(1, ScreenHeight());
  im.frame->Resize(w, h);
  im.frame->SetSamples(samples);
  im.cameraColor->SetSamples(samples);
  im.spriteUsed = 0;
  Scene& scene = world_.CurrentScene();

  PassParams base;
  base.ambient = ambientColor;
  base.time = static_cast<float>(world_.Time().Time());
  FrameScene frame;
  im.Gather(scene, base, frame);

  // Everything is gathered and painted first, so the frame can be compared with the last one
  // before anything is drawn.
  struct CameraDraws {
    const Camera* camera;
    PassParams pass;
    std::vector<DrawItem> items;
  };
  // Each entry keeps the pass and the items together, so the drawing below uses exactly what went
  // into the key.
  std::vector<CameraDraws> cameras;
  for (const Camera* cam : frame.cameras) {
    CameraDraws& c = cameras.emplace_back(CameraDraws{cam, im.CameraPass(*cam, frame), {}});
    c.items = im.CameraItems(*cam, c.pass, frame);
    Impl::Sort(c.items);
  }
  // UI passes and OnOverlay run on every frame, even one that ends up not drawn, because their
  // output is needed for the comparison.
  std::vector<std::unique_ptr<Painter2D>> painters;
  for (auto& [id, pass] : im.uiPasses) {
    painters.push_back(std::make_unique<Painter2D>(w, h));
    pass(*painters.back());
  }
  Overlay overlay(w, h, Font::Default());
  scene.ForEachActiveComponent([&](Component& c) { c.OnOverlay(overlay); });

  FrameKey& key = im.key;
  key.Clear();
  // Width fills the high half and height the low half. The height is cast to 32 bits unsigned so
  // that it cannot spill into the width.
  key.Add(static_cast<std::uint64_t>(w) << 32 | static_cast<std::uint32_t>(h));
  key.Add(static_cast<std::uint64_t>(samples));
  bool readsTime = false, effects = false;
  for (const CameraDraws& c : cameras) {
    const Camera& cam = *c.camera;
    key.Add(static_cast<std::uint64_t>(cam.clear)), key.Add(cam.backgroundColor);
    key.Add(cam.targetTexture.get());
    for (const auto& e : cam.postEffects) {
      const bool on = e && e->Enabled();
      key.Add(static_cast<std::uint64_t>(on ? reinterpret_cast<std::uintptr_t>(e.get()) : 0));
      effects = effects || on;
    }
    for (const DrawItem& it : c.items) {
      key.Add(it.mesh), key.Add(static_cast<std::uint64_t>(it.submesh)), key.Add(it.model);
      key.Add(it.material), key.Add(static_cast<std::uint64_t>(it.layer));
      readsTime = readsTime || (it.material->GetShader() && it.material->GetShader()->ReadsTime());
    }
  }
  // The passes are added in a loop of their own because readsTime is known only after the items of
  // all cameras were looked at. One material whose shader reads the time puts it into every
  // camera's pass.
  for (const CameraDraws& c : cameras) key.Add(c.pass, readsTime);
  if (frame.cameras.empty()) key.Add(frame.base, false);
  for (const auto& p : painters) key.Add(*p);
  key.Add(overlay);
  // Post effects keep settings of their own the key does not see: a camera with any draws anew.
  im.stats.unchanged = !im.invalidated && !effects && im.drawn && key == im.lastKey;
  // The stats were reset at the start, so a skipped frame reports 0 cameras and 0 draws. The
  // immediate draws are released here as well.
  if (im.stats.unchanged) {
    frame.immediate.clear();
    return;
  }
  // The key of the frame about to be drawn becomes the one to compare with; the old vector is
  // reused for the next key, saving an allocation.
  std::swap(im.key, im.lastKey);
  im.drawn = true;

  // Without a camera nothing else would clear the target, and the UI would be painted over the
  // previous image.
  if (frame.cameras.empty()) {
    device_.BeginPass(im.frame.get(), w, h, frame.base);
    device_.Clear(true, Color4::Black(), true);
  }
  for (const CameraDraws& c : cameras) im.DrawCamera(*c.camera, c.pass, c.items);
  for (const auto& p : painters) im.Paint(*p, frame.base, w, h);
  im.Paint(overlay, frame.base, w, h);

  // This must come after the last draw, since the items point into these meshes and materials, and
  // before EndFrame, so that the device can free those destroyed by it in the same frame.
  frame.immediate.clear();  // the frame's hold on immediate meshes and materials ends here
  device_.EndFrame();
}

void Renderer::Invalidate() {
  impl_->invalidated = true;
}

void Renderer::PresentFrame() {
  Impl& im = *impl_;
  // An invalidated renderer presents even when nothing was redrawn: the frame texture still holds
  // the last image. The flag is cleared here and not in RenderFrame, which also needs to see it.
  if (im.stats.unchanged && !im.invalidated) return;
  im.invalidated = false;
  const int w = std::max(1, ScreenWidth()), h = std::max(1, ScreenHeight());
  PassParams flat;
  device_.BeginPass(nullptr, w, h, flat);
  device_.Clear(true, Color4::Black(), true);
  im.blit->SetTexture("_MainTex", im.frame);
  // Goes to the device directly, so the copy to the window is not counted in the stats.
  device_.Draw({&im.quad.Get(), 0, Mat4::Identity(), im.blit.get(), 0});
  device_.Present();
}

const RenderStats& Renderer::Stats() const { return impl_->stats; }

Image Renderer::ReadFrame() {
  Image img;
  // Whatever a failed read left in the image is discarded, so callers can test for failure with
  // Empty.
  if (!device_.ReadPixels(impl_->frame.get(), img)) img = {};
  return img;
}

bool Renderer::SaveScreenshot(const std::filesystem::path& path) {
  const Image img = ReadFrame();
  if (img.Empty()) {
    Log::Error("{0}: no screenshot: the {1} render device has no pixels", path.string(), device_.Name());
    return false;
  }
  return img.SavePng(path);
}

}  // namespace sq
