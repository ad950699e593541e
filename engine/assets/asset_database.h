#pragma once
// AssetDatabase: loads assets by path under one root folder (normally the repository's or the
// installed game's `assets/`), once each: every load of one path returns the same shared object.
//
//   sq::AssetDatabase db(sq::AssetDatabase::FindRoot());
//   auto toy = db.Load<sq::Template>("templates/toys/bear.json");
//   if (!toy) sq::Log::Error("{0}", toy.error);
//
// Paths are relative to the root, with '/' separators; a path without an extension that names
// no file is tried again with ".json". Paths that leave the root (absolute, or through "..") are
// refused. A failed load leaves nothing behind and is tried afresh next time.
//
// What a file becomes depends on the type asked for: Template (and JsonTemplate) reads a JSON
// template, a registered settings class reads a JSON settings asset, and any other type needs a
// loader set for it (SetLoader on one database, SetDefaultLoader for all of them). Built in:
// MeshData (glTF 2.0, OBJ through engine/meshio), SceneList and SceneAsset
// (engine/assets/scenes.h). Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_error.h"
#include "engine/assets/field_reader.h"
#include "engine/assets/settings_asset.h"
#include "engine/scene/scene.h"

namespace sq {

class AssetDatabase;

// What a loader is given.
struct AssetLoadRequest {
  AssetDatabase& db;
  std::string path;            // normalised asset path, e.g. "meshes/bear.glb"
  std::filesystem::path file;  // the file on disk
  std::string display;         // the file's name in messages
  // Throws AssetError "<display>: <text>"; put the place first: "/fields/x: expected a number".
  [[noreturn]] void Fail(std::string_view text) const;
  // Reads and parses the file as JSON; syntax errors name the line and column.
  nlohmann::json ReadJson() const;
};

template <typename T>
struct Loaded {
  std::shared_ptr<T> asset;
  std::string error;  // one line, empty on success
  AssetError::Kind kind = AssetError::Kind::Bad;
  std::string problem;  // for NotFound and Reference: the problem without the file name

  bool Ok() const { return asset != nullptr; }
  explicit operator bool() const { return Ok(); }
  T* operator->() const { return asset.get(); }
  template <typename U = T>
  requires(!std::is_void_v<U>) U& operator*() const { return *asset; }
};

class AssetDatabase {
 public:
  template <typename T>
  using LoaderFn = std::function<std::shared_ptr<T>(const AssetLoadRequest&)>;

  explicit AssetDatabase(std::filesystem::path root);
  AssetDatabase(const AssetDatabase&) = delete;
  AssetDatabase& operator=(const AssetDatabase&) = delete;

  // The assets folder: $SQUISH_ASSETS when set; the source tree's `assets/` for a program run
  // from the build tree; else `assets/` beside the program, one folder up, or in
  // `../share/squish/assets`; else the source tree's.
  static std::filesystem::path FindRoot();
  const std::filesystem::path& Root() const { return root_; }

  template <typename T>
  Loaded<T> Load(std::string_view path);
  // Load, logging the error line and returning nullptr on failure.
  template <typename T>
  std::shared_ptr<T> Get(std::string_view path) {
    Loaded<T> r = Load<T>(path);
    if (!r) LogError(r.error);
    return r.asset;
  }

  // Loads a settings asset of whatever class its file names (tools; the object is type-erased).
  Loaded<void> LoadSettingsObject(std::string_view path);

  // Puts an object made in code under `path`, as if loaded from there (tests, built-in content).
  template <typename T>
  void Add(std::string_view path, std::shared_ptr<T> asset);
  bool IsLoaded(std::string_view path) const;
  // Forgets one path (whatever it was loaded as) or everything; holders keep their objects.
  void Unload(std::string_view path);
  void Clear() { cache_.clear(); }

  template <typename T>
  void SetLoader(LoaderFn<T> loader) {
    loaders_[std::type_index(typeid(T))] = Erase<T>(std::move(loader));
  }
  template <typename T>
  static void SetDefaultLoader(LoaderFn<T> loader) {
    DefaultLoaders()[std::type_index(typeid(T))] = Erase<T>(std::move(loader));
  }

  // `path` normalised, or "" with `problem` set when it is not a path under the root.
  static std::string Normalise(std::string_view path, std::string* problem);
  // How a file under the root is named in messages: relative to the working directory when it
  // lies below it, else absolute.
  std::string DisplayName(std::string_view path) const;

 private:
  using ErasedLoader = std::function<std::shared_ptr<void>(const AssetLoadRequest&)>;
  enum class Category { Custom, Template, Settings, SettingsBase };
  struct Entry {
    std::type_index type = typeid(void);
    std::string typeName;
    std::shared_ptr<void> object;
    std::shared_ptr<SettingsAsset> settings;
    std::shared_ptr<Template> templ;
  };

  template <typename T>
  static ErasedLoader Erase(LoaderFn<T> loader) {
    return [loader = std::move(loader)](const AssetLoadRequest& r) -> std::shared_ptr<void> {
      return loader(r);
    };
  }
  static std::unordered_map<std::type_index, ErasedLoader>& DefaultLoaders();
  static void LogError(const std::string& line);

  template <typename T>
  static std::string NameOf();
  static std::string RegisteredName(std::type_index type);
  static bool IsSettingsType(std::type_index type);

  // Throws AssetError.
  const Entry& LoadEntry(std::string_view path, std::type_index type, Category category,
                         const std::string& typeName);
  Entry LoadSettings(const AssetLoadRequest& request);
  Entry LoadTemplate(const AssetLoadRequest& request);
  const ErasedLoader* FindLoader(std::type_index type) const;
  [[noreturn]] void FailMismatch(const std::string& path, const Entry& e,
                                 const std::string& wanted) const;

  std::filesystem::path root_;
  // path -> what it was loaded as ("template", "settings", or the C++ type of a custom loader):
  // one file may be loaded as several custom types (a MeshData and a GPU mesh of one file).
  std::unordered_map<std::string, std::unordered_map<std::string, Entry>> cache_;
  std::unordered_map<std::type_index, ErasedLoader> loaders_;
  std::vector<std::string> loading_;  // paths being loaded, for reference cycles
};

// ---- templates ----

template <typename T>
std::string AssetDatabase::NameOf() {
  if constexpr (std::is_base_of_v<Template, T>)
    return "template";
  else
    return RegisteredName(std::type_index(typeid(T)));
}

template <typename T>
Loaded<T> AssetDatabase::Load(std::string_view path) {
  Loaded<T> out;
  try {
    Category category = Category::Custom;
    if constexpr (std::is_base_of_v<Template, T>)
      category = Category::Template;
    else if constexpr (std::is_base_of_v<SettingsAsset, T>)
      category = Category::SettingsBase;
    else if (!FindLoader(typeid(T)))
      category = Category::Settings;
    const std::string wanted = NameOf<T>();
    const Entry& e = LoadEntry(path, typeid(T), category, wanted);
    if (e.type == std::type_index(typeid(T))) {
      out.asset = std::static_pointer_cast<T>(e.object);
    } else if constexpr (std::is_base_of_v<Template, T>) {
      out.asset = std::dynamic_pointer_cast<T>(e.templ);
    } else if constexpr (std::is_base_of_v<SettingsAsset, T>) {
      out.asset = std::dynamic_pointer_cast<T>(e.settings);
    }
    if (!out.asset) FailMismatch(Normalise(path, nullptr), e, wanted);
  } catch (const AssetError& err) {
    out.asset = nullptr;
    out.error = err.what();
    out.kind = err.GetKind();
    out.problem = err.Problem();
  }
  return out;
}

template <typename T>
void AssetDatabase::Add(std::string_view path, std::shared_ptr<T> asset) {
  Entry e;
  e.type = typeid(T);
  e.typeName = NameOf<T>();
  if constexpr (std::is_base_of_v<Template, T>) e.templ = asset;
  if constexpr (std::is_base_of_v<SettingsAsset, T>) e.settings = asset;
  e.object = std::move(asset);
  std::string group = typeid(T).name();
  if constexpr (std::is_base_of_v<Template, T>)
    group = "template";
  else if (std::is_base_of_v<SettingsAsset, T> || IsSettingsType(typeid(T)))
    group = "settings";
  cache_[Normalise(path, nullptr)][group] = std::move(e);
}

template <typename T>
std::shared_ptr<T> FieldReader::Asset(std::string_view path) {
  if (replay_) return std::static_pointer_cast<T>(NextReplayed());
  if (!db_) Fail("references to other assets can't be resolved here");
  Loaded<T> loaded = db_->Load<T>(path);
  if (!loaded) FailReference(AssetError(loaded.error, loaded.kind, loaded.problem));
  if (record_) record_->push_back(loaded.asset);
  return loaded.asset;
}

}  // namespace sq
