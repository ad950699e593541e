#pragma once
// Identity of a render resource (mesh, texture, shader, material) as seen by a render device.
//
// A device keeps its GPU copy of a resource under Id() and refreshes it when Version() changes;
// it drops the GPU copy once Alive() turns false (the resource was destroyed). Copying a
// resource gives the copy a new id and its own life.

#include <cstdint>
#include <memory>

namespace sq {

class RenderResource {
 public:
  RenderResource();
  RenderResource(const RenderResource&);
  RenderResource& operator=(const RenderResource&);
  virtual ~RenderResource() = default;

  std::uint64_t Id() const { return id_; }
  // Changes whenever the content a device uploads changes.
  std::uint64_t Version() const { return version_; }
  // Expires when this resource is destroyed.
  std::weak_ptr<const int> Alive() const { return life_; }

 protected:
  void Touch() { ++version_; }

 private:
  std::uint64_t id_;
  std::uint64_t version_ = 1;
  std::shared_ptr<const int> life_;
};

}  // namespace sq
