#pragma once
// Base class for settings assets that take part in class hierarchies (a root settings asset
// whose run-time class chooses a variant). A settings class need not derive from it; those that
// do can be loaded as any of their registered bases.

#include <string>

namespace sq {

class SettingsAsset {
 public:
  virtual ~SettingsAsset() = default;
  SettingsAsset(const SettingsAsset&) = delete;
  SettingsAsset& operator=(const SettingsAsset&) = delete;

  // The asset path it was loaded from ("" for one made in code).
  const std::string& AssetPath() const { return assetPath_; }
  // The registered class name of the file's `class` ("" for one made in code).
  const std::string& ClassName() const { return className_; }

 protected:
  SettingsAsset() = default;

 private:
  friend class AssetDatabase;
  std::string assetPath_;
  std::string className_;
};

}  // namespace sq
