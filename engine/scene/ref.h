#pragma once
// Ref<T>: a handle to a scene object or component that reads as empty once its target is
// destroyed (at the end of the frame that destroyed it, or when its scene is unloaded).

#include <memory>

namespace sq {

// Shared by a target and the Refs to it; expires when the target is destroyed.
using LifeToken = std::shared_ptr<const int>;

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: implicit, like a null pointer
  // Any T with a Life() accessor (SceneObject, Component and their subclasses).
  Ref(T* target) : target_(target) {  // NOLINT: implicit from a raw pointer
    if (target) life_ = target->Life();
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT

  template <typename U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : Ref(o.Get()) {}  // NOLINT

  // The target, or nullptr once it is destroyed.
  T* Get() const { return life_.expired() ? nullptr : target_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { *this = Ref(); }

 private:
  T* target_ = nullptr;
  std::weak_ptr<const int> life_;
};

}  // namespace sq
