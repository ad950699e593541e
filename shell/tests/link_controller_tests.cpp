/*
 * Checks which URL reaches the program launcher and what is logged, with a recording spawner in
 * place of a real browser start. The link controller is handed its services directly, while the
 * opener component looks them up in its world at the moment it opens. Both follow one rule: a web
 * link goes to xdg-open, and a link of another kind starts nothing and is logged as an error.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "shell/link_controller.h"

namespace {

// Application services whose spawner records the programs it was asked to start.
struct RecordedServices {
  RecordedServices()
      : services(std::filesystem::temp_directory_path() /
                 ("squish-links-" + std::to_string(getpid()))) {
    // The lambda captures this, so the struct has to stay where it was built. at(1) throws if a
    // command arrives without a URL argument.
    services.SetSpawner([this](const std::vector<std::string>& argv) {
      opened.push_back(argv.at(1));
      return argv.at(0) == "xdg-open";
    });
  }
  sq::AppServices services;
  std::vector<std::string> opened;
};

TEST(LinkController, OpensTheStoreAndPrivacyLinksOfItsSettings) {
  RecordedServices os;
  LinkController::Settings settings("https://store.example/details?id=toy",
                                    "https://ios.example/app/id1", "https://example.org/privacy");
  LinkController links(settings, os.services);
  links.OpenMoreAppLink();
  links.OpenPrivacy();
  // The settings change after the controller was built, and the next OpenPrivacy yields p2. The
  // controller therefore reads the caller's object, which has to outlive it.
  settings = LinkController::Settings("https://store.example/details?id=toy",
                                      "https://ios.example/app/id1", "https://example.org/p2");
  links.OpenPrivacy();
  EXPECT_EQ(os.opened, (std::vector<std::string>{"https://store.example/details?id=toy",
                                                 "https://example.org/privacy",
                                                 "https://example.org/p2"}));
}

TEST(LinkController, RefusesLinksThatAreNotHttp) {
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {
      {"https://example.org/more", true},
      {"market://details?id=toy", false},
      {"file:///etc/passwd", false},
      {"--version", false},
      {"", false},
  };
  for (const Case& c : cases) {
    RecordedServices os;
    sq::ScopedLogCapture log;
    LinkController::Settings settings(c.url, "", c.url);
    LinkController links(settings, os.services);
    links.OpenMoreAppLink();
    links.OpenPrivacy();
    // Both links carry the same URL, so an accepted one is recorded twice and a refused one not at
    // all.
    EXPECT_EQ(os.opened.size(), c.opened ? 2u : 0u) << c.url;
    const auto lines = log.Lines();
    EXPECT_EQ(lines.empty(), c.opened) << c.url;
    for (const sq::LogLine& l : lines) EXPECT_EQ(l.level, sq::LogLevel::Error) << c.url;
  }
}

TEST(UrlOpener, OpensItsUrlThroughTheWorldsServices) {
  RecordedServices os;
  sq::World world;
  sq::SceneObject& button = world.CurrentScene().CreateObject("Button");
  auto& opener = button.AddComponent<UrlOpener>();
  {
    sq::ScopedLogCapture log;
    opener.Url = "https://example.org/site";
    opener.Open();
    ASSERT_EQ(log.Lines().size(), 1u) << "no services: an error, nothing opened";
    EXPECT_EQ(log.Lines()[0].level, sq::LogLevel::Error);
  }
  world.SetService<sq::AppServices>(&os.services);
  opener.Open();
  // A fresh capture, so the single line counted at the end is the ftp refusal.
  sq::ScopedLogCapture log;
  opener.Url = "ftp://example.org/file";
  opener.Open();
  EXPECT_EQ(os.opened, (std::vector<std::string>{"https://example.org/site"}));
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
