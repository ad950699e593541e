/*
 * Wires up the main scene by filling a dependency container from the root settings. GameInstaller
 * binds the shared records first, then runs UIInstaller and the installer for the settings'
 * variant on the same container, and binds the common services last. Most missing settings are
 * logged and skipped, so the rest of the scene is still installed; only a missing root or view
 * container ends an installer early. Bindings marked NonLazy are made when installation ends,
 * while templates instantiated directly are made on the spot.
 */
#include "shell/installers.h"

#include "effects/background_controller.h"
#include "effects/main_camera.h"
#include "effects/mediator.h"
#include "engine/assets/registry.h"
#include "engine/log/log.h"
#include "monetisation/advertisement_controller.h"
#include "monetisation/app_tracking_transparency_view.h"
#include "monetisation/async_processor.h"
#include "monetisation/gdpr_controller.h"
#include "monetisation/gdpr_view.h"
#include "monetisation/privacy_policy_controller.h"
#include "monetisation/privacy_policy_view.h"
#include "packages/ads/advertisements.h"
#include "packages/rating/rate_game.h"
#include "shell/items/game_item_spawner.h"
#include "shell/items/items_manager.h"
#include "shell/items/new_item_unpacker.h"
#include "shell/items/new_item_unpacker_spawner.h"
#include "shell/items/on_preview_item_click_signal.h"
#include "shell/items/squeezer_music_controller.h"
#include "shell/link_controller.h"
#include "shell/ui/fade_view.h"
#include "shell/ui/gallery_view.h"
#include "shell/ui/game_view.h"
#include "shell/ui/home_view.h"
#include "shell/ui/loading_view.h"
#include "shell/ui/new_item_view.h"
#include "shell/ui/radio_transition_manager.h"
#include "shell/ui/squeezer_transition_manager.h"
#include "shell/ui/ui_view_container.h"

using namespace Main::Scripts;
using namespace Main::Scripts::Settings;
using namespace Main::Scripts::UI;
using Main::Scripts::Settings::UISettings::RadioUISettings;
using Main::Scripts::Settings::UISettings::SqueezerUISettings;

namespace {

// Binds screen S as the single instance on a fresh copy of `tmpl` under `parent`, made when
// installation ends; a missing template is logged and leaves S unbound.
template <typename S>
void BindScreen(sq::di::Container& container, const sq::Template* tmpl, sq::SceneObject& parent,
                const char* field) {
  // The field name serves only the log message, so it should match the name used in the settings.
  if (!tmpl) {
    sq::Log::Error("UIInstaller: the UI settings have no {0} template", field);
    return;
  }
  container.Bind<S>().FromComponentInNewTemplate(*tmpl, &parent).NonLazy();
}

// Binds consent factory F over `tmpl` (the template seen by F alone), made when installation
// ends, or to nothing when the UI settings carry no such template.
template <typename F>
void BindConsentFactory(sq::di::Container& container, const sq::Template* tmpl) {
  // Unlike a missing screen, a missing consent template is not logged, and the factory gets an
  // explicit empty binding instead of none.
  if (!tmpl) {
    container.Bind<F>().ToNothing();
    return;
  }
  // Several bindings of sq::Template share this container, one for each factory that takes a
  // template. The condition on F keeps them apart; without it a factory could not tell which
  // template is its own. The const_cast is there because the template is held as const while the
  // binding is given a mutable reference.
  container.Bind<sq::Template>()
      .FromInstance(const_cast<sq::Template&>(*tmpl))
      .template WhenInjectedInto<F>();
  container.Bind<F>().AsSingle().NonLazy();
}

}  // namespace

void GameInstaller::InstallBindings(sq::di::Container& container) {
  GameSettings* root = settings.Get();
  // Everything below reads from root, so without it nothing is bound at all, the UI included.
  if (!root) {
    sq::Log::Error("GameInstaller: no root settings");
    return;
  }
  // Bound under the base class whatever the variant, so shared services can ask for GameSettings
  // without knowing which game is running.
  container.Bind<GameSettings>().FromInstance(*root);
  // This and the advertisement settings are records inside the root, bound under their own types
  // so that a service can take just the part it uses.
  container.Bind<LinkController::Settings>().FromInstance(root->LinkSettings());
  if (GameItemList* items = root->ItemsSettings())
    container.Bind<GameItemList>().FromInstance(*items);
  else
    sq::Log::Error("GameInstaller: the root settings name no toy catalogue");
  container.Bind<AdvertisementSettings>().FromInstance(root->AdvertisementSettings());
  // The rating prompt, one for the scene; its Rate opens the game's store page.
  if (sq::World* world = container.GetWorld())
    container.Bind<sq::rating::RateGame>().FromInstance(
        std::make_unique<sq::rating::RateGame>(*world, root->LinkSettings().AndroidLink()));
  else
    sq::Log::Error("GameInstaller: the container has no World for the rating prompt");
  // The ad network the app installed, for the ad pacer alone.
  if (auto* network = container.TryResolve<sq::ads::Advertisements>())
    container.Bind<sq::ads::Advertisements>()
        .FromInstance(*network)
        .WhenInjectedInto<AdvertisementController>();
  else
    sq::Log::Error("GameInstaller: no ad network is installed");
  if (const sq::Template* background = root->BackgroundPrefab())
    container.Bind<BackgroundController>().FromComponentInNewTemplate(*background).NonLazy();
  else
    sq::Log::Error("GameInstaller: the root settings have no backgroundPrefab");
  // The camera is looked up in the scene's hierarchy rather than made from a template, so the
  // scene has to contain one.
  container.Bind<MainCamera>().FromComponentInHierarchy().NonLazy();
  // Installed ahead of the nested installers, since SqueezerInstaller declares a signal on this
  // container.
  container.InstallSignalBus();
  // The settings object is passed along as the argument for the installer's injected settings
  // field.
  if (UISettingsAsset* ui = root->UISettings())
    container.Install<UIInstaller>(*ui);
  else
    sq::Log::Error("GameInstaller: the root settings name no UI settings");
  // The run-time class of the root picks the variant. A root of neither class runs no variant
  // installer and logs nothing, and the shared services below are still bound.
  if (auto* soft = dynamic_cast<SqueezerGameSettings*>(root))
    container.Install<SqueezerInstaller>(*soft);
  else if (auto* gadget = dynamic_cast<RadioGameSettings*>(root))
    container.Install<RadioInstaller>(*gadget);
  container.Bind<LinkController>().AsSingle().NonLazy();
  container.Bind<ItemsManager>().AsSingle().NonLazy();
  container.Bind<GameItemSpawner>().AsSingle().NonLazy();
  container.Bind<GdprController>().AsSingle().NonLazy();
  // Not marked NonLazy, unlike its neighbours, so this binding alone does not get the controller
  // made when installation ends.
  container.Bind<AdvertisementController>().AsSingle();
  container.Bind<AsyncProcessor>().FromNewComponentOnNewObject("AsyncProcessor").NonLazy();
}

void UIInstaller::InstallBindings(sq::di::Container& container) {
  const sq::Template* root = settings->UiViewContainer();
  // Made immediately, not through a lazy binding, because its scene object is needed below as the
  // parent of the screens. A missing template and a failed instantiation both end up as null and
  // share one error.
  UIViewContainer* views =
      root ? container.InstantiateTemplateForComponent<UIViewContainer>(*root, nullptr) : nullptr;
  if (!views) {
    sq::Log::Error("UIInstaller: no view container could be made; no screen is made");
    return;
  }
  container.Bind<UIViewContainer>().FromInstance(*views);
  // Optional: without an event system template this step is skipped silently.
  if (const sq::Template* eventSystem = settings->EventSystem())
    container.InstantiateTemplate(*eventSystem);
  // Each factory type gets its own template binding, so the two consent views cannot receive each
  // other's template.
  BindConsentFactory<GdprView::Factory>(container, settings->GdprView());
  BindConsentFactory<AppTrackingTransparencyView::Factory>(
      container, settings->AppTrackingTransparencyView());
  sq::SceneObject& parent = views->Object();
  BindScreen<FadeView>(container, settings->FadeView(), parent, "fadeView");
  BindScreen<HomeView>(container, settings->HomeView(), parent, "homeView");
  BindScreen<LoadingView>(container, settings->LoadingView(), parent, "loadingView");
  BindScreen<GameView>(container, settings->GameView(), parent, "gameView");
  BindScreen<GalleryView>(container, settings->GalleryView(), parent, "galleryView");
  // The variant is judged here by the class of the UI settings, separately from the root check in
  // GameInstaller. With a squeezer root and radio UI settings, the squeezer services would be
  // bound next to the radio transition manager, which is why both must be of one variant.
  if (auto* soft = dynamic_cast<SqueezerUISettings*>(settings)) {
    BindScreen<PrivacyPolicyView>(container, soft->PrivacyPolicyView(), parent,
                                  "privacyPolicyView");
    BindScreen<NewItemView>(container, soft->NewItemView(), parent, "newItemView");
    container.Bind<SqueezerTransitionManager>().AsSingle().NonLazy();
  } else if (dynamic_cast<RadioUISettings*>(settings)) {
    container.Bind<RadioTransitionManager>().AsSingle().NonLazy();
  }
}

void SqueezerInstaller::InstallBindings(sq::di::Container& container) {
  // Limited to the unpacker's factory for the same reason as the consent templates: a plain
  // sq::Template binding would be open to other classes that take one.
  if (const sq::Template* unpacker = settings->NewItemUnpacker())
    container.Bind<sq::Template>()
        .FromInstance(const_cast<sq::Template&>(*unpacker))
        .WhenInjectedInto<NewItemUnpacker::Factory>();
  else
    sq::Log::Error("SqueezerInstaller: the root settings have no newItemUnpacker template");
  container.Bind<PrivacyPolicyController>().AsSingle().NonLazy();
  container.Bind<NewItemUnpacker::Factory>().AsSingle().NonLazy();
  container.Bind<NewItemUnpackerSpawner>().AsSingle().NonLazy();
  container.Bind<Mediator>().AsSingle().NonLazy();
  // Instantiated right away with no parent and not bound, so other classes cannot get it from the
  // container through this call.
  if (const sq::Template* music = settings->SqueezerMusicControllerPrefab())
    container.InstantiateTemplateForComponent<SqueezerMusicController>(*music, nullptr);
  else
    sq::Log::Error("SqueezerInstaller: the root settings have no squeezerMusicControllerPrefab");
  container.DeclareSignal<OnPreviewItemClickSignal>();
}

// GameInstaller names this struct as a friend, which is what lets it take the address of the
// private settings member. The string is the field's name in the registry, so renaming the member
// does not require changing it.
struct InstallerFields {
  static void Register(sq::TypeRegistry& registry) {
    sq::SettingsType<GameInstaller>(registry, "GameInstaller")
        .Field("settings", &GameInstaller::settings);
  }
};

void RegisterInstallerTypes(sq::TypeRegistry& registry) { InstallerFields::Register(registry); }
