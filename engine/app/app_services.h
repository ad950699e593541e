#pragma once
// Application services of the desktop build: open a URL, quit, the persistent data folder and
// runtime permissions.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sq {

class AppServices {
 public:
  // Starts a program with an argument vector (never through a shell); returns whether it was
  // started. Replaced in tests.
  using Spawner = std::function<bool(const std::vector<std::string>& argv)>;

  explicit AppServices(std::filesystem::path dataDir);

  // Hands an http or https URL to the desktop (`xdg-open URL`). Anything else (other schemes,
  // control characters, text that could pass for an option) is refused with a logged error.
  // Returns whether the URL was handed over.
  bool OpenUrl(std::string_view url);
  // Whether OpenUrl would accept this URL.
  static bool IsOpenableUrl(std::string_view url);

  // Asks the main loop to end after the current frame.
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // The folder for files the game keeps between runs (recordings, stored settings); created on
  // first use.
  const std::filesystem::path& PersistentDataPath();

  // Runtime permissions by their platform name ("android.permission.CAMERA"). The desktop has
  // no permission prompts: a permission is granted from its first request on (logged once as
  // "Permission NAME granted"), and `done` is called with true at once.
  bool HasPermission(std::string_view name) const;
  void RequestPermission(std::string_view name, const std::function<void(bool granted)>& done);

  void SetSpawner(Spawner spawner) { spawner_ = std::move(spawner); }

 private:
  std::filesystem::path dataDir_;
  bool dataDirReady_ = false;
  bool quitRequested_ = false;
  std::vector<std::string> granted_;
  Spawner spawner_;
};

// Starts argv[0] from PATH with posix_spawnp and does not wait for it.
bool SpawnDetached(const std::vector<std::string>& argv);

}  // namespace sq
