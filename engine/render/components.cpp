// MeshFilter, MeshRenderer, Light and the immediate-draw queue.
#include "engine/log/log.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"

namespace sq {

// Dropping the instance makes the next InstanceMesh call copy the new mesh; holders of the old
// copy keep it alive.
void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  shared_ = std::move(mesh);
  instance_.reset();
}

// The private copy is made on the first call and returned from then on, so later edits to the
// shared mesh do not reach it. Without a shared mesh it starts as a new mesh named after the
// object.
const std::shared_ptr<Mesh>& MeshFilter::InstanceMesh() {
  if (!instance_) {
    if (shared_) {
      instance_ = std::make_shared<Mesh>(*shared_);
      instance_->SetName(shared_->Name() + " (Instance)");
    } else {
      instance_ = std::make_shared<Mesh>(Object().Name() + " (Instance)");
    }
  }
  return instance_;
}

std::shared_ptr<Material> MeshRenderer::SharedMaterial() const {
  return materials_.empty() ? nullptr : materials_[0];
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  // Only an empty list is resized, so the materials in other slots stay.
  if (materials_.empty()) materials_.resize(1);
  materials_[0] = std::move(material);
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
}

// Replaces the slot's material with a private copy and returns it, so edits do not touch other
// users of the original. An invalid or empty slot gives null.
std::shared_ptr<Material> MeshRenderer::InstanceMaterial(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= materials_.size()) return nullptr;
  auto& current = materials_[static_cast<std::size_t>(slot)];
  if (!current) return nullptr;
  // A material copied here earlier is returned as it is, so repeated calls do not copy the copy.
  // Expired entries lock to null and cannot match, since current is set.
  for (const auto& made : instances_)
    if (made.lock() == current) return current;
  current = current->Instantiate();
  // Copies that nobody holds any more are pruned here, which keeps the list from growing as
  // materials are swapped.
  instances_.erase(std::remove_if(instances_.begin(), instances_.end(),
                                  [](const std::weak_ptr<Material>& w) { return w.expired(); }),
                   instances_.end());
  instances_.push_back(current);
  return current;
}

Light* Light::First(const Scene& scene) {
  for (Light* l : scene.FindComponents<Light>())
    if (l->Enabled() && l->kind == LightKind::Directional) return l;
  return nullptr;
}

std::vector<Light*> Light::Points(const Scene& scene, std::size_t max) {
  std::vector<Light*> out;
  for (Light* l : scene.FindComponents<Light>()) {
    // Testing before adding makes a max of 0 return an empty list.
    if (out.size() == max) break;
    if (l->Enabled() && l->kind == LightKind::Point) out.push_back(l);
  }
  return out;
}

namespace {
// One queue serves the whole process, created at first use.
std::vector<ImmediateDraw>& DrawQueue() {
  static std::vector<ImmediateDraw> queue;
  return queue;
}
}  // namespace

void Graphics::DrawMesh(std::shared_ptr<const Mesh> mesh, const Mat4& matrix,
                        std::shared_ptr<const Material> material, int layer, int submesh,
                        const Camera* camera) {
  if (!mesh || !material) {
    // With both missing, the message names the mesh.
    Log::Error("Graphics::DrawMesh: {0} is missing; nothing drawn", mesh ? "material" : "mesh");
    return;
  }
  auto& queue = DrawQueue();
  if (queue.size() >= Graphics::kMaxQueued) {
    // Nothing is taking the draws (no Renderer in this World): drop them rather than grow.
    static bool warned = false;
    if (!warned) {
      warned = true;
      Log::Warning("Graphics::DrawMesh: {0} immediate draws queued and never rendered; dropped",
                   queue.size());
    }
    // The whole backlog goes, not just the new draw, which is then queued as the first of a fresh
    // batch.
    queue.clear();
  }
  queue.push_back({std::move(mesh), matrix, std::move(material), layer, submesh, camera});
}

const std::vector<ImmediateDraw>& Graphics::Queue() { return DrawQueue(); }

std::vector<ImmediateDraw> Graphics::TakeQueue() {
  // Swapping empties the queue in one step, so draws queued while the caller works through the
  // result wait for the next take.
  std::vector<ImmediateDraw> out;
  out.swap(DrawQueue());
  return out;
}

void Graphics::ClearQueue() { DrawQueue().clear(); }

}  // namespace sq
