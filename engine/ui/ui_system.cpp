/*
 * Draws the current scene's canvases and finds the graphic under a screen point. Both jobs walk
 * the object tree from each root canvas, passing down the frame, group blocking and scroll clip;
 * drawing goes parent first, and hit tests go through the same order backwards. Overlay canvases
 * are painted in a pass that the renderer calls, while camera canvases are turned into meshes in
 * the LateUpdate hook. Grids must be laid out before either walk, so the entry points do that
 * first. The rules for blocking and clipping exist in both walks and must be changed together.
 */
#include "engine/ui/ui_system.h"

#include "engine/render/detail/builtin_shaders.h"

#include <algorithm>
#include <type_traits>
#include <typeinfo>

#include "engine/input/input.h"
#include "engine/physics/pointer.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/detail/common.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"

namespace sq {

namespace {

// Camera canvases: the sprite shader with the depth test on, so nearer scene geometry hides
// the canvas.
const std::shared_ptr<const Shader>& WorldUiShader() {
  // Built on the first call and shared from then on. The source is copied from the built-in
  // "sprite" shader, and only the depth test in the render state is changed.
  static const std::shared_ptr<const Shader> shader = [] {
    std::string source;
    for (const auto& builtin : detail::BuiltinShaders())
      if (builtin.file == "sprite") source = builtin.source;
    auto s = std::make_shared<Shader>("Squish/WorldUI", std::move(source));
    RenderState state = s->State();
    state.depthTest = true;
    s->SetState(state);
    return std::shared_ptr<const Shader>(std::move(s));
  }();
  return shader;
}

// fn(t) for each live component of type T on `o`, in component order, without allocating.
template <typename T, typename Fn>
void EachComponent(const SceneObject& o, Fn fn) {
  // The dynamic_cast also matches derived classes, so asking for Graphic yields images and texts
  // alike.
  for (const auto& c : o.Components())
    if (!c->IsDestroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) fn(*t);
}

// The search starts at the parent, so a canvas does not count itself. A nested canvas is no root:
// its graphics are collected during the walk of the root above it.
bool HasCanvasAbove(const SceneObject& o) {
  for (const SceneObject* p = o.Parent(); p; p = p->Parent())
    if (detail::FindFinal<Canvas>(*p)) return true;
  return false;
}

// Root canvases of the scene: camera canvases first, then overlays, each by sorting order.
std::vector<Canvas*> RootCanvases(const Scene& scene, bool overlayOnly, bool cameraOnly) {
  std::vector<Canvas*> out;
  for (Canvas* c : detail::LiveCanvases()) {
    if (&c->GetScene() != &scene || c->Object().IsDestroyPending() || HasCanvasAbove(c->Object()))
      continue;
    const bool camera = c->RenderCamera() != nullptr;
    // A null RenderCamera marks an overlay. Setting both flags would leave nothing, as each
    // rejects what the other lets through.
    if ((overlayOnly && camera) || (cameraOnly && !camera)) continue;
    out.push_back(c);
  }
  // Canvases of equal rank keep their order in LiveCanvases, so their stacking doesn't flicker.
  // For example, an overlay of order 0, a camera canvas of order 5 and an overlay of order -1 come
  // out as camera 5, overlay -1, overlay 0.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    const bool ac = a->RenderCamera() != nullptr, bc = b->RenderCamera() != nullptr;
    if (ac != bc) return ac;
    return a->sortingOrder < b->sortingOrder;
  });
  return out;
}

// The local rectangle is in canvas units and the scale leads back to pixels: 1000 x 500 pixels at
// a factor of 2 give a 500 x 250 unit rectangle with scale 2. The factor must not be zero.
UiFrame CanvasFrame(const Canvas& canvas) {
  UiFrame f;
  const float s = canvas.ScaleFactor();
  f.local = {{0, 0}, canvas.PixelSize() / s};
  f.scale = {s, s};
  return f;
}

UiRect Intersect(const UiRect& a, const UiRect& b) {
  const Vec2 lo{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)};
  return {lo,
          {std::max(lo.x, std::min(a.max.x, b.max.x)), std::max(lo.y, std::min(a.max.y, b.max.y))}};
}

// The clip of `o`'s children: `clip` cut to `o`'s rectangle when `o` is a scroll viewport.
std::optional<UiRect> ChildClip(const SceneObject& o, const UiFrame& frame,
                                const std::optional<UiRect>& clip) {
  const ScrollRect* scroll = detail::FindFinal<ScrollRect>(o);
  if (!scroll || !scroll->Enabled()) return clip;
  return clip ? Intersect(*clip, frame.ScreenRect()) : frame.ScreenRect();
}

// alpha and blocks are taken by value, so what a group changes holds for this object and its
// subtree but not for its siblings. Groups are applied before the graphics are collected, so they
// also affect graphics on their own object.
void Walk(SceneObject& o, const UiFrame& frame, float alpha, bool blocks, Canvas* canvas,
          const std::optional<UiRect>& clip, std::vector<UiDrawItem>& out) {
  detail::EachFinal<CanvasGroup>(o, [&](CanvasGroup& g) {
    if (!g.Enabled()) return;
    // A group that is not interactable lets the pointer through, like one that does not block.
    const bool catches = g.blocksRaycasts && g.interactable;
    // Ignoring the parents replaces the inherited values instead of combining with them. Under an
    // inherited alpha of 0.5, a group of 0.5 gives 0.25, or 0.5 if it ignores its parents.
    if (g.ignoreParentGroups) {
      alpha = Clamp01(g.alpha);
      blocks = catches;
    } else {
      alpha *= Clamp01(g.alpha);
      blocks = blocks && catches;
    }
  });
  // The object's own graphics get the inherited clip, not childClip, so a viewport's background is
  // not cut by its own scroll rectangle.
  EachComponent<Graphic>(o, [&](Graphic& g) {
    if (g.Enabled()) out.push_back({&g, canvas, frame, alpha, blocks && g.raycastTarget, clip});
  });
  const std::optional<UiRect> childClip = ChildClip(o, frame, clip);
  for (SceneObject* child : o.Children()) {
    // ActiveSelf is enough here, because an inactive ancestor has already ended the walk above
    // this child.
    if (!child->ActiveSelf() || child->IsDestroyPending()) continue;
    const Vec3 s = child->GetTransform().LocalScale();
    Walk(*child, frame.Child(detail::FindFinal<RectTransform>(*child), {s.x, s.y}), alpha, blocks,
         canvas, childClip, out);
  }
}

void CollectCanvas(Canvas& canvas, std::vector<UiDrawItem>& out) {
  Walk(canvas.Object(), CanvasFrame(canvas), 1.0f, true, &canvas, std::nullopt, out);
}

// Item clips are in screen pixels with y up, while the painter counts y down from its height:
// 100..200 on a 500 pixel high painter becomes 300..400.
void PaintItems(const std::vector<UiDrawItem>& items, Painter2D& painter) {
  const float h = static_cast<float>(painter.Height());
  for (const UiDrawItem& item : items) {
    painter.SetClip(item.clip ? std::optional<Rect>(ToPainterRect(*item.clip, h)) : std::nullopt);
    item.graphic->Paint(painter, item.frame, h, item.alpha);
  }
  // The same painter may be used afterwards, for the caret for instance, and must not keep the
  // last item's clip.
  painter.SetClip(std::nullopt);
}

// Sets *blocks for the groups on `o` (alpha is not needed for hit tests).
void ApplyGroupBlocking(const SceneObject& o, bool* blocks) {
  detail::EachFinal<CanvasGroup>(o, [&](const CanvasGroup& g) {
    if (!g.Enabled()) return;
    // This has to match the blocking rule in Walk, otherwise Raycast and RaycastAll would disagree
    // about what catches the pointer.
    const bool catches = g.blocksRaycasts && g.interactable;
    *blocks = g.ignoreParentGroups ? catches : (*blocks && catches);
  });
}

// The topmost catching graphic under `p` in the subtree of `o`: the draw order walked backwards.
Graphic* HitWalk(SceneObject& o, const UiFrame& frame, bool blocks,
                 const std::optional<UiRect>& clip, Vec2 p) {
  ApplyGroupBlocking(o, &blocks);
  const std::optional<UiRect> childClip = ChildClip(o, frame, clip);
  const auto& children = o.Children();
  // Later siblings are drawn over earlier ones and children over their parent, so the last child
  // is asked first and the object's own graphics come last.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    SceneObject* child = *it;
    if (!child->ActiveSelf() || child->IsDestroyPending()) continue;
    const Vec3 s = child->GetTransform().LocalScale();
    if (Graphic* g =
            HitWalk(*child, frame.Child(detail::FindFinal<RectTransform>(*child), {s.x, s.y}),
                    blocks, childClip, p))
      return g;
  }
  // This check has to wait until after the children: a group below with ignoreParentGroups can
  // turn blocking back on for its subtree. The rectangle test also waits, since children may reach
  // beyond their parent.
  if (!blocks) return nullptr;
  if (!frame.ScreenRect().Contains(p) || (clip && !clip->Contains(p))) return nullptr;
  const auto& components = o.Components();
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    if ((*it)->IsDestroyed()) continue;
    auto* g = dynamic_cast<Graphic*>(it->get());
    if (g && g->Enabled() && g->raycastTarget && g->HitTest(frame, p)) return g;
  }
  return nullptr;
}

// For a camera canvas: the world distance along the camera's ray through `screen` to the plane
// (<= 0 when the plane is not in front of the ray's origin); 0 for overlays.
float PlaneDistance(const Canvas& canvas, Vec2 screen) {
  const Camera* cam = canvas.RenderCamera();
  if (!cam) return 0;
  const Ray ray = cam->ScreenPointToRay(screen);
  const Vec3 forward = cam->GetTransform().Forward();
  const Vec3 planePoint = cam->GetTransform().Position() + forward * canvas.planeDistance;
  const float along = Dot(ray.direction, forward);
  // Dividing by the cosine turns depth into length along the ray: a plane 10 ahead and along = 0.8
  // give 12.5. A ray parallel to the plane or pointing backwards yields 0, which callers treat as
  // a miss.
  return along > 1e-6f ? Dot(planePoint - ray.origin, forward) / along : 0;
}

int Depth(const SceneObject& o) {
  int d = 0;
  for (const SceneObject* p = o.Parent(); p; p = p->Parent()) ++d;
  return d;
}

}  // namespace

// What is kept between frames for one camera canvas, so the mesh and materials are refilled
// instead of created anew. The entry is dropped once its canvas reference turns null.
struct UiSystem::CameraCanvasDraw {
  Ref<Canvas> canvas;
  std::shared_ptr<Mesh> mesh;
  std::vector<std::shared_ptr<Material>> materials;
};

UiSystem::UiSystem(World& world) : world_(world) {
  world_.SetService<UiSystem>(this);
  pointerHook_ = world_.AddFrameHook(FramePhase::Pointer, [this] { OnPointerPoint(); });
  lateHook_ = world_.AddFrameHook(FramePhase::LateUpdate, [this] { SubmitCameraCanvases(); });
  // Only services that are already installed are picked up here; one that arrives later has to be
  // attached by a call to AttachRenderer or AttachDispatcher.
  if (Renderer* r = world_.Service<Renderer>()) AttachRenderer(*r);
  if (PointerDispatcher* d = world_.Service<PointerDispatcher>()) AttachDispatcher(*d);
}

UiSystem::~UiSystem() {
  DetachRenderer();
  DetachDispatcher();
  world_.RemoveFrameHook(pointerHook_);
  world_.RemoveFrameHook(lateHook_);
  // Another UiSystem may have taken the service slot in the meantime, and its registration must
  // stay.
  if (world_.Service<UiSystem>() == this) world_.SetService<UiSystem>(nullptr);
}

UiSystem* UiSystem::Of(World& world) {
  return world.Service<UiSystem>();
}

void UiSystem::AttachRenderer(Renderer& renderer) {
  DetachRenderer();
  renderer_ = &renderer;
  // After this function returns, the callback alone keeps this token alive. Once the renderer has
  // dropped the callback, for example by being destroyed, rendererHolds_ expires and
  // DetachRenderer leaves the stale pointer untouched.
  auto held = std::make_shared<const int>(0);
  rendererHolds_ = held;
  uiPass_ = renderer.AddUiPass([this, held](Painter2D& p) { PaintOverlay(p); });
}

void UiSystem::DetachRenderer() {
  if (renderer_ && !rendererHolds_.expired()) renderer_->RemoveUiPass(uiPass_);
  renderer_ = nullptr;
  rendererHolds_.reset();
  uiPass_ = 0;
}

void UiSystem::AttachDispatcher(PointerDispatcher& dispatcher) {
  DetachDispatcher();
  dispatcher_ = &dispatcher;
  auto held = std::make_shared<const int>(0);
  dispatcherHolds_ = held;
  dispatcher.SetUiRaycaster([this, held](Vec2 screen) -> std::optional<UiPointerTarget> {
    const auto hit = Raycast(screen);
    if (!hit) return std::nullopt;
    return UiPointerTarget{hit->object, hit->distance};
  });
}

void UiSystem::DetachDispatcher() {
  // An expired token means the dispatcher no longer holds this system's callback, so there is
  // nothing of ours to clear.
  if (dispatcher_ && !dispatcherHolds_.expired()) dispatcher_->SetUiRaycaster(nullptr);
  dispatcher_ = nullptr;
  dispatcherHolds_.reset();
}

// The list runs from bottom to top. Grids are not laid out here, so callers must do that
// beforehand.
std::vector<UiDrawItem> UiSystem::CollectDrawList(bool overlayOnly) const {
  std::vector<UiDrawItem> out;
  for (Canvas* c : RootCanvases(world_.CurrentScene(), overlayOnly, false)) CollectCanvas(*c, out);
  return out;
}

void UiSystem::LayoutGrids() const {
  const Scene& scene = world_.CurrentScene();
  std::vector<GridLayoutGroup*> grids;
  for (GridLayoutGroup* g : detail::LiveGrids())
    if (&g->GetScene() == &scene) grids.push_back(g);
  // Outer grids go first, because applying one places its children, and a nested grid should start
  // from that result.
  std::stable_sort(grids.begin(), grids.end(),
                   [](const GridLayoutGroup* a, const GridLayoutGroup* b) {
                     return Depth(a->Object()) < Depth(b->Object());
                   });
  for (GridLayoutGroup* g : grids) g->Apply();
}

std::vector<UiHit> UiSystem::RaycastAll(Vec2 screen) const {
  LayoutGridsOncePerFrame();
  std::vector<UiHit> hits;
  const std::vector<UiDrawItem> items = CollectDrawList(false);
  // Walking backwards puts the topmost hit first. The order follows canvas sorting and tree order,
  // not distance.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->catches) continue;
    if (!it->frame.ScreenRect().Contains(screen) || (it->clip && !it->clip->Contains(screen)) ||
        !it->graphic->HitTest(it->frame, screen))
      continue;
    UiHit h{it->graphic, &it->graphic->Object(), it->canvas, 0};
    if (it->canvas->RenderCamera()) {
      h.distance = PlaneDistance(*it->canvas, screen);
      if (h.distance <= 0) continue;  // the plane is behind the ray's origin
    }
    hits.push_back(h);
  }
  return hits;
}

std::optional<UiHit> UiSystem::Raycast(Vec2 screen) const {
  LayoutGridsOncePerFrame();
  const std::vector<Canvas*> canvases = RootCanvases(world_.CurrentScene(), false, false);
  // Overlays sit at the end of the list, so they are tried before camera canvases. The search
  // stops at the first hit and builds no draw list, unlike RaycastAll.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas& canvas = **it;
    const bool camera = canvas.RenderCamera() != nullptr;
    const float distance = camera ? PlaneDistance(canvas, screen) : 0;
    if (camera && distance <= 0) continue;
    if (Graphic* g = HitWalk(canvas.Object(), CanvasFrame(canvas), true, std::nullopt, screen))
      return UiHit{g, &g->Object(), &canvas, distance};
  }
  return std::nullopt;
}

void UiSystem::LayoutGridsOncePerFrame() const {
  // Outside a frame (tools, tests) the layout may have changed at any time.
  const std::int64_t frame = world_.Time().FrameCount();
  if (world_.InFrame() && laidOutFrame_ == frame) return;
  LayoutGrids();
  // Storing -1 outside a frame keeps such a layout from counting as the one for a later frame.
  laidOutFrame_ = world_.InFrame() ? frame : -1;
}

void UiSystem::PaintOverlay(Painter2D& painter) {
  // Lays out unconditionally, since objects may have changed after the pointer phase did its
  // once-per-frame layout.
  LayoutGrids();
  const float h = static_cast<float>(painter.Height());
  PaintItems(CollectDrawList(true), painter);
  if (InputField* f = FocusedField()) {
    // The caret comes after all items and so lies on top of them. Fields on camera canvases are
    // left out, as this painter covers overlays only.
    const Canvas* c = f->textComponent ? RootCanvasOf(f->Object()) : nullptr;
    if (c && !c->RenderCamera() && f->IsActiveAndEnabled())
      f->PaintCaret(painter, h, CanvasGroup::EffectiveAlpha(f->Object()));
  }
}

void UiSystem::SubmitCameraCanvases() {
  // Runs before the early returns, so entries of vanished canvases are released even when there is
  // nothing to draw.
  std::erase_if(cameraDraws_, [](const auto& d) { return !d->canvas; });
  if (!world_.Service<Renderer>()) return;  // nobody would take the immediate draws
  const std::vector<Canvas*> canvases = RootCanvases(world_.CurrentScene(), false, true);
  if (canvases.empty()) return;
  LayoutGrids();
  for (Canvas* canvas : canvases) {
    Camera* cam = canvas->RenderCamera();
    std::vector<UiDrawItem> items;
    CollectCanvas(*canvas, items);
    const Vec2 px = canvas->PixelSize();
    Painter2D painter(static_cast<int>(px.x), static_cast<int>(px.y));
    PaintItems(items, painter);
    if (painter.Empty()) continue;

    CameraCanvasDraw* draw = nullptr;
    for (auto& d : cameraDraws_)
      if (d->canvas.Get() == canvas) draw = d.get();
    if (!draw) {
      cameraDraws_.push_back(std::make_unique<CameraCanvasDraw>());
      draw = cameraDraws_.back().get();
      draw->canvas = canvas;
      draw->mesh = std::make_shared<Mesh>("CanvasMesh");
      draw->mesh->MarkDynamic();
    }

    // Painter pixels (y down) -> points on the plane; the mapping is affine at a fixed depth.
    const float d = canvas->planeDistance;
    // Three neighbouring pixel corners are enough: p00 is the painter's top left, dx one pixel to
    // the right and dy one pixel down. A vertex at (3, 2) lands at p00 + 3 dx + 2 dy.
    const Vec3 p00 = cam->ScreenToWorldPoint({0, px.y, d});
    const Vec3 p10 = cam->ScreenToWorldPoint({1, px.y, d});
    const Vec3 p01 = cam->ScreenToWorldPoint({0, px.y - 1, d});
    const Vec3 dx = p10 - p00, dy = p01 - p00;
    std::vector<Vec3> pos;
    std::vector<Vec2> uv;
    std::vector<Color4> col;
    for (const PainterVertex& v : painter.Vertices()) {
      pos.push_back(p00 + dx * v.position.x + dy * v.position.y);
      uv.push_back({v.uv.x, 1.0f - v.uv.y});
      col.push_back(v.color);
    }
    Mesh& mesh = *draw->mesh;
    mesh.SetSubMeshCount(1);
    // The old indices go before the vertices are replaced, so none left from the last frame can
    // point past a shorter vertex list.
    mesh.SetTriangles({}, 0);
    mesh.SetVertices(std::move(pos));
    mesh.SetUvs(std::move(uv));
    mesh.SetColors(std::move(col));
    const auto& batches = painter.Batches();
    mesh.SetSubMeshCount(static_cast<int>(batches.size()));
    for (std::size_t b = 0; b < batches.size(); ++b) {
      mesh.SetTriangles({painter.Indices().begin() + batches[b].firstIndex,
                         painter.Indices().begin() + batches[b].firstIndex + batches[b].indexCount},
                        static_cast<int>(b));
    }
    mesh.RecalculateBounds();
    // Each batch needs its own material, because the texture is set on the material and not passed
    // with the draw. The list grows to the largest batch count seen and is not shrunk.
    while (draw->materials.size() < batches.size())
      draw->materials.push_back(std::make_shared<Material>(WorldUiShader(), "CanvasMaterial"));
    for (std::size_t b = 0; b < batches.size(); ++b) {
      draw->materials[b]->SetTexture("_MainTex", batches[b].texture);
      // The vertices are already in world space, hence the identity matrix.
      Graphics::DrawMesh(draw->mesh, Mat4::Identity(), draw->materials[b], canvas->Object().Layer(),
                         static_cast<int>(b), cam);
    }
  }
}

// Only records the field; it does not call Unfocus on the one that had the focus before. Null
// clears it.
void UiSystem::SetFocused(InputField* field) {
  focused_ = field;
}

void UiSystem::OnPointerPoint() {
  LayoutGridsOncePerFrame();
  InputField* focused = FocusedField();
  if (!focused) return;
  const Input* input = world_.Service<Input>();
  if (!input) return;
  // One new touch outside the field is enough to end the focus. A hit on a descendant, such as the
  // field's text, counts as the field because the loop climbs the parents; a touch that hits
  // nothing counts as outside.
  for (const Touch& t : input->Touches()) {
    if (t.phase != TouchPhase::Began) continue;
    bool onField = false;
    if (const auto hit = Raycast(t.position))
      for (const SceneObject* o = hit->object; o && !onField; o = o->Parent())
        onField = o == &focused->Object();
    if (!onField) {
      focused->Unfocus();
      return;
    }
  }
}

}  // namespace sq
