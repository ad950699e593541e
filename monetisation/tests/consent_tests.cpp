// The consent prompt and the privacy-policy overlay, made from the shipped templates.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/log/log.h"
#include "engine/storage/sqlite_stored_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "monetisation/advertisement_controller.h"
#include "monetisation/gdpr_controller.h"
#include "monetisation/privacy_policy_view.h"
#include "packages/ads/advertisements.h"
#include "packages/tween/tween.h"

namespace {

using Main::Scripts::UI::LoadingView;
using Main::Scripts::UI::UIViewContainer;

// An eighth of a second is exact in binary, so adding up frames brings no rounding error.
constexpr double kFrame = 0.125;

// Opened on first use and then shared by the tests of this process.
sq::AssetDatabase& Assets() {
  static sq::AssetDatabase db(std::string(SQUISH_SOURCE_DIR) + "/assets");
  return db;
}

// Searches depth first, root included, and returns null when no object has the name. The helpers
// below dereference the result at once, so a name missing from a template crashes the test instead
// of failing an expectation.
sq::SceneObject* FindInTree(sq::SceneObject& root, const std::string& name) {
  if (root.Name() == name) return &root;
  for (sq::SceneObject* c : root.Children())
    if (sq::SceneObject* found = FindInTree(*c, name)) return found;
  return nullptr;
}

// A main scene as the composition root makes it: the view container, the loading cover, the
// AsyncProcessor, a scripted network, the prompt's factory over the shipped template, and the
// store (in memory unless a test gives one).
class Consent : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so the store, the scripted network and the
  // settings already exist when they are bound. The scene objects and templates are made first
  // because the bindings take references to them.
  Consent() {
    sq::SceneObject& views = sq::CreateCanvas(world.CurrentScene(), "UIViewContainer");
    viewContainer = &views.AddComponent<UIViewContainer>();
    loading = &world.CurrentScene().CreateObject("LoadingView").AddComponent<LoadingView>();
    processor = &world.CurrentScene().CreateObject("AsyncProcessor").AddComponent<AsyncProcessor>();
    gdprTemplate = Assets().Get<sq::Template>("ui/gdpr_view.json");
    policyTemplate = Assets().Get<sq::Template>("ui/privacy_policy_view.json");
    container.Install([&](sq::di::Container& c) {
      c.Bind<sq::StoredSettings>().FromInstance(memory);
      c.Bind<UIViewContainer>().FromInstance(*viewContainer);
      c.Bind<LoadingView>().FromInstance(*loading);
      c.Bind<AsyncProcessor>().FromInstance(*processor);
      c.Bind<sq::ads::Advertisements>().FromInstance(ads);
      c.Bind<AdvertisementSettings>().FromInstance(settings);
      c.Bind<sq::Template>().FromInstance(*gdprTemplate).WhenInjectedInto<GdprView::Factory>();
      c.Bind<GdprView::Factory>().AsSingle();
      c.Bind<AppTrackingTransparencyView::Factory>().ToNothing();
      c.Bind<GdprController>().AsSingle();
      c.Bind<AdvertisementController>().AsSingle();
      c.Bind<PrivacyPolicyController>().AsSingle();
    });
  }

  // Steps whole frames until at least the given time has passed: 0.25 gives 2 frames and 0.3 gives
  // 3. The small margin keeps rounding from adding a frame.
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) world.Step(kFrame);
  }
  // Leaves out prompts that are already marked for destruction but stay in the scene until the
  // frame ends.
  std::vector<GdprView*> Prompts() {
    std::vector<GdprView*> out;
    for (GdprView* v : world.CurrentScene().FindComponents<GdprView>())
      if (!v->Object().IsDestroyPending()) out.push_back(v);
    return out;
  }
  sq::Button& PromptButton(const char* name) {
    // at(0) throws when no prompt is open, so a test must have raised one first.
    return *FindInTree(Prompts().at(0)->Object(), name)->GetComponent<sq::Button>();
  }

  // The world comes first because tweens and container are built on it. The container comes last,
  // so it is destroyed before the store, network, settings and templates it was given by
  // reference.
  sq::World world;
  sq::TweenRunner tweens{world};
  sq::MemoryStoredSettings memory;
  UIViewContainer* viewContainer = nullptr;
  LoadingView* loading = nullptr;
  AsyncProcessor* processor = nullptr;
  // These pointers keep the templates alive while the container holds only a reference.
  std::shared_ptr<sq::Template> gdprTemplate, policyTemplate;
  sq::ads::ScriptedAdvertisements ads;
  AdvertisementSettings settings;
  sq::di::Container container{world};
};

TEST_F(Consent, TheFirstChoiceIsStoredAnswersOnceAndShrinksThePromptAway) {
  struct Case {
    const char* button;
    int stored;
    const char* consent;
  };
  for (const Case c : {Case{"personalBtn", 1, "SetUserConsent(true)"},
                       Case{"randomBtn", 0, "SetUserConsent(false)"}}) {
    std::vector<bool> answers;
    // The first case leaves its choice in the store, and the second must start without one.
    memory.DeleteKey("GDPR");
    // Built by hand, since the container's single GdprController would be the same object in both
    // cases.
    GdprController controller(container.Resolve<GdprView::Factory>(), nullptr, memory);
    controller.AskPersonal([&](bool v) { answers.push_back(v); });
    ASSERT_EQ(Prompts().size(), 1u) << c.button;
    EXPECT_EQ(Prompts()[0]->Object().Parent(), &viewContainer->Object()) << c.button;
    sq::SceneObject& prompt = Prompts()[0]->Object();
    world.Step(kFrame);  // the buttons are wired before the first frame
    sq::Button& chosen = PromptButton(c.button);
    sq::Button& other =
        PromptButton(c.button == std::string("personalBtn") ? "randomBtn" : "personalBtn");
    chosen.Press();
    EXPECT_EQ(memory.GetInt("GDPR"), c.stored) << "written at the moment of choice";
    EXPECT_TRUE(controller.IsSelected());
    other.Press();  // during the shrink: ignored
    EXPECT_EQ(answers, std::vector<bool>{c.stored == 1}) << c.button;
    EXPECT_EQ(memory.GetInt("GDPR"), c.stored) << c.button;
    // Two frames in, the 0.5 s shrink is half done. The three frames after that reach 0.625 s, one
    // frame past its end.
    Run(0.25);
    EXPECT_GT(prompt.GetTransform().LocalScale().x, 0.0f);
    EXPECT_LT(prompt.GetTransform().LocalScale().x, 1.0f) << "shrinking";
    Run(0.375);
    EXPECT_TRUE(world.CurrentScene().FindComponents<GdprView>().empty()) << "gone after 0.5 s";
  }
}

TEST_F(Consent, ASecondRequestWhileThePromptIsOpenGetsTheSameChoiceFromTheOnePrompt) {
  GdprController& controller = *container.Resolve<GdprController>();
  std::vector<std::string> answers;
  // Captures from here on, so the one line expected below has to come from the second request.
  sq::ScopedLogCapture log;
  controller.AskPersonal([&](bool v) { answers.push_back(v ? "first true" : "first false"); });
  controller.AskPersonal([&](bool v) { answers.push_back(v ? "second true" : "second false"); });
  EXPECT_EQ(Prompts().size(), 1u);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].message, "Ask GDPR called twice. Return random");
  world.Step(kFrame);
  PromptButton("personalBtn").Press();
  // One press answers both callers with the same value, in the order they asked.
  EXPECT_EQ(answers, (std::vector<std::string>{"first true", "second true"}));
  // Runs well past the shrink, so an answer repeated when the prompt goes away would be counted.
  Run(1);
  EXPECT_EQ(answers.size(), 2u);
}

TEST_F(Consent, ThePacerStartsTheNetworkOnlyOnceThePlayerHasChosen) {
  // Making the controller is enough to raise the prompt, yet nothing has reached the network at
  // this point.
  AdvertisementController& pacer = *container.Resolve<AdvertisementController>();
  EXPECT_TRUE(ads.Calls().empty());
  EXPECT_EQ(Prompts().size(), 1u);
  // Without an answer the flows still go on, through the loading cover.
  int completed = 0;
  // Written into the object the container has bound, after the controller was made.
  settings = AdvertisementSettings(0, 0, 0.5f);
  pacer.ShowInterstitial([&] { ++completed; });
  Run(0.5);
  EXPECT_EQ(completed, 1);
  PromptButton("randomBtn").Press();
  // The whole call list is compared: consent must come before Initialize, and the interstitial
  // asked for earlier must not have reached the network.
  EXPECT_EQ(ads.Calls(), (std::vector<std::string>{"SetUserConsent(false)", "Initialize"}));
}

TEST_F(Consent, ClearForgetsTheChoiceAndTheAcceptanceSoTheNextRunAsksAgain) {
  memory.SetInt("GDPR", 1);
  memory.SetInt("PrivacyPolicy", 1);
  GdprController::Clear(memory);
  PrivacyPolicyController::Clear(memory);
  // New controllers over the same store stand in for the next run, so what they report can only
  // come from stored keys.
  EXPECT_FALSE(GdprController(nullptr, nullptr, memory).IsSelected());
  EXPECT_FALSE(PrivacyPolicyController(memory).WasAccepted());
  EXPECT_FALSE(memory.HasKey("GDPR"));
  EXPECT_FALSE(memory.HasKey("PrivacyPolicy"));
}

// The privacy overlay, made through the container under the view container.
class Privacy : public Consent {
 protected:
  // The Consent constructor has already filled the container. The choice is stored before the
  // controller is resolved, so the network can start without a prompt and the banner request is
  // filled at once. A stored 0 is a choice too: what counts is that one was made.
  Privacy() {
    memory.SetInt("GDPR", 0);
    pacer = container.Resolve<AdvertisementController>();
    pacer->ShowBanner();
  }
  // Made through the container so the view gets its injections, and placed under the view
  // container.
  sq::SceneObject& MakeOverlay() {
    sq::SceneObject* o = container.InstantiateTemplate(*policyTemplate, &viewContainer->Object());
    return *o;
  }
  // The named object and its component must both exist, as neither is checked.
  template <typename T>
  T& Part(sq::SceneObject& overlay, const char* name) {
    return *FindInTree(overlay, name)->GetComponent<T>();
  }
  AdvertisementController* pacer = nullptr;
};

TEST_F(Privacy, TheTickBoxGatesAcceptWhichStoresThenFadesAwayAndBringsTheBannerBack) {
  EXPECT_TRUE(ads.IsBannerOnScreen());
  sq::SceneObject& overlay = MakeOverlay();
  EXPECT_FALSE(ads.IsBannerOnScreen()) << "the overlay takes the banner away";
  EXPECT_FALSE(FindInTree(overlay, "textContainer")->ActiveSelf());
  auto& toggle = Part<sq::Toggle>(overlay, "acceptToggle");
  auto& accept = Part<sq::Button>(overlay, "acceptBtn");
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_FALSE(accept.Interactable());

  toggle.SetIsOn(true);
  EXPECT_TRUE(accept.Interactable());
  toggle.SetIsOn(false);
  EXPECT_FALSE(accept.Interactable());
  accept.SetInteractable(true);  // a template that leaves it on: the click does nothing
  accept.Press();
  // Asks for the key and not its value, so even a stored 0 would fail here.
  EXPECT_FALSE(memory.HasKey("PrivacyPolicy"));

  Part<sq::Button>(overlay, "privacyBtn").Press();
  EXPECT_TRUE(FindInTree(overlay, "textContainer")->ActiveSelf());
  EXPECT_FALSE(FindInTree(overlay, "privacyBtn")->ActiveSelf());

  Run(0.25);  // the banner routine asks again while the overlay is up; the test hides it
  ads.HideBanner();
  // With the banner hidden and the fill off, none can appear before the accept. The banner seen at
  // the end must therefore come from a later request.
  ads.SetBannerFill(false);
  toggle.SetIsOn(true);
  // Taken before the accept, as the base for the routine count at the end.
  const std::size_t routines = world.Routines().RunningCount();
  accept.Press();
  EXPECT_EQ(memory.GetInt("PrivacyPolicy"), 1) << "stored before the animation starts";
  // Turned off within the click itself, so the overlay takes no more input while it animates.
  EXPECT_FALSE(Part<sq::CanvasGroup>(overlay, "PrivacyPolicyView").interactable);
  // Counted before the fill is turned back on, so only requests made during or after the animation
  // raise it.
  const int asked = ads.CountCalls("ShowBanner");
  ads.SetBannerFill(true);
  // Four frames after the click the overlay is partly shrunk and still in the scene; four more
  // must finish it.
  Run(0.5);
  EXPECT_LT(overlay.GetTransform().LocalScale().x, 1.0f);
  EXPECT_GT(overlay.GetTransform().LocalScale().x, 0.0f);
  EXPECT_TRUE(world.CurrentScene().FindComponent<PrivacyPolicyView>() != nullptr);
  Run(0.5);
  EXPECT_TRUE(world.CurrentScene().FindComponents<PrivacyPolicyView>().empty())
      << "gone one fadeTime after the click";
  EXPECT_GT(ads.CountCalls("ShowBanner"), asked);
  // Another second passes before counting, so the extra routine is one that keeps running and not
  // a leftover of the animation.
  Run(1);
  EXPECT_EQ(world.Routines().RunningCount(), routines + 1) << "one more banner routine";
  EXPECT_TRUE(ads.IsBannerOnScreen());
  EXPECT_TRUE(PrivacyPolicyController(memory).WasAccepted()) << "the next run shows no overlay";
}

TEST_F(Privacy, AnAcceptanceFromAnEarlierRunRemovesTheOverlayAtTheEndOfItsFirstFrame) {
  // Stored before the overlay is made, because the view decides while it is being created.
  memory.SetInt("PrivacyPolicy", 1);
  sq::SceneObject& overlay = MakeOverlay();
  // Marked at once but still alive until the step below, so the reference can be read here.
  EXPECT_TRUE(overlay.IsDestroyPending());
  world.Step(kFrame);
  EXPECT_TRUE(world.CurrentScene().FindComponents<PrivacyPolicyView>().empty());
}

// A choice survives a process that dies right after it: the store commits on write.
TEST(ConsentStore, AChoiceMadeJustBeforeTheProcessIsKilledIsKept) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("squish_consent_kill_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "settings.sqlite";
  // Ids are reused, so a file left by an earlier run is removed first.
  std::filesystem::remove(file);
  // Both rounds use the same file, so the second child opens a store that already holds the first
  // key.
  for (const char* key : {"GDPR", "PrivacyPolicy"}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ends itself with SIGKILL, which runs no destructors and flushes no buffers.
    // Whatever the parent finds had left the process before the storing call returned.
    if (child == 0) {
      auto store = sq::SqliteStoredSettings::Open(file);
      if (std::string(key) == "GDPR") {
        GdprController controller(nullptr, nullptr, *store);
        controller.AskPersonal({});  // no prompt template: "not personalised" is stored
      } else {
        PrivacyPolicyController(*store).Accept();
      }
      ::kill(::getpid(), SIGKILL);
    }
    // Waiting for the child means the file is no longer in use by it when the parent opens it.
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that exited normally would prove nothing, so the round counts only if a signal ended
    // it.
    ASSERT_TRUE(WIFSIGNALED(status)) << key;
    auto store = sq::SqliteStoredSettings::Open(file);
    ASSERT_TRUE(store);
    // HasKey tells a stored 0, which is what the GDPR round writes, from no entry at all.
    EXPECT_TRUE(store->HasKey(key)) << key;
  }
  // Read after both rounds, so the second child must also have kept the first one's value.
  EXPECT_EQ(sq::SqliteStoredSettings::Open(file)->GetInt("GDPR"), 0);
  EXPECT_EQ(sq::SqliteStoredSettings::Open(file)->GetInt("PrivacyPolicy"), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
