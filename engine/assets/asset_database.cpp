/*
 * Turns a path and a wanted type into a shared object and remembers it, so that a later request is
 * answered from the cache. The typed Load in the header picks a category and calls LoadEntry,
 * which normalises the path, looks in the cache, refuses cycles and hands the file to the template
 * reader, the settings reader or a loader function. A loader may call back into the same database
 * for assets it refers to; loading_ holds the chain of loads in progress. Problems travel as
 * AssetError exceptions up to Load or LoadSettingsObject, which copy them into the result.
 */
#include "engine/assets/asset_database.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/assets/detail/builtin_loaders.h"
#include "engine/fileio/json_text.h"
#include "engine/fileio/read_file.h"
#include "engine/assets/json_template.h"
#include "engine/assets/type_info.h"
#include "engine/log/log.h"
#include "engine/meshio/meshio.h"

namespace sq {

namespace fs = std::filesystem;

// ---- AssetLoadRequest ----

void AssetLoadRequest::Fail(std::string_view text) const {
  throw AssetError(fmt::format("{0}: {1}", display, text));
}

nlohmann::json AssetLoadRequest::ReadJson() const {
  FileRead read = ReadFile(file, kMaxTextFileBytes);
  if (!read.Ok()) {
    // The read error may already start with the full path. It is cut off because Fail puts the
    // display name in front, and the line would otherwise name the file twice.
    const std::string prefix = file.string() + ": ";
    Fail(read.error.starts_with(prefix) ? read.error.substr(prefix.size()) : read.error);
  }
  // A JSON reader would silently keep only the last of two members with the same name.
  JsonParse parsed = ParseJsonText(read.text, {.refuseDuplicateMembers = true});
  if (!parsed.Ok()) {
    // Asset errors read "<file>: line 3, column 5: syntax error ..." (docs/assets.md).
    std::string message = std::move(parsed.error);
    for (const char* prefix : {"malformed JSON at ", "malformed JSON: "})
      if (message.starts_with(prefix)) message = message.substr(std::string_view(prefix).size());
    Fail(message);
  }
  return std::move(parsed.value);
}

// ---- AssetDatabase ----

AssetDatabase::AssetDatabase(fs::path root)
    : root_(fs::absolute(std::move(root)).lexically_normal()) {}

fs::path AssetDatabase::FindRoot() {
  // An empty variable counts as unset. A set one is returned as it stands, without a look at the
  // disk, so a wrong folder shows up only when an asset is loaded.
  if (const char* env = std::getenv("SQUISH_ASSETS"); env && *env) return env;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path dir = exe.parent_path();
#if defined(SQUISH_BINARY_DIR) && defined(SQUISH_ASSETS_SOURCE_DIR)
    // A program run from the build tree reads the source tree's assets.
    const fs::path rel = dir.lexically_relative(fs::weakly_canonical(SQUISH_BINARY_DIR, ec));
    // With the build folder /b, a program in /b/bin gives "bin" and passes; one in /usr/bin gives
    // "../usr/bin" and goes on to the installed places.
    if (!rel.empty() && *rel.begin() != "..") return SQUISH_ASSETS_SOURCE_DIR;
#endif
    // An installed program: assets beside it, or in the usual share folder.
    for (const fs::path& candidate :
         {dir / "assets", dir.parent_path() / "assets", dir.parent_path() / "share/squish/assets"})
      if (fs::is_directory(candidate, ec)) return candidate;
  }
#ifdef SQUISH_ASSETS_SOURCE_DIR
  return SQUISH_ASSETS_SOURCE_DIR;
#else
  return "assets";
#endif
}

// Built on first use, so SetDefaultLoader also works from another file's static initialiser. The
// map is shared by every database, and setting a type again replaces its built-in loader.
std::unordered_map<std::type_index, AssetDatabase::ErasedLoader>& AssetDatabase::DefaultLoaders() {
  static std::unordered_map<std::type_index, ErasedLoader> loaders = [] {
    std::unordered_map<std::type_index, ErasedLoader> m;
    m[typeid(MeshData)] = [](const AssetLoadRequest& r) -> std::shared_ptr<void> {
      MeshImport imported = ImportMesh(r.file);
      if (!imported.Ok()) {
        std::string error = imported.error;
        const std::string prefix = r.file.string() + ": ";
        if (error.starts_with(prefix)) error = error.substr(prefix.size());
        r.Fail(error);
      }
      return std::make_shared<MeshData>(std::move(imported.mesh));
    };
    detail::RegisterSceneLoaders(m);
    return m;
  }();
  return loaders;
}

void AssetDatabase::LogError(const std::string& line) {
  Log::Error("{0}", line);
}

std::string AssetDatabase::RegisteredName(std::type_index type) {
  const TypeInfo* t = TypeRegistry::Global().Find(type);
  return t ? t->Name() : ReadableTypeName(type);
}

// A loader set on this database wins over the default for the same type. The pointer goes into the
// map and stays good when loaders for other types are added.
const AssetDatabase::ErasedLoader* AssetDatabase::FindLoader(std::type_index type) const {
  if (auto it = loaders_.find(type); it != loaders_.end()) return &it->second;
  auto& defaults = DefaultLoaders();
  if (auto it = defaults.find(type); it != defaults.end()) return &it->second;
  return nullptr;
}

// Works on the text alone: the disk is not consulted and symbolic links are not followed. Since a
// good path never comes out empty, "" is enough to signal failure.
std::string AssetDatabase::Normalise(std::string_view path, std::string* problem) {
  auto fail = [&](std::string text) {
    if (problem) *problem = std::move(text);
    return std::string();
  };
  if (path.empty()) return fail("the asset path is empty");
  const fs::path p{std::string(path)};
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
    return fail(fmt::format("the asset path '{0}' must be relative to the assets folder", path));
  fs::path n = p.lexically_normal();
  if (!n.empty() && n.filename().empty()) n = n.parent_path();  // "a/b/" -> "a/b"
  // "a/../b.json" becomes "b.json" and passes, "../b.json" is refused, and "a/.." becomes ".",
  // which is the root folder itself and no asset.
  if (n.empty() || n == "." || *n.begin() == "..")
    return fail(fmt::format("the asset path '{0}' leaves the assets folder", path));
  return n.generic_string();
}

// With the root /g/assets, "x.json" is shown as "assets/x.json" when working in /g, but with its
// absolute path when working in /g/build, where the relative form would begin with "..".
std::string AssetDatabase::DisplayName(std::string_view path) const {
  const fs::path full = root_ / fs::path(std::string(path));
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  if (!ec) {
    const fs::path rel = full.lexically_relative(cwd);
    if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
  }
  return full.generic_string();
}

bool AssetDatabase::IsSettingsType(std::type_index type) {
  const TypeInfo* t = TypeRegistry::Global().Find(type);
  return t && t->Kind() == TypeKind::Settings;
}

// Looks for the name LoadEntry stored: an asset asked for as "a/b" and found as "a/b.json" is
// known by the longer name.
bool AssetDatabase::IsLoaded(std::string_view path) const {
  auto it = cache_.find(Normalise(path, nullptr));
  return it != cache_.end() && !it->second.empty();
}

void AssetDatabase::Unload(std::string_view path) {
  cache_.erase(Normalise(path, nullptr));
}

void AssetDatabase::FailMismatch(const std::string& path, const Entry& e,
                                 const std::string& wanted) const {
  // The problem is also kept without the file name, so that a file referring to this asset can
  // report it at its own place.
  const std::string what = fmt::format("is a {0}, not a {1}", e.typeName, wanted);
  throw AssetError(fmt::format("{0}: {1}", DisplayName(path), what), AssetError::Kind::Reference,
                   fmt::format("'{0}' {1}", path, what));
}

const AssetDatabase::Entry& AssetDatabase::LoadEntry(std::string_view rawPath, std::type_index type,
                                                     Category category,
                                                     const std::string& typeName) {
  std::string problem;
  std::string path = Normalise(rawPath, &problem);
  if (path.empty())
    throw AssetError(fmt::format("{0}: {1}", rawPath, problem), AssetError::Kind::Reference,
                     problem);
  // Load asks for Settings when it finds no loader, so only here is the registry asked whether the
  // type is a settings class. SettingsBase needs no such check, as the file names the concrete
  // class.
  if (category == Category::SettingsBase)
    category = Category::Settings;
  else if (category == Category::Settings && !IsSettingsType(type))
    category = Category::Custom;  // neither a loader nor a settings class: fails below
  // The second key of the cache. Templates share one group and settings another, whatever C++ type
  // was asked for, while each custom type has its own.
  const std::string group = category == Category::Template   ? "template"
                            : category == Category::Settings ? "settings"
                                                             : type.name();
  auto cached = [&](const std::string& p) -> const Entry* {
    auto it = cache_.find(p);
    if (it == cache_.end()) return nullptr;
    auto e = it->second.find(group);
    return e == it->second.end() ? nullptr : &e->second;
  };
  std::error_code ec;
  // The cache is asked first because an object put there by Add may have no file.
  // "settings/squeezer" becomes "settings/squeezer.json" only when neither cache nor disk knows
  // the short name.
  if (!cached(path) && !fs::exists(root_ / path, ec) && fs::path(path).extension().empty())
    path += ".json";  // template and settings paths may leave out the extension
  if (const Entry* e = cached(path)) return *e;

  // An entry reaches the cache only when its load is complete, so if A refers to B and B to A, the
  // second request for A misses the cache and is caught here. The group is part of the key because
  // loading one file as two kinds is no cycle.
  const std::string loadingKey = path + '\n' + group;
  for (const std::string& p : loading_) {
    if (p == loadingKey) {
      const std::string what = fmt::format("the reference to '{0}' makes a cycle", path);
      throw AssetError(fmt::format("{0}: {1}", DisplayName(path), what),
                       AssetError::Kind::Reference, what);
    }
  }
  const fs::path file = root_ / path;
  if (!fs::is_regular_file(file, ec)) {
    throw AssetError(fmt::format("{0}: no such asset file", DisplayName(path)),
                     AssetError::Kind::NotFound, fmt::format("no asset file '{0}'", path));
  }

  const ErasedLoader* loader = category == Category::Custom ? FindLoader(type) : nullptr;
  if (category == Category::Custom && !loader) {
    const std::string what = fmt::format("no loader for assets of type {0}", typeName);
    throw AssetError(fmt::format("{0}: {1}", DisplayName(path), what), AssetError::Kind::Reference,
                     what);
  }

  AssetLoadRequest request{*this, path, file, DisplayName(path)};
  loading_.push_back(loadingKey);
  // Removes the key on every way out, exceptions included. A key left behind would make the next
  // attempt at this asset look like a cycle. Nested loads have removed theirs by then, so the last
  // one is ours.
  struct Pop {
    std::vector<std::string>& v;
    ~Pop() { v.pop_back(); }
  } pop{loading_};

  Entry e;
  try {
    if (category == Category::Template) {
      e = LoadTemplate(request);
    } else if (category == Category::Settings) {
      e = LoadSettings(request);
    } else {
      e.object = (*loader)(request);
      if (!e.object) request.Fail("the loader gave nothing");
      e.type = type;
      e.typeName = typeName;
    }
  } catch (const AssetError&) {
    // Passed on untouched to keep its kind and problem text; any other exception becomes an
    // AssetError of kind Bad under this file's name.
    throw;
  } catch (const std::exception& ex) {
    request.Fail(ex.what());
  }
  // Reached only on success. The reference stays valid until the path is unloaded, the cache is
  // cleared or the entry is replaced.
  return cache_[path][group] = std::move(e);
}

Loaded<void> AssetDatabase::LoadSettingsObject(std::string_view path) {
  Loaded<void> out;
  try {
    out.asset =
        LoadEntry(path, typeid(SettingsAsset), Category::SettingsBase, "settings asset").object;
  } catch (const AssetError& err) {
    out.error = err.what();
    out.kind = err.GetKind();
    out.problem = err.Problem();
  }
  return out;
}

AssetDatabase::Entry AssetDatabase::LoadSettings(const AssetLoadRequest& request) {
  const nlohmann::json j = request.ReadJson();
  FieldReader r(request.display, FieldReader::Mode::Direct);
  r.SetDatabase(this);
  if (!j.is_object()) r.FailType(j, "a settings asset (an object with a \"class\")");
  if (!j.contains("class")) r.Fail("missing \"class\" (the name of the settings class)");
  const TypeInfo* type = nullptr;
  {
    auto scope = r.Enter("class");
    const nlohmann::json& c = j["class"];
    if (!c.is_string()) r.FailType(c, "a settings class name (a string)");
    const std::string name = c.get<std::string>();
    type = TypeRegistry::Global().Find(name);
    if (!type || type->Kind() != TypeKind::Settings)
      r.Fail("unknown settings class '" + name + "'");
    if (type->IsAbstract()) r.Fail("the settings class '" + name + "' is abstract");
  }
  // The object starts as CreateSettings makes it, and only the members present in the file are
  // read into it.
  std::shared_ptr<void> object = type->CreateSettings();
  for (const auto& [key, value] : j.items()) {
    if (key == "class") continue;
    auto scope = r.Enter(key);
    const FieldInfo* f = type->FindField(key);
    // An unknown name fails the load, so a misspelt field cannot go unnoticed.
    if (!f) r.Fail(fmt::format("unknown field '{0}' of {1}", key, type->Name()));
    f->read(object.get(), value, r);
  }
  Entry e;
  // The class named by the file, not the one asked for; Load compares the two and reports a
  // mismatch.
  e.type = type->Type();
  e.typeName = type->Name();
  // Must come before the object is moved into the entry. The result is tested because a registered
  // settings class need not derive from SettingsAsset.
  e.settings = type->AsSettingsAsset(object);
  if (e.settings) {
    e.settings->assetPath_ = request.path;
    e.settings->className_ = type->Name();
  }
  e.object = std::move(object);
  return e;
}

AssetDatabase::Entry AssetDatabase::LoadTemplate(const AssetLoadRequest& request) {
  std::shared_ptr<JsonTemplate> t = detail::LoadJsonTemplate(request);
  Entry e;
  e.type = typeid(JsonTemplate);
  e.typeName = "template";
  // Kept under both pointer types: Load casts from templ for Template and from object for
  // JsonTemplate itself.
  e.templ = t;
  e.object = std::move(t);
  return e;
}

}  // namespace sq
