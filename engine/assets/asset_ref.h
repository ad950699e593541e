#pragma once
// AssetRef<T>: a serialised reference to another asset by its path under the assets root
// ("meshes/bear.glb", "settings/squeezer.json"). Read from a JSON string (null or "" for none);
// the asset is loaded with the file that refers to it, so a missing or malformed asset fails
// that load. Assets are shared: every reference to one path holds the same object.

#include <memory>
#include <string>
#include <utility>

namespace sq {

template <typename T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::string path, std::shared_ptr<T> asset)
      : path_(std::move(path)), asset_(std::move(asset)) {}

  const std::string& Path() const { return path_; }
  T* Get() const { return asset_.get(); }
  const std::shared_ptr<T>& Shared() const { return asset_; }
  T* operator->() const { return asset_.get(); }
  T& operator*() const { return *asset_; }
  explicit operator bool() const { return asset_ != nullptr; }
  void Reset() { *this = AssetRef(); }

 private:
  std::string path_;
  std::shared_ptr<T> asset_;
};

}  // namespace sq
