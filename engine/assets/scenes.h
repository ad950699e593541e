#pragma once
// Scenes: templates with build indices, loaded now or over the next frames.
//
// A scene file is a template file ({"object": {...}}, whose root becomes the scene's one
// top-level object) or a file of several top-level objects:
//   {"name": "Main", "installer": "settings/GameInstaller.json",
//    "objects": [{"name": "Camera", ...}, {"name": "UI", ...}]}
// where paths inside it start with a top-level object's name. "installer" (optional) names a
// settings asset that wires the scene: the scene manager hands it to its SceneInstallation
// (see below), which runs it while the scene is being built; a scene without one, or a manager
// without an installation, builds as a plain tree. The scene list
// (scenes/scenes.json) gives the build indices: {"scenes": ["scenes/boot.json", ...]}, the
// index of a scene being its place in the list.
//
// Loading a scene replaces the current one (World::ReplaceScene): objects kept across scene
// changes move into the new scene unchanged, every other object is destroyed, then the scene's
// objects are built. A load in the background reads and checks the scene file and everything it
// references at the start of the next frame, and swaps the scenes at the start of the frame
// after; then it raises its completion, before that frame's OnStart calls. Either way, a
// scene's objects are built with their fields set, the installation's Install runs (bindings,
// injection of the scene's objects), the objects get OnCreate and OnEnable, the installation's
// Finish runs (the eagerly made objects), and then the completion events are raised. A scene that fails
// to load leaves the current scene as it is: one error line is logged and the load's `failed`
// event is raised instead.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/detail/template_model.h"
#include "engine/event/event.h"
#include "engine/scene/scene.h"

namespace sq {

class SceneAsset {
 public:
  using Hook = std::function<void(const std::vector<SceneObject*>& roots)>;

  // Reads a scene document; throws AssetError naming `display` and the place in `j`.
  static std::shared_ptr<SceneAsset> FromJson(const nlohmann::json& j, const std::string& display,
                                              const std::string& assetPath, AssetDatabase& db);

  // "name", else the file's stem.
  const std::string& Name() const { return name_; }
  const std::string& AssetPath() const { return assetPath_; }
  // The settings asset named by "installer", null when there is none.
  const std::shared_ptr<SettingsAsset>& Installer() const { return installer_; }

  // Builds the top-level objects into `scene` in file order, runs `hook` on them (injection),
  // then creates and enables their components, as Template::Instantiate does for one tree.
  std::vector<SceneObject*> Instantiate(Scene& scene, const Hook& hook = {}) const;

 private:
  SceneAsset(std::string name, std::string assetPath, std::string display,
             std::vector<detail::NodeDesc> objects, bool singleRoot)
      : name_(std::move(name)),
        assetPath_(std::move(assetPath)),
        display_(std::move(display)),
        objects_(std::move(objects)),
        singleRoot_(singleRoot) {}
  friend class SceneBuild;

  std::string name_;
  std::string assetPath_;
  std::string display_;
  std::vector<detail::NodeDesc> objects_;
  bool singleRoot_;
  std::shared_ptr<SettingsAsset> installer_;
};

// The seam through which scene loads are wired: the App owns one (the dependency-injection
// container of packages/di installs itself there) and the scene manager calls it for every
// scene it loads, with or without an installer. Main thread only.
class SceneInstallation {
 public:
  virtual ~SceneInstallation() = default;
  // The scene's objects (`roots`) are built with their fields set; none has had OnCreate.
  // `installer` is the scene's installer asset, or null.
  virtual void Install(Scene& scene, const std::vector<SceneObject*>& roots,
                       const std::shared_ptr<SettingsAsset>& installer) = 0;
  // The scene's objects have had OnCreate and OnEnable.
  virtual void Finish(Scene& scene) = 0;
};

// The build order of scenes.
class SceneList {
 public:
  explicit SceneList(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  const std::vector<std::string>& Paths() const { return paths_; }
  int Count() const { return static_cast<int>(paths_.size()); }
  // The scene path at `buildIndex`, or nullopt outside [0, Count()).
  std::optional<std::string> PathOf(int buildIndex) const;
  // The build index of `path`, or -1.
  int IndexOf(std::string_view path) const;

 private:
  std::vector<std::string> paths_;
};

// One scene load in the background.
class SceneLoad {
 public:
  enum class State { Queued, Checked, Done, Failed };

  State GetState() const { return state_; }
  bool IsDone() const { return state_ == State::Done; }
  bool HasFailed() const { return state_ == State::Failed; }
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }
  int BuildIndex() const { return buildIndex_; }

  // Raised once, on the main thread: with the new current scene, after its objects were built.
  Event<Scene&> completed;
  // Raised once instead of `completed`, with the error line.
  Event<const std::string&> failed;

 private:
  friend class SceneManager;
  State state_ = State::Queued;
  std::string path_;
  int buildIndex_ = -1;
  std::string error_;
  std::shared_ptr<SceneAsset> asset_;
};

// Loads scenes by build index or path into one World. Registers itself as the World's
// SceneManager service for its lifetime.
class SceneManager {
 public:
  static constexpr const char* kSceneListPath = "scenes/scenes.json";

  SceneManager(World& world, AssetDatabase& db, std::string sceneListPath = kSceneListPath);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // The scene list, loaded at first use; nullptr (error logged) when it is missing or bad.
  const SceneList* List();

  // Reads and checks every scene of the list with everything it references, as loading it
  // would (what was read stays in the database for the loads to come): a scene naming a type
  // nobody registered is found at start-up rather than when a player reaches it. Logs one error
  // line per bad scene (or for a missing or bad list); true when all of them are good.
  bool CheckScenes();

  // Replaces the current scene now; returns the new scene, or nullptr (error logged, the
  // current scene kept) when the scene can't be loaded.
  Scene* LoadScene(int buildIndex);
  Scene* LoadScene(std::string_view path);

  // Starts a load in the background (see the top of this file). Loads run one after another
  // in the order they were started.
  std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex);
  std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view path);

  // Runs on every scene loaded from now on (see SceneInstallation); null for none. Not owned.
  void SetInstallation(SceneInstallation* installation) { installation_ = installation; }

  // The build index of the scene loaded last, -1 when none was or it is not in the list.
  int CurrentBuildIndex() const { return currentIndex_; }

  // Raised after every scene change made here, with the new scene.
  Event<Scene&> onSceneLoaded;

 private:
  std::shared_ptr<SceneAsset> Read(const std::string& path, std::string* error);
  Scene& Replace(const SceneAsset& asset, int buildIndex);
  std::shared_ptr<SceneLoad> Start(std::string path, int buildIndex, std::string error);
  void Advance();

  World& world_;
  AssetDatabase& db_;
  std::string listPath_;
  std::shared_ptr<SceneList> list_;
  std::vector<std::shared_ptr<SceneLoad>> pending_;
  std::uint64_t hook_ = 0;
  int currentIndex_ = -1;
  SceneInstallation* installation_ = nullptr;
};

}  // namespace sq
