/*
 * Gives each render resource an id from one atomic counter and a life token of its own; copying
 * creates both anew, while assignment keeps them and raises the version.
 */
#include "engine/render/resource.h"

#include <atomic>

namespace sq {
namespace {
std::uint64_t NextId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

RenderResource::RenderResource() : id_(NextId()), life_(std::make_shared<const int>(0)) {}

RenderResource::RenderResource(const RenderResource&)
    : id_(NextId()), life_(std::make_shared<const int>(0)) {}

RenderResource& RenderResource::operator=(const RenderResource&) {
  // Keeps its identity; the content changed.
  ++version_;
  return *this;
}

}  // namespace sq
