/*
 * Checks links before passing them to the platform, starts programs without waiting for them,
 * creates the data folder on demand and keeps granted permissions in memory. On the desktop a link
 * goes from OpenUrl through IsOpenableUrl to the replaceable spawner, initially SpawnDetached. In
 * a web build it goes to a new browser tab instead.
 */
#include "engine/app/app_services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <system_error>

#include "engine/log/log.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

// A new tab with no way back to the game's page (noopener); the game keeps running.
EM_JS(void, squish_open_in_new_tab, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});
#endif

extern char** environ;

namespace sq {

bool SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
#if defined(__EMSCRIPTEN__)
  Log::Error("Could not start {0}: a web page cannot start programs", argv[0]);
  return false;
#else
  // These pointers borrow argv's strings, so argv must stay unchanged until the spawn call
  // returns; posix_spawnp finds the end by the closing null.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Children are reaped by the system: the game never waits for a browser.
  std::signal(SIGCHLD, SIG_IGN);
  pid_t pid = 0;
  // The error comes back as the return value, not through errno.
  const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    Log::Error("Could not start {0}: {1}", argv[0], std::generic_category().message(rc));
    return false;
  }
  return true;
#endif
}

AppServices::AppServices(std::filesystem::path dataDir)
    : dataDir_(std::move(dataDir)), spawner_(SpawnDetached) {}

bool AppServices::IsOpenableUrl(std::string_view url) {
  const bool http = url.starts_with("http://") || url.starts_with("https://");
  if (!http || url.size() > 2048) return false;
  for (unsigned char c : url)
    if (std::iscntrl(c) || c == ' ') return false;
  return true;
}

bool AppServices::OpenUrl(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    Log::Error("Refused to open '{0}': only http and https links are opened", url);
    return false;
  }
#if defined(__EMSCRIPTEN__)
  squish_open_in_new_tab(std::string(url).c_str());
  return true;
#else
  // The URL is one argument of its own, so no shell splits or expands it.
  return spawner_({"xdg-open", std::string(url)});
#endif
}

const std::filesystem::path& AppServices::PersistentDataPath() {
  if (!dataDirReady_) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (ec) Log::Error("Could not create the data folder {0}: {1}", dataDir_.string(), ec.message());
    dataDirReady_ = true;
  }
  return dataDir_;
}

bool AppServices::HasPermission(std::string_view name) const {
  return std::find(granted_.begin(), granted_.end(), name) != granted_.end();
}

void AppServices::RequestPermission(std::string_view name,
                                    const std::function<void(bool)>& done) {
  // A repeated request adds no second entry and no log line, but still calls done.
  if (!HasPermission(name)) {
    granted_.emplace_back(name);
    Log::Info("Permission {0} granted", name);
  }
  if (done) done(true);
}

}  // namespace sq
