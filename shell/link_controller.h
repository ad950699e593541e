#pragma once
// External links. LinkController opens the links of the root settings asset: the store page
// with more apps and the privacy-policy page. UrlOpener opens a fixed address when a control
// wired to its Open is pressed. Addresses go to the application services' OpenUrl, which hands
// http and https links to the operating system and refuses anything else with a logged error.
// Main thread only.

#include <string>
#include <utility>

#include "engine/app/app_services.h"
#include "engine/scene/scene.h"
#include "packages/di/container.h"

namespace sq {
class TypeRegistry;
}

class LinkController {
 public:
  // The links, stored inside the root settings asset; a new record holds placeholders.
  class Settings {
   public:
    Settings() = default;
    Settings(std::string androidLink, std::string iosLink, std::string privacyLink)
        : androidLink(std::move(androidLink)),
          iosLink(std::move(iosLink)),
          privacyLink(std::move(privacyLink)) {}

    // The store's own link to an app's details page; opened by the more-apps button.
    const std::string& AndroidLink() const { return androidLink; }
    // The iOS store's link; carried, opened by nothing.
    const std::string& IosLink() const { return iosLink; }
    // Web address of the privacy policy.
    const std::string& PrivacyLink() const { return privacyLink; }

   private:
    friend struct LinkControllerFields;
    std::string androidLink = "market://details?id=com.example.squish";
    std::string iosLink = "https://apps.apple.com/app/id0000000000";
    std::string privacyLink = "https://example.com/privacy";
  };

  using Inject = sq::di::Args<Settings&, sq::AppServices&>;
  // Keeps `settings` by reference: a change to the asset's record changes the links opened.
  LinkController(const Settings& settings, sq::AppServices& services)
      : settings(settings), services(services) {}

  // Opens the more-apps store link (never the iOS one).
  void OpenMoreAppLink() { services.OpenUrl(settings.AndroidLink()); }
  void OpenPrivacy() { services.OpenUrl(settings.PrivacyLink()); }

 private:
  const Settings& settings;
  sq::AppServices& services;
};

// Opens `Url` when a control wired to Open is pressed; no code calls it.
class UrlOpener final : public sq::Component {
 public:
  std::string Url;

  // Logs an error when the World has no application services.
  void Open();
};

// Registers the record LinkController.Settings and the component UrlOpener.
void RegisterLinkTypes(sq::TypeRegistry& registry);
