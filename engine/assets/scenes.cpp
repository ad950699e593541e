/*
 * Turns scene files into checked descriptions and swaps them into a World, either at once or
 * spread over frames. SceneAsset holds the parsed objects and SceneBuild turns them into live
 * ones, while SceneList maps build indices to paths. SceneManager ties these together: both ways
 * of loading go through Read, which may fail, and then Replace, which discards the current scene.
 * Reading first is what keeps the current scene intact on failure. Background loads wait in a
 * queue that Advance works through from a frame hook, one step per call.
 */
#include "engine/assets/scenes.h"

#include <fmt/format.h>

#include <filesystem>

#include "engine/assets/detail/builtin_loaders.h"
#include "engine/assets/fields.h"
#include "engine/log/log.h"

namespace sq {

// ---- SceneAsset ----

std::shared_ptr<SceneAsset> SceneAsset::FromJson(const nlohmann::json& j,
                                                 const std::string& display,
                                                 const std::string& assetPath, AssetDatabase& db) {
  FieldReader r(display, FieldReader::Mode::Check);
  const std::string stem = std::filesystem::path(assetPath).stem().string();
  if (!j.is_object() || !(j.contains("objects") || j.contains("object")))
    r.Fail("expected a scene: an object with \"objects\" (its top-level objects) or a template");
  // A document with both "object" and "objects" counts as a template, so the loop below rejects
  // "objects" as an unknown member.
  const bool single = j.contains("object");
  for (const auto& [key, value] : j.items()) {
    if (single ? key == "object" : key == "objects" || key == "name" || key == "installer")
      continue;
    auto scope = r.Enter(key);
    r.Fail(single ? "unknown member '" + key + "' of a template (only \"object\")"
                  : "unknown member '" + key + "' of a scene (one of name, installer, objects)");
  }
  std::shared_ptr<SettingsAsset> installer;
  if (!single && j.contains("installer")) {
    auto scope = r.Enter("installer");
    const std::string path = detail::ReadPath(j["installer"], r);
    if (path.empty()) r.Fail("expected the path of an installer asset");
    Loaded<SettingsAsset> loaded = db.Load<SettingsAsset>(path);
    if (!loaded) {
      // An installer file that exists but is bad already has a full error of its own, which is
      // passed on unchanged. Other failures, such as a missing file, are reported at the
      // "installer" member of this scene.
      if (loaded.kind == AssetError::Kind::Bad) throw AssetError(loaded.error);
      r.Fail(loaded.problem);
    }
    installer = std::move(loaded.asset);
  }
  std::string name = stem;
  std::vector<detail::NodeDesc> objects;
  if (single) {
    auto scope = r.Enter("object");
    // The file's stem is handed over as the root's fallback name, whereas objects of a list get an
    // empty one below.
    objects.push_back(detail::ParseNode(j["object"], r, db, stem));
  } else {
    if (j.contains("name")) {
      auto scope = r.Enter("name");
      if (!j["name"].is_string()) r.FailType(j["name"], "a string");
      name = j["name"].get<std::string>();
    }
    auto scope = r.Enter("objects");
    const nlohmann::json& list = j["objects"];
    if (!list.is_array()) r.FailType(list, "an array of objects");
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto s = r.Enter(i);
      objects.push_back(detail::ParseNode(list[i], r, db, ""));
    }
  }
  // Checks all top-level objects in one call, because a reference path may lead from one of them
  // into another.
  detail::CheckFields(objects, single, r, db);
  std::shared_ptr<SceneAsset> asset(
      new SceneAsset(std::move(name), assetPath, display, std::move(objects), single));
  asset->installer_ = std::move(installer);
  return asset;
}

// Builds a scene's objects under a scratch root inside one template build (so that no OnCreate
// runs before every object and field is in place), then lifts them to the top level before the
// components are created.
class SceneBuild final : public Template {
 public:
  SceneBuild(const SceneAsset& asset, const SceneAsset::Hook& hook)
      : Template("(scene build)"), asset_(asset), hook_(hook) {}

  // Instantiate calls the lambda after Build and before any OnCreate. The objects leave the
  // scratch root there, so the hook and OnCreate already see them at the top level. Meant for one
  // run per SceneBuild, as roots_ is not cleared.
  std::vector<SceneObject*> Run(Scene& scene) {
    SceneObject& scratch = Instantiate(scene, nullptr, [this](SceneObject&) {
      for (SceneObject* o : roots_) o->SetParent(nullptr, false);
      if (hook_) hook_(roots_);
    });
    // By now the scratch root has no children left, so destroying it leaves the scene's objects
    // alone.
    scene.DestroyImmediate(scratch);
    return roots_;
  }

 protected:
  // Collects the structure of all objects in `made` before setting a single field, so a field of
  // the first object can refer to the last. roots_ is mutable because this override is const yet
  // has to record what it created, in file order.
  void Build(SceneObject& scratch) const override {
    std::vector<detail::Made> made;
    for (const detail::NodeDesc& d : asset_.objects_) {
      SceneObject& o = scratch.GetScene().CreateObject(detail::BuiltName(d), &scratch);
      roots_.push_back(&o);
      detail::BuildStructure(o, d, made);
    }
    detail::ApplyFields(made, roots_, asset_.singleRoot_, asset_.display_);
  }

 private:
  const SceneAsset& asset_;
  const SceneAsset::Hook& hook_;
  mutable std::vector<SceneObject*> roots_;
};

std::vector<SceneObject*> SceneAsset::Instantiate(Scene& scene, const Hook& hook) const {
  SceneBuild build(*this, hook);
  return build.Run(scene);
}

// ---- SceneList ----

std::optional<std::string> SceneList::PathOf(int buildIndex) const {
  // The range check comes before the cast, which would turn -1 into a huge index. With three
  // scenes, 0 to 2 are valid.
  if (buildIndex < 0 || buildIndex >= Count()) return std::nullopt;
  return paths_[static_cast<std::size_t>(buildIndex)];
}

// Compares with and without the extension on either side: "scenes/boot" finds an entry
// "scenes/boot.json", and the reverse works too. If a scene is listed twice, the lower index wins.
int SceneList::IndexOf(std::string_view path) const {
  const std::string wanted = AssetDatabase::Normalise(path, nullptr);
  for (std::size_t i = 0; i < paths_.size(); ++i)
    if (paths_[i] == wanted || paths_[i] == wanted + ".json" || paths_[i] + ".json" == wanted)
      return static_cast<int>(i);
  return -1;
}

namespace detail {

void RegisterSceneLoaders(
    std::unordered_map<std::type_index,
                       std::function<std::shared_ptr<void>(const AssetLoadRequest&)>>& loaders) {
  loaders[typeid(SceneAsset)] = [](const AssetLoadRequest& r) -> std::shared_ptr<void> {
    return SceneAsset::FromJson(r.ReadJson(), r.display, r.path, r.db);
  };
  loaders[typeid(SceneList)] = [](const AssetLoadRequest& request) -> std::shared_ptr<void> {
    const nlohmann::json j = request.ReadJson();
    FieldReader r(request.display, FieldReader::Mode::Direct);
    if (!j.is_object() || !j.contains("scenes"))
      r.Fail("expected a scene list: an object with \"scenes\" (scene paths by build index)");
    for (const auto& [key, value] : j.items()) {
      if (key == "scenes") continue;
      auto scope = r.Enter(key);
      r.Fail("unknown member '" + key + "' of a scene list (only \"scenes\")");
    }
    auto scope = r.Enter("scenes");
    const nlohmann::json& list = j["scenes"];
    if (!list.is_array()) r.FailType(list, "an array of scene paths");
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto s = r.Enter(i);
      if (!list[i].is_string()) r.FailType(list[i], "a scene path (a string)");
      std::string problem;
      std::string path = AssetDatabase::Normalise(list[i].get<std::string>(), &problem);
      if (path.empty()) r.Fail(problem);
      std::error_code ec;
      // Only the file's existence is tested here; its contents are read when the scene is loaded
      // or by CheckScenes. An entry "scenes/boot" with no such file becomes "scenes/boot.json" if
      // that exists. The error_code overload reports a file system error as "not a file" instead
      // of throwing.
      if (!std::filesystem::is_regular_file(request.db.Root() / path, ec)) {
        if (std::filesystem::is_regular_file(request.db.Root() / (path + ".json"), ec))
          path += ".json";
        else
          r.Fail("no asset file '" + path + "'");
      }
      paths.push_back(std::move(path));
    }
    return std::make_shared<SceneList>(std::move(paths));
  };
}

}  // namespace detail

// ---- SceneManager ----

SceneManager::SceneManager(World& world, AssetDatabase& db, std::string sceneListPath)
    : world_(world), db_(db), listPath_(std::move(sceneListPath)) {
  // The hook captures `this`, so the destructor has to remove it before the manager goes away.
  hook_ = world_.AddFrameHook(FramePhase::Input, [this] { Advance(); });
  world_.SetService<SceneManager>(this);
}

SceneManager::~SceneManager() {
  world_.RemoveFrameHook(hook_);
  // Another manager may have registered itself since, and its registration must survive this one's
  // end.
  if (world_.Service<SceneManager>() == this) world_.SetService<SceneManager>(nullptr);
}

const SceneList* SceneManager::List() {
  // A failed load leaves list_ null, so the next call asks the database again.
  if (!list_) list_ = db_.Get<SceneList>(listPath_);
  return list_.get();
}

// Goes on after a bad scene so that one run reports them all. An empty list counts as good.
bool SceneManager::CheckScenes() {
  const SceneList* list = List();
  if (!list) return false;
  bool ok = true;
  for (const std::string& path : list->Paths()) {
    std::string error;
    if (!Read(path, &error)) {
      Log::Error("{0}", error);
      ok = false;
    }
  }
  return ok;
}

// Returns null and fills `error` on failure; on success `error` is left untouched. `error` must
// not be null.
std::shared_ptr<SceneAsset> SceneManager::Read(const std::string& path, std::string* error) {
  Loaded<SceneAsset> loaded = db_.Load<SceneAsset>(path);
  if (!loaded) *error = loaded.error;
  return loaded.asset;
}

// The point of no return: the old scene is replaced on the first line, so callers pass an asset
// that has already been read and checked.
Scene& SceneManager::Replace(const SceneAsset& asset, int buildIndex) {
  Scene& scene = world_.ReplaceScene(asset.Name());
  // A local copy, so that Install and Finish go to the same installation even if SetInstallation
  // is called while the scene is being built.
  SceneInstallation* installation = installation_;
  if (installation) {
    asset.Instantiate(scene, [&](const std::vector<SceneObject*>& roots) {
      installation->Install(scene, roots, asset.Installer());
    });
    installation->Finish(scene);
  } else {
    // Without an installation the scene is still built as a plain tree; the error only tells that
    // its installer was not run.
    if (asset.Installer())
      Log::Error("Scene {0} names an installer, but nothing installs scenes here", asset.Name());
    asset.Instantiate(scene);
  }
  // Set last: code that runs during the build, such as Install or OnCreate, still sees the
  // previous scene's index.
  currentIndex_ = buildIndex;
  return scene;
}

Scene* SceneManager::LoadScene(int buildIndex) {
  const SceneList* list = List();
  if (!list) return nullptr;
  const std::optional<std::string> path = list->PathOf(buildIndex);
  if (!path) {
    Log::Error("No scene with the build index {0} in {1} ({2} scenes)", buildIndex,
               db_.DisplayName(listPath_), list->Count());
    return nullptr;
  }
  std::string error;
  std::shared_ptr<SceneAsset> asset = Read(*path, &error);
  if (!asset) {
    Log::Error("{0}", error);
    return nullptr;
  }
  Scene& scene = Replace(*asset, buildIndex);
  onSceneLoaded.Raise(scene);
  return &scene;
}

Scene* SceneManager::LoadScene(std::string_view path) {
  std::string error;
  std::shared_ptr<SceneAsset> asset = Read(std::string(path), &error);
  if (!asset) {
    Log::Error("{0}", error);
    return nullptr;
  }
  // Uses the list only if it has been loaded already, and doesn't load it here. Until then a scene
  // loaded by path gets the index -1.
  const SceneList* list = list_ ? list_.get() : nullptr;
  Scene& scene = Replace(*asset, list ? list->IndexOf(asset->AssetPath()) : -1);
  onSceneLoaded.Raise(scene);
  return &scene;
}

// Shared by the caller and the queue, so the load goes on even if the caller drops its pointer. A
// non-empty `error` marks a load that is bound to fail: Advance then skips reading and reports
// that text.
std::shared_ptr<SceneLoad> SceneManager::Start(std::string path, int buildIndex,
                                               std::string error) {
  auto load = std::make_shared<SceneLoad>();
  load->path_ = std::move(path);
  load->buildIndex_ = buildIndex;
  load->error_ = std::move(error);
  pending_.push_back(load);
  return load;
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(int buildIndex) {
  const SceneList* list = List();
  std::string error;
  std::optional<std::string> path;
  if (!list) {
    error = fmt::format("No scene list at {0}", db_.DisplayName(listPath_));
  } else if (path = list->PathOf(buildIndex); !path) {
    error = fmt::format("No scene with the build index {0} in {1} ({2} scenes)", buildIndex,
                        db_.DisplayName(listPath_), list->Count());
  }
  // A bad index fails at the load's first step too, so callers can subscribe first.
  return Start(path.value_or(""), buildIndex, std::move(error));
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(std::string_view path) {
  const SceneList* list = list_ ? list_.get() : nullptr;
  return Start(std::string(path), list ? list->IndexOf(path) : -1, {});
}

// Takes one step for the front load only. With two good loads queued, the first is read on call
// one and swapped in on call two, the second is read on call three and swapped in on call four. A
// load that fails leaves the queue in its first step.
void SceneManager::Advance() {
  if (pending_.empty()) return;
  std::shared_ptr<SceneLoad> load = pending_.front();
  if (load->state_ == SceneLoad::State::Queued) {
    if (load->error_.empty()) load->asset_ = Read(load->path_, &load->error_);
    if (!load->asset_) {
      // Removed before the event is raised, so a handler that starts another load adds to a queue
      // without this one. The local shared_ptr keeps the load alive.
      pending_.erase(pending_.begin());
      load->state_ = SceneLoad::State::Failed;
      Log::Error("{0}", load->error_);
      load->failed.Raise(load->error_);
      return;
    }
    load->state_ = SceneLoad::State::Checked;
    return;
  }
  // Leaves the queue before the scene is built, since OnCreate and the event handlers may queue
  // further loads.
  pending_.erase(pending_.begin());
  Scene& scene = Replace(*load->asset_, load->buildIndex_);
  // The description is no longer needed once the objects exist, and callers may hold on to the
  // SceneLoad for long.
  load->asset_.reset();
  // Set before the events, so handlers find IsDone() true. The load's own `completed` comes before
  // the manager-wide event.
  load->state_ = SceneLoad::State::Done;
  load->completed.Raise(scene);
  onSceneLoaded.Raise(scene);
}

}  // namespace sq
