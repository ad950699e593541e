#pragma once
// Stored settings in a SQLite file, by default <user data folder>/Squish/settings.sqlite3.
//
//   auto settings = sq::SqliteStoredSettings::Open(sq::StoredSettingsFile(dataDir));
//
// Every write is its own committed transaction, so a value survives a crash right after
// SetInt returns. Keys only ever reach SQL as bound parameters.
//
// Opening never fails. A file that can be read but not written (a read-only file or folder) is
// read and left in place: one warning says that changes are not kept, and they live in memory for
// this run. A file that cannot be opened, is not a database, fails its integrity check
// (PRAGMA quick_check) or holds a table of another shape is renamed to "<file>.unreadable-<UTC time>" (kept,
// never deleted), an error is logged and a fresh file is started. If no file can be used at
// all (the folder cannot be created, the rename fails), an error is logged and the values live
// in memory for this run.

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/storage/stored_settings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sq {

// The user's data folder for the game: $XDG_DATA_HOME/Squish when XDG_DATA_HOME is an absolute
// path, else $HOME/.local/share/Squish (the home folder from the password database when HOME is
// unset).
std::filesystem::path DefaultDataDir();

// The stored-settings file inside a data folder.
std::filesystem::path StoredSettingsFile(const std::filesystem::path& dataDir);

class SqliteStoredSettings final : public StoredSettings {
 public:
  // Opens or creates the store at `file`, creating its folder when needed.
  static std::unique_ptr<SqliteStoredSettings> Open(const std::filesystem::path& file);

  ~SqliteStoredSettings() override;
  SqliteStoredSettings(const SqliteStoredSettings&) = delete;
  SqliteStoredSettings& operator=(const SqliteStoredSettings&) = delete;

  // A failed write is logged; the value still holds for the rest of the run.
  void SetInt(std::string_view key, std::int32_t value) override;
  std::int32_t GetInt(std::string_view key) const override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;

  const std::filesystem::path& File() const { return file_; }
  // False when changes only live in memory: no file could be used, or it can only be read.
  bool IsPersistent() const { return db_ != nullptr; }
  // Where an unusable file found at open was moved, if one was.
  const std::optional<std::filesystem::path>& MovedAsideTo() const { return movedAsideTo_; }

 private:
  explicit SqliteStoredSettings(std::filesystem::path file);
  enum class OpenResult { Writable, ReadOnly, Unusable };
  // Opens the file and reads the table. ReadOnly: the values were read but cannot be changed.
  OpenResult TryOpen(std::string& error);
  void CloseDb();

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  MemoryStoredSettings values_;  // the whole table, read at open
  std::optional<std::filesystem::path> movedAsideTo_;
};

}  // namespace sq
