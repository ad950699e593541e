/*
 * Gathers the registration of the shell's components and settings assets behind one call, so that
 * scenes, templates and asset files can refer to them by name. RegisterShellTypes delegates to the
 * modules that own their types and registers the remaining ones itself, the screens through a
 * local helper. The only state touched is the registry passed in.
 */
#include "shell/shell_types.h"

#include "engine/assets/registry.h"
#include "shell/items/items_types.h"
#include "shell/installers.h"
#include "shell/link_controller.h"
#include "shell/play_installer.h"
#include "shell/scene_loader.h"
#include "shell/settings/game_item_settings.h"
#include "shell/settings/game_settings.h"
#include "shell/settings/ui_settings.h"
#include "shell/ui/fade_view.h"
#include "shell/ui/gallery_view.h"
#include "shell/ui/game_view.h"
#include "shell/ui/home_view.h"
#include "shell/ui/loading_dots.h"
#include "shell/ui/loading_view.h"
#include "shell/ui/new_item_view.h"
#include "shell/ui/ui_view_container.h"

namespace {

// Each string is the name by which asset files refer to a type or member. Renaming a C++ member is
// harmless while its string stays; changing the string breaks the files that use it.
void RegisterScreenTypes(sq::TypeRegistry& registry) {
  using namespace Main::Scripts::UI;
  sq::ComponentType<HomeView>(registry, "HomeView")
      .Field("playBtn", &HomeView::playBtn)
      .Field("moreAppBtn", &HomeView::moreAppBtn)
      .Field("rateAppBtn", &HomeView::rateAppBtn)
      .Field("exitBtn", &HomeView::exitBtn)
      .Field("privacyBtn", &HomeView::privacyBtn);
  sq::ComponentType<GameView>(registry, "GameView")
      .Field("galleryBtn", &GameView::galleryBtn)
      .Field("backBtn", &GameView::backBtn);
  sq::ComponentType<GalleryView>(registry, "GalleryView")
      .Field("backBtn", &GalleryView::backBtn)
      .Field("container", &GalleryView::container)
      .Field("galleryViewItemPrefab", &GalleryView::galleryViewItemPrefab)
      .Field("rateAppBtn", &GalleryView::rateAppBtn);
  // UpdateView is registered by name next to the fields, as SetImageAlpha is on FadeView below, so
  // both names must be kept along with the methods' signatures.
  sq::ComponentType<GalleryViewItem>(registry, "GalleryViewItem")
      .Field("button", &GalleryViewItem::button)
      .Field("nameText", &GalleryViewItem::nameText)
      .Field("icon", &GalleryViewItem::icon)
      .Field("itemSettings", &GalleryViewItem::itemSettings)
      .Method("UpdateView", &GalleryViewItem::UpdateView);
  sq::ComponentType<NewItemView>(registry, "NewItemView")
      .Field("backBtn", &NewItemView::backBtn)
      .Field("galleryBtn", &NewItemView::galleryBtn)
      .Field("restartButton", &NewItemView::restartButton);
  sq::ComponentType<FadeView>(registry, "FadeView")
      .Field("image", &FadeView::image)
      .Field("fadeTime", &FadeView::fadeTime)
      .Field("unfadeTime", &FadeView::unfadeTime)
      .Field("minAlpha", &FadeView::minAlpha)
      .Field("maxAlpha", &FadeView::maxAlpha)
      .Method("SetImageAlpha", &FadeView::SetImageAlpha);
  sq::ComponentType<LoadingDots>(registry, "LoadingDots")
      .Field("period", &LoadingDots::period)
      .Field("minAlpha", &LoadingDots::minAlpha);
}

}  // namespace

// A new shell type has to be reached from here, directly or through one of the calls below, or
// this function leaves it unknown to the registry.
void RegisterShellTypes(sq::TypeRegistry& registry) {
  sq::ComponentType<SceneLoader>(registry, "SceneLoader")
      .Field("sceneId", &SceneLoader::sceneId)
      .Field("delay", &SceneLoader::delay)
      .Field("minWaitTime", &SceneLoader::minWaitTime);
  Main::Scripts::Settings::RegisterGameItemSettingsTypes(registry);
  RegisterLinkTypes(registry);
  Main::Scripts::Settings::UISettings::RegisterUISettingsTypes(registry);
  Main::Scripts::Settings::RegisterGameSettingsTypes(registry);
  RegisterInstallerTypes(registry);
  Main::Scripts::RegisterItemsTypes(registry);
  // These two views expose no fields, yet are registered so that templates can carry them by name.
  sq::ComponentType<Main::Scripts::UI::UIViewContainer>(registry, "UIViewContainer");
  sq::ComponentType<Main::Scripts::UI::LoadingView>(registry, "LoadingView");
  RegisterScreenTypes(registry);
  // Registered as a settings asset, unlike the components above: it is loaded as an asset rather
  // than attached to a scene object.
  sq::SettingsType<PlayInstaller>(registry, "PlayInstaller")
      .Field("backgroundPrefab", &PlayInstaller::backgroundPrefab);
}
