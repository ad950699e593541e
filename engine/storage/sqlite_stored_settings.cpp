/*
 * Holds all settings in memory and copies each change into a SQLite table. Open makes the folder
 * and has TryOpen check and load the file; if the file proves unusable, MoveAside renames it and
 * TryOpen runs once more. Reads are answered from values_ alone, while SetInt and DeleteKey change
 * values_ first and then step a prepared statement. A null db_ marks memory-only mode: CloseDb
 * sets it, and both writers test it before they touch a statement.
 */
#include "engine/storage/sqlite_stored_settings.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "engine/log/log.h"

namespace fs = std::filesystem;

namespace sq {
namespace {

// Files SQLite keeps beside a database. They belong to the database they were written for and
// must never be applied to a fresh one.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// An empty HOME counts as unset. If the password database has no answer either, the result is ".",
// so paths built on it depend on the working directory.
std::string HomeDir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  // getpwuid_r puts the strings that `entry` points to in this buffer, so pw_dir has to be copied
  // into the returned string before the buffer is gone.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A return of 0 with `found` still null means there is no entry for this user, hence both tests.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return ".";
}

// Appends to the name itself, so "settings.sqlite3" becomes "settings.sqlite3-wal"; the path
// operator / would name a child instead.
fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
  return fs::path(file.native() + suffix);
}

// The text is 16 characters long and exact to the second, so two calls within one second return
// the same stamp.
std::string UtcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// Does not follow symbolic links, so a dangling link still counts as a name that is taken.
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Renames `file` (and its companions) to a name not yet taken; returns the new name.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
  const std::string stem = file.native() + ".unreadable-" + UtcStamp();
  fs::path target = stem;
  // The first candidate has no number; later ones end in "-1", "-2" and so on. A free name matters
  // because rename would replace an existing file.
  for (int n = 1; Exists(target); ++n) target = stem + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  for (const char* suffix : kCompanionSuffixes) {
    const fs::path companion = WithSuffix(file, suffix);
    if (!Exists(companion)) continue;
    // SQLite finds companions by name, so they take the full new name of the database, number
    // included.
    fs::rename(companion, WithSuffix(target, suffix), ec);
    if (ec) {
      error = "moved the file but not " + companion.string() + ": " + ec.message();
      // The database itself has already moved by now. Reporting failure keeps Open from starting a
      // fresh file beside the old companion.
      return std::nullopt;
    }
  }
  return target;
}

// A default-constructed string_view has a null pointer and size 0. The bytes need not end in NUL,
// so callers pass the size along.
const char* BindableText(std::string_view text) {
  // A null pointer would bind SQL NULL rather than the empty string.
  return text.data() != nullptr ? text.data() : "";
}

// Failures that come from where the file lives (permissions, a read-only mount), not from what
// it holds.
bool IsWriteFailure(int extendedCode) {
  // Extended codes carry the primary code in their low 8 bits: 1032 & 0xff is 8, which is
  // SQLITE_READONLY.
  const int primary = extendedCode & 0xff;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
         primary == SQLITE_IOERR;
}

// Matches by name only, so a table of another shape counts as present. A query that fails counts
// as absent.
bool HasSettingsTable(sqlite3* db) {
  sqlite3_stmt* find = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE name = 'settings'", -1, &find,
                         nullptr) != SQLITE_OK) {
    return false;
  }
  const bool found = sqlite3_step(find) == SQLITE_ROW;
  sqlite3_finalize(find);
  return found;
}

// Writes a row inside a transaction that is rolled back, which needs everything a real write
// needs (the journal beside the file included). Returns why it failed, or "" when writing works.
std::string ProbeWrite(sqlite3* db) {
  // IMMEDIATE takes the write lock now instead of at the first write.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return sqlite3_errmsg(db);
  }
  std::string reason;
  if (sqlite3_exec(db,
                   "INSERT INTO settings (key, value) VALUES (x'00', 0) "
                   "ON CONFLICT (key) DO UPDATE SET value = value",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    // Copied before the ROLLBACK, because the next call on the connection may replace the message.
    reason = sqlite3_errmsg(db);
  }
  // Runs after a failed insert too. Its result is ignored, since SQLite may have ended the
  // transaction by itself.
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return reason;
}

}  // namespace

fs::path DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An empty value is not absolute, so it leads to the home folder just as an unset one does.
  if (xdg != nullptr && fs::path(xdg).is_absolute()) return fs::path(xdg) / "Squish";
  return fs::path(HomeDir()) / ".local" / "share" / "Squish";
}

fs::path StoredSettingsFile(const fs::path& dataDir) {
  return dataDir / "settings.sqlite3";
}

SqliteStoredSettings::SqliteStoredSettings(fs::path file) : file_(std::move(file)) {}

SqliteStoredSettings::~SqliteStoredSettings() {
  CloseDb();
}

std::unique_ptr<SqliteStoredSettings> SqliteStoredSettings::Open(const fs::path& file) {
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<SqliteStoredSettings> s(new SqliteStoredSettings(file));
  if (file.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      Log::Error(
          "Couldn't create the folder {0} for stored settings ({1}); settings are kept in "
          "memory for this run",
          file.parent_path().string(), ec.message());
      return s;
    }
  }

  std::string error;
  switch (s->TryOpen(error)) {
    case OpenResult::Writable:
      return s;
    case OpenResult::ReadOnly:
      // The values were read; only changes are lost, so the file stays where it is.
      s->CloseDb();
      Log::Warning(
          "Stored settings {0} can be read but not written ({1}); changes are not kept after "
          "this run",
          file.string(), error);
      return s;
    case OpenResult::Unusable:
      break;
  }
  s->CloseDb();
  // TryOpen may have restored some rows before it met the damage; none of them may leak into the
  // fresh store.
  s->values_ = {};
  // With nothing at this path the open failed to create a file, so there is nothing to move aside.
  if (!Exists(file)) {
    Log::Error(
        "Couldn't create stored settings {0} ({1}); settings are kept in memory for this run",
        file.string(), error);
    return s;
  }

  std::string moveError;
  s->movedAsideTo_ = MoveAside(file, moveError);
  if (!s->movedAsideTo_) {
    Log::Error(
        "Stored settings {0} are unreadable ({1}) and couldn't be moved aside ({2}); "
        "settings are kept in memory for this run",
        file.string(), error, moveError);
    return s;
  }
  Log::Error("Stored settings {0} were unreadable ({1}); moved them to {2} and started afresh",
             file.string(), error, s->movedAsideTo_->string());
  // The second try is the last. Anything short of Writable ends in memory-only mode, with
  // movedAsideTo_ still telling where the old file went.
  if (s->TryOpen(error) != OpenResult::Writable) {
    s->CloseDb();
    s->values_ = {};
    Log::Error(
        "Couldn't create stored settings {0} ({1}); settings are kept in memory for this run",
        file.string(), error);
  }
  return s;
}

// Runs from cheap certainty to use: open, check, create the table, prepare, load, probe a write.
// On any result but Writable the caller must call CloseDb, and after Unusable it must also drop
// values_.
SqliteStoredSettings::OpenResult SqliteStoredSettings::TryOpen(std::string& error) {
  // For a write-protected file SQLite falls back to a read-only connection and still returns
  // SQLITE_OK, which is why sqlite3_db_readonly is asked further down.
  const int rc =
      sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    error = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return OpenResult::Unusable;
  }
  sqlite3_extended_result_codes(db_, 1);
  // Waits up to 2 seconds for another connection's lock before giving up.
  sqlite3_busy_timeout(db_, 2000);

  auto fail = [&](const char* what) {
    error = std::string(what) + ": " + sqlite3_errmsg(db_);
    return OpenResult::Unusable;
  };

  // Reading the header is what detects a file that is no database at all; the check walks every
  // page, so damage inside the table is found here rather than read back as a wrong value.
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
    return fail("checking the file");
  }
  const int step = sqlite3_step(check);
  const unsigned char* verdict = step == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
  // Copied before sqlite3_finalize, which frees the column text.
  const std::string result = verdict != nullptr ? reinterpret_cast<const char*>(verdict) : "";
  sqlite3_finalize(check);
  if (step != SQLITE_ROW) return fail("checking the file");
  if (result != "ok") {
    error = "integrity check: " + result;
    return OpenResult::Unusable;
  }

  std::string readOnlyReason;
  if (sqlite3_db_readonly(db_, "main") == 1) {
    readOnlyReason = "the file is read-only";
  } else if (sqlite3_exec(db_,
                          "CREATE TABLE IF NOT EXISTS settings ("
                          "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID",
                          nullptr, nullptr, nullptr) != SQLITE_OK) {
    // A failure to write says nothing against the contents, so loading goes on and the reason is
    // kept for the end. Other errors make the file unusable.
    if (!IsWriteFailure(sqlite3_extended_errcode(db_))) return fail("creating the table");
    readOnlyReason = sqlite3_errmsg(db_);
  }
  // Preparing these also checks that an existing table has the shape we need.
  if (sqlite3_prepare_v3(db_,
                         "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                         "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                         -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db_, "DELETE FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                         &remove_, nullptr) != SQLITE_OK) {
    // A read-only file without the table holds nothing to read.
    const bool missingTable = !readOnlyReason.empty() && !HasSettingsTable(db_);
    if (missingTable) {
      error = readOnlyReason;
      return OpenResult::ReadOnly;
    }
    return fail("preparing the statements");
  }

  sqlite3_stmt* all = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &all, nullptr) != SQLITE_OK) {
    return fail("reading the table");
  }
  int r;
  while ((r = sqlite3_step(all)) == SQLITE_ROW) {
    // The text is fetched before its byte count so that the count is that of the UTF-8 form. The
    // explicit length keeps keys with embedded NULs whole.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
    const std::string key(text != nullptr ? text : "",
                          static_cast<std::size_t>(sqlite3_column_bytes(all, 0)));
    const sqlite3_int64 value = sqlite3_column_int64(all, 1);
    // The range alone is not enough: text such as 'abc' reads as integer 0 and would pass.
    // 4294967296 has the right type but exceeds 2147483647.
    if (sqlite3_column_type(all, 1) != SQLITE_INTEGER ||
        value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
      Log::Error("Ignoring stored setting \"{0}\" in {1}: its value is not a 32-bit integer", key,
                 file_.string());
      continue;
    }
    // Restore, unlike SetInt, does not trace the value as a write.
    values_.Restore(key, static_cast<std::int32_t>(value));
  }
  sqlite3_finalize(all);
  if (r != SQLITE_DONE) return fail("reading the table");

  // Catches a read-only folder, where the file opens for writing but no journal can be created
  // beside it.
  if (readOnlyReason.empty()) readOnlyReason = ProbeWrite(db_);
  if (!readOnlyReason.empty()) {
    error = readOnlyReason;
    return OpenResult::ReadOnly;
  }
  return OpenResult::Writable;
}

// Statements go first, because sqlite3_close refuses while any are open. Finalizing null does
// nothing, so the destructor can call this again after Open did.
void SqliteStoredSettings::CloseDb() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(remove_);
  upsert_ = remove_ = nullptr;
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
}

void SqliteStoredSettings::SetInt(std::string_view key, std::int32_t value) {
  values_.SetInt(key, value);
  if (db_ == nullptr) return;
  // SQLITE_STATIC makes SQLite use the caller's bytes without a copy. That holds because the
  // binding is cleared before this method returns.
  sqlite3_bind_text64(upsert_, 1, BindableText(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  sqlite3_bind_int64(upsert_, 2, value);
  const int rc = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  if (rc != SQLITE_DONE) {
    Log::Error("Couldn't store setting \"{0}\" in {1} ({2})", key, file_.string(),
               sqlite3_errmsg(db_));
  }
}

std::int32_t SqliteStoredSettings::GetInt(std::string_view key) const {
  return values_.GetInt(key);
}

bool SqliteStoredSettings::HasKey(std::string_view key) const {
  return values_.HasKey(key);
}

void SqliteStoredSettings::DeleteKey(std::string_view key) {
  values_.DeleteKey(key);
  if (db_ == nullptr) return;
  sqlite3_bind_text64(remove_, 1, BindableText(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  // Deleting a key that has no row also ends in SQLITE_DONE, so it logs nothing.
  const int rc = sqlite3_step(remove_);
  sqlite3_reset(remove_);
  sqlite3_clear_bindings(remove_);
  if (rc != SQLITE_DONE) {
    Log::Error("Couldn't delete setting \"{0}\" from {1} ({2})", key, file_.string(),
               sqlite3_errmsg(db_));
  }
}

}  // namespace sq
