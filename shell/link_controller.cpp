/*
 * Opens a component's address through the world's application services and registers the link
 * types for asset data.
 */
#include "shell/link_controller.h"

#include "engine/assets/registry.h"
#include "engine/log/log.h"

// The services are looked up at each press, so none need exist when the component is created.
void UrlOpener::Open() {
  auto* services = GetWorld().Service<sq::AppServices>();
  if (!services) {
    sq::Log::Error("{0}: there are no application services to open '{1}' with", Object().Name(),
                   Url);
    return;
  }
  services->OpenUrl(Url);
}

// LinkController::Settings names this struct as a friend, which is what lets it take pointers to
// the private link fields.
struct LinkControllerFields {
  static void Register(sq::TypeRegistry& registry) {
    sq::RecordType<LinkController::Settings>(registry, "LinkController.Settings")
        .Field("androidLink", &LinkController::Settings::androidLink)
        .Field("iosLink", &LinkController::Settings::iosLink)
        .Field("privacyLink", &LinkController::Settings::privacyLink);
    sq::ComponentType<UrlOpener>(registry, "UrlOpener")
        .Field("Url", &UrlOpener::Url)
        .Method("Open", &UrlOpener::Open);
  }
};

void RegisterLinkTypes(sq::TypeRegistry& registry) { LinkControllerFields::Register(registry); }
