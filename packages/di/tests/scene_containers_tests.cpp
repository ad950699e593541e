/*
 * Writes small scenes as JSON into a test folder, loads them through an App with null rendering
 * and audio, and checks when objects are injected, created, paused and destroyed. Probe
 * components, a service and two installers append lines to one shared Trace bound in the root
 * container, and the tests compare the list. Loading the main scene runs TestInstaller, which
 * creates the screen from a template and hands its record to RecordInstaller, which binds Store.
 * The fixture owns the Trace and the App; the App must go first, because its objects still write
 * to the Trace while they are destroyed.
 */
#include <gtest/gtest.h>

#include "cmake/test_folder.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/registry.h"
#include "engine/assets/scenes.h"
#include "engine/log/log.h"
#include "engine/storage/stored_settings.h"
#include "packages/di/scene_containers.h"

namespace sq::di {
namespace {

namespace fs = std::filesystem;
using Trace = std::vector<std::string>;

// A screen: injected through Construct, then created.
class ProbeView : public Component, public Injectable<ProbeView> {
 public:
  // Injection calls this with the Trace from the root container. The label has already been read
  // from JSON by then, so the line says screen:Construct and not view:Construct.
  void Construct(Trace& trace) {
    trace_ = &trace;
    trace.push_back(label + ":Construct");
  }
  std::string label = "view";

 protected:
  void OnCreate() override { Note("Create"); }
  void OnDestroy() override { Note("Destroy"); }
  void OnPause() override { Note("Pause"); }
  void OnQuit() override { Note("Quit"); }

 private:
  // Does nothing until Construct has run, so a view that was never injected leaves no line.
  void Note(const std::string& what) {
    if (trace_) trace_->push_back(label + ":" + what);
  }
  Trace* trace_ = nullptr;
};

// Placed in the scene on an inactive object; found by the installer's hierarchy binding.
class ProbeCamera : public Component {};

// Registered during static initialisation, so the type names exist before a test loads JSON that
// refers to them.
const auto kProbeView =
    ComponentType<ProbeView>(TypeRegistry::Global(), "ProbeView").Field("label", &ProbeView::label);
const auto kProbeCamera = ComponentType<ProbeCamera>(TypeRegistry::Global(), "ProbeCamera");

struct Record {
  int value = 0;
};

// A plain service made eagerly; it hears the app's lifecycle because the container made it.
class Store final : public AppListener {
 public:
  using Inject = Args<Trace&, ProbeView&, ProbeCamera&, StoredSettings&, Record&>;
  // Inject lists these parameters in the same order. The camera is unnamed because only its being
  // resolvable matters; record.value goes into the settings, where the test reads 7 back.
  Store(Trace& trace, ProbeView& screen, ProbeCamera&, StoredSettings& settings, Record& record)
      : trace_(trace) {
    settings.SetInt("record", record.value);
    trace.push_back("Store+ with " + screen.label);
  }
  ~Store() override { trace_.push_back("Store-"); }
  void OnPause() override { trace_.push_back("Store:Pause"); }
  void OnQuit() override { trace_.push_back("Store:Quit"); }

 private:
  Trace& trace_;
};

// Runs with one parameter, received into its injected field.
class RecordInstaller final : public Installer {
  Record* record = nullptr;  // declared before the list that names them
  Trace* trace = nullptr;

 public:
  using InjectFields = Fields<&RecordInstaller::record, &RecordInstaller::trace>;
  // Runs inside TestInstaller's Install call: record comes from that call's argument, and both
  // fields are filled before this body reads them.
  void InstallBindings(Container& c) override {
    trace->push_back("sub with " + std::to_string(record->value));
    c.Bind<Record>().FromInstance(*record);
    // NonLazy makes Store without anyone asking for it, but only when installation ends, so its
    // line comes after hud:Create.
    c.Bind<Store>().AsSingle().NonLazy();
  }
};

// The scene's installer asset.
class TestInstaller final : public InstallerAsset {
 public:
  void InstallBindings(Container& c) override {
    Trace& trace = *c.Resolve<Trace>();  // from the root container
    trace.push_back("installer");
    c.Bind<ProbeCamera>().FromComponentInHierarchy().NonLazy();
    // The screen is injected and created within this call, so both of its lines come before
    // "screen made". It must be bound below, because Store takes a ProbeView&.
    ProbeView* screen = c.InstantiateTemplateForComponent<ProbeView>(*this->screen, nullptr);
    trace.push_back(std::string("screen made, ") + (screen ? "bound" : "missing"));
    if (screen) c.Bind<ProbeView>().FromInstance(*screen);
    c.Install<RecordInstaller>(record);
    // The condition limits this to ProbeView; Store still receives the camera bound above.
    c.Bind<ProbeCamera>().WhenInjectedInto<ProbeView>().ToNothing();
    trace.push_back("installer done");
  }
  AssetRef<Template> screen;
  // Not a registered field, so it keeps its 7, which shows up as "sub with 7" and then in the
  // settings.
  Record record{7};
};

const auto kTestInstaller = SettingsType<TestInstaller>(TypeRegistry::Global(), "TestInstaller")
                                .Field("screen", &TestInstaller::screen);

// A settings asset that installs nothing.
class PlainAsset final : public SettingsAsset {};
// Registered as a settings type but not derived from InstallerAsset, so a scene can name it as its
// installer and be refused.
const auto kPlainAsset = SettingsType<PlainAsset>(TypeRegistry::Global(), "PlainAsset");

struct SceneLoading : ::testing::Test {
  fs::path root;
  Trace trace;
  ScopedLogCapture log;
  std::unique_ptr<App> app;
  // Points to the object that the App owns once the constructor hands it over, so it is valid only
  // until app.reset().
  SceneContainers* containers = nullptr;

  SceneLoading() {
    root = TestFolder("squish-di");
    // Files left by an earlier run would otherwise mix with the ones written here.
    fs::remove_all(root);
    // The position in this list is the index LoadScene takes: 0 is boot, 1 is main.
    Write("scenes/scenes.json", R"({"scenes": ["scenes/boot.json", "scenes/main.json"]})");
    Write("scenes/boot.json", R"({"name": "Boot", "objects": [
        {"name": "Logo", "components": [{"type": "ProbeView", "fields": {"label": "logo"}}]}]})");
    Write("scenes/main.json", R"({"name": "Main", "installer": "settings/TestInstaller.json",
        "objects": [
          {"name": "Camera", "active": false, "components": [{"type": "ProbeCamera"}]},
          {"name": "Hud", "components": [{"type": "ProbeView", "fields": {"label": "hud"}}]}]})");
    Write("settings/TestInstaller.json",
          R"({"class": "TestInstaller", "screen": "templates/screen.json"})");
    Write("templates/screen.json", R"({"object": {"name": "Screen",
        "components": [{"type": "ProbeView", "fields": {"label": "screen"}}]}})");
    app = App::Create(
        {.nullRender = true, .nullAudio = true, .memoryStorage = true, .assetsRoot = root});
    // Needs the App's World, so the App comes first. The Trace is bound before any scene loads,
    // since the installer and Construct both ask for it.
    auto made = std::make_unique<SceneContainers>(app->GetWorld());
    containers = made.get();
    containers->Root().Bind<Trace>().FromInstance(trace);
    app->SetSceneInstallation(std::move(made));
  }
  ~SceneLoading() override {
    app.reset();
    fs::remove_all(root);
  }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    // The temporary stream closes at the end of this statement, so the text is written out before
    // Write returns.
    std::ofstream(root / path) << text;
  }
};

TEST_F(SceneLoading, TheInstallerWiresTheSceneInTheOrderTheCompositionRootNeeds) {
  ASSERT_NE(app->Scenes().LoadScene(1), nullptr);
  EXPECT_EQ(trace,
            (Trace{
                "installer", "screen:Construct", "screen:Create",  // a copy made now is complete
                "screen made, bound", "sub with 7", "installer done",
                "hud:Construct",  // the scene's own objects, after the bindings
                "hud:Create",
                "Store+ with screen",  // eager objects when installation ends
            }));
  EXPECT_EQ(app->Settings().GetInt("record"), 7);  // a World service reached through the root
  ASSERT_NE(containers->Current(), nullptr);
  EXPECT_EQ(containers->Current()->Parent(), &containers->Root());
  // The part after << is evaluated only on failure, so Lines()[0] is read only when there is a
  // line.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].message;

  // Pause reaches the scene's components, then the services the container made; quit too.
  trace.clear();
  app->GetWorld().SetPaused(true);
  app->GetWorld().Quit();
  EXPECT_EQ(trace, (Trace{"hud:Pause", "screen:Pause", "Store:Pause", "hud:Quit", "screen:Quit",
                          "Store:Quit"}));

  // The next scene releases the container only after the old scene's objects are gone.
  trace.clear();
  ASSERT_NE(app->Scenes().LoadScene(0), nullptr);
  // Destruction takes screen before hud, the reverse of the pause order; Store follows both, and
  // only then is logo constructed.
  EXPECT_EQ(trace,
            (Trace{"screen:Destroy", "hud:Destroy", "Store-", "logo:Construct", "logo:Create"}));
  EXPECT_EQ(containers->Current()->Parent(), &containers->Root());
}

TEST_F(SceneLoading, ASceneWithoutAnInstallerLoadsAsBeforeAndItsViewsGetInjected) {
  ASSERT_NE(app->Scenes().LoadScene(0), nullptr);
  // The Trace is bound in the root container, so logo can be injected without an installer.
  EXPECT_EQ(trace, (Trace{"logo:Construct", "logo:Create"}));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SceneLoading, AnInstallerThatIsNoInstallerIsReportedAndTheSceneStillLoads) {
  // Replaces the fixture's file before the scene is loaded. Hud gives no label here, so the trace
  // shows the default "view".
  Write("scenes/main.json", R"({"name": "Main", "installer": "settings/Plain.json",
      "objects": [{"name": "Hud", "components": [{"type": "ProbeView"}]}]})");
  Write("settings/Plain.json", R"({"class": "PlainAsset"})");
  ASSERT_NE(app->Scenes().LoadScene(1), nullptr);
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_NE(log.Lines()[0].message.find("not an installer"), std::string::npos)
      << log.Lines()[0].message;
  EXPECT_EQ(trace, (Trace{"view:Construct", "view:Create"}));
}

TEST_F(SceneLoading, AMissingInstallerFailsTheLoadAndKeepsTheCurrentScene) {
  ASSERT_NE(app->Scenes().LoadScene(0), nullptr);
  // The named settings file is never written, so the load fails while Boot, loaded above, is the
  // scene to keep.
  Write("scenes/main.json", R"({"name": "Main", "installer": "settings/Missing.json",
      "objects": []})");
  EXPECT_EQ(app->Scenes().LoadScene(1), nullptr);
  EXPECT_EQ(app->GetWorld().CurrentScene().Name(), "Boot");
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_NE(log.Lines().back().message.find("installer"), std::string::npos)
      << log.Lines().back().message;
}

}  // namespace
}  // namespace sq::di
