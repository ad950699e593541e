/*
 * Exercises the settings stores against real files in a temporary folder. One set of contract
 * tests runs on both the memory and the SQLite store. The SQLite tests then write a store, close
 * it, spoil the file and reopen it, checking the values, the log lines and where the old file
 * went. Cases that depend on file permissions run in a child process without root rights. The last
 * tests set environment variables to check the choice of data folder.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "engine/log/log.h"
#include "engine/storage/sqlite_stored_settings.h"
#include "engine/storage/stored_settings.h"

namespace fs = std::filesystem;

namespace sq {
namespace {

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  // The process id and test name together keep test processes running at the same time out of each
  // other's folders.
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Names of parameterized tests contain slashes, as in "OddKeysAreDistinctAndExact/Memory",
    // which would otherwise become nested folders.
    for (char& c : name) c = c == '/' ? '_' : c;
    path_ = fs::path(::testing::TempDir()) /
            ("squish-storage-" + std::to_string(getpid()) + "-" + name);
    // Clears what an earlier process with the same id may have left.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Binary mode keeps the bytes exact for comparisons. A file that cannot be opened reads as "".
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the next step opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// ---- The contract, for both implementations ------------------------------------------------

struct Backend {
  const char* name;
  // Gets the test's own empty folder; the memory store ignores it.
  std::function<std::unique_ptr<StoredSettings>(const fs::path& dir)> make;
};

class StoredSettingsContract : public ::testing::TestWithParam<Backend> {
 protected:
  // Declared before s_, which is built from its path. Members are destroyed in reverse, so the
  // store closes before its folder is removed.
  TempDir dir_;
  std::unique_ptr<StoredSettings> s_ = GetParam().make(dir_.Path());
};

TEST_P(StoredSettingsContract, MissingKeyReadsZeroUntilSetAndAfterDelete) {
  EXPECT_FALSE(s_->HasKey("PrivacyPolicy"));
  EXPECT_EQ(s_->GetInt("PrivacyPolicy"), 0);
  s_->DeleteKey("PrivacyPolicy");  // deleting what is not there is fine
  s_->SetInt("PrivacyPolicy", 1);
  EXPECT_TRUE(s_->HasKey("PrivacyPolicy"));
  EXPECT_EQ(s_->GetInt("PrivacyPolicy"), 1);
  s_->SetInt("PrivacyPolicy", 0);  // a stored 0 is still a key
  EXPECT_TRUE(s_->HasKey("PrivacyPolicy"));
  s_->DeleteKey("PrivacyPolicy");
  EXPECT_FALSE(s_->HasKey("PrivacyPolicy"));
  EXPECT_EQ(s_->GetInt("PrivacyPolicy"), 0);
}

TEST_P(StoredSettingsContract, KeepsTheWholeThirtyTwoBitRange) {
  // Both ends of the range are included, where a narrower type or a lost sign would show.
  for (std::int32_t v : {INT32_MIN, -1, 7, INT32_MAX}) {
    s_->SetInt("GDPR", v);
    EXPECT_EQ(s_->GetInt("GDPR"), v);
  }
}

// Keys that break naive SQL or string handling; each must be its own distinct key.
const std::string kOddKeys[] = {
    "Bear unlocked",
    "Bear unlocked ",  // trailing space is significant
    "bear unlocked",   // so is case
    "",
    "it's",
    "say \"hi\"",
    "x'); DROP TABLE settings; --",
    "100% _wild_ \\ card",
    "Мишка unlocked",
    "🧸 unlocked",
    std::string("nul\0inside", 10),
    std::string(5000, 'k'),
};

TEST_P(StoredSettingsContract, OddKeysAreDistinctAndExact) {
  int value = 1;
  // Each key gets its position in the list, starting at 1. If two keys were treated as one, the
  // later value would replace the earlier and the second loop would notice.
  for (const std::string& key : kOddKeys) s_->SetInt(key, value++);
  value = 1;
  for (const std::string& key : kOddKeys) {
    EXPECT_TRUE(s_->HasKey(key)) << key;
    EXPECT_EQ(s_->GetInt(key), value++) << key;
  }
  EXPECT_FALSE(s_->HasKey("nul"));  // the embedded NUL does not cut the key short
  s_->DeleteKey("x'); DROP TABLE settings; --");
  EXPECT_FALSE(s_->HasKey("x'); DROP TABLE settings; --"));
  // "it's" is fifth in the list. Reading 5 here shows that deleting the SQL-like key left the
  // others alone.
  EXPECT_EQ(s_->GetInt("it's"), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, StoredSettingsContract,
    ::testing::Values(
        Backend{"Memory", [](const fs::path&) { return std::make_unique<MemoryStoredSettings>(); }},
        Backend{"Sqlite",
                [](const fs::path& dir) { return SqliteStoredSettings::Open(dir / "s.sqlite3"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The SQLite file -----------------------------------------------------------------------

class SqliteStore : public ::testing::Test {
 protected:
  // The "data" folder does not exist at first, so opening has to create it.
  fs::path File() const { return dir_.Path() / "data" / "settings.sqlite3"; }
  std::unique_ptr<SqliteStoredSettings> Open() { return SqliteStoredSettings::Open(File()); }

  TempDir dir_;
  ScopedLogCapture log_;
};

TEST_F(SqliteStore, ValuesAndDeletionsSurviveAReopen) {
  {
    auto s = Open();
    ASSERT_TRUE(s->IsPersistent());
    // The length serves as the value: the key of 5000 letters stores 5000.
    for (const std::string& key : kOddKeys) s->SetInt(key, static_cast<int>(key.size()));
    s->SetInt("gone", 3);
    s->DeleteKey("gone");
  }
  auto s = Open();
  for (const std::string& key : kOddKeys) EXPECT_EQ(s->GetInt(key), static_cast<int>(key.size()));
  EXPECT_FALSE(s->HasKey("gone"));
  // Neither the first open, the writes nor the reopen may log anything.
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(SqliteStore, EachWriteIsCommittedAtOnce) {
  auto writer = Open();
  writer->SetInt("Bear unlocked", 1);
  // A second connection sees the value while the writer is still open, as after a crash.
  auto reader = Open();
  // The reader loaded the table when it was opened, after the write, so the value can only have
  // come from the file.
  EXPECT_EQ(reader->GetInt("Bear unlocked"), 1);
  writer->DeleteKey("Bear unlocked");
  // Needs another open: `reader` keeps the values it loaded and would still have the key.
  EXPECT_FALSE(Open()->HasKey("Bear unlocked"));
}

struct BadFileCase {
  const char* name;
  // Called on a valid store file that has been closed; it damages or replaces that file.
  std::function<void(const fs::path& file)> spoil;
};

// Adds the case parameter to the SQLite fixture, so File, Open and the log capture work as in the
// plain tests.
class SqliteBadFile : public SqliteStore, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(SqliteBadFile, IsMovedAsideKeptAndReplacedByAFreshStore) {
  { Open()->SetInt("GDPR", 1); }
  GetParam().spoil(File());
  // One case puts a directory here, which has no bytes to compare.
  const bool wasRegularFile = fs::is_regular_file(File());
  const std::string bytes = wasRegularFile ? ReadFile(File()) : "";

  auto s = Open();
  ASSERT_TRUE(s->IsPersistent());
  ASSERT_TRUE(s->MovedAsideTo().has_value());
  EXPECT_FALSE(s->HasKey("GDPR"));
  // The unusable file is kept byte for byte under its new name.
  ASSERT_TRUE(fs::exists(*s->MovedAsideTo()));
  if (wasRegularFile) {
    EXPECT_EQ(ReadFile(*s->MovedAsideTo()), bytes);
  }
  const auto lines = log_.Lines();
  // The capture also covers the first open, so this one line is the whole log: the good open was
  // silent and the bad one reported once.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Error);
  EXPECT_NE(lines[0].message.find(s->MovedAsideTo()->string()), std::string::npos);

  // The fresh store works and persists.
  s->SetInt("GDPR", 2);
  // Closes the store, so that the value below is read back from the file.
  s.reset();
  EXPECT_EQ(Open()->GetInt("GDPR"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqliteBadFile,
    ::testing::Values(BadFileCase{"NotADatabase",
                                  [](const fs::path& f) {
                                    // Long enough to hold a full header, but without SQLite's
                                    // signature.
                                    WriteFile(f, std::string(4096, '\x5a'));
                                  }},
                      BadFileCase{"TruncatedHeader",
                                  [](const fs::path& f) {
                                    fs::resize_file(f,
                                                    40);  // cuts into the 100-byte database header
                                  }},
                      BadFileCase{"DamagedPages",
                                  [](const fs::path& f) {
                                    std::string b = ReadFile(f);
                                    // Starts after the 100-byte header, so the file still looks
                                    // like a database and the damage shows only when its pages are
                                    // read.
                                    for (std::size_t i = 100; i < b.size(); ++i) b[i] = '\x7f';
                                    WriteFile(f, b);
                                  }},
                      BadFileCase{"TableOfAnotherShape",
                                  [](const fs::path& f) {
                                    fs::remove(f);
                                    sqlite3* db = nullptr;
                                    sqlite3_open(f.c_str(), &db);
                                    // CREATE TABLE IF NOT EXISTS accepts this table because of its
                                    // name. Preparing the upsert then fails for want of the key
                                    // and value columns.
                                    sqlite3_exec(db, "CREATE TABLE settings (name TEXT)", nullptr,
                                                 nullptr, nullptr);
                                    sqlite3_close(db);
                                  }},
                      BadFileCase{"DirectoryInItsPlace",
                                  [](const fs::path& f) {
                                    fs::remove(f);
                                    // SQLite cannot open a directory as a database. The entry
                                    // inside shows that a folder with contents is moved too.
                                    fs::create_directories(f / "inside");
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStore, ASecondBadFileDoesNotOverwriteTheFirstOneMovedAside) {
  // No store has been opened yet, so the test has to make the folder before it can write the bad
  // file.
  fs::create_directories(File().parent_path());
  WriteFile(File(), "first bad file, long enough to be no database at all..........");
  const auto first = Open()->MovedAsideTo();
  WriteFile(File(), "second bad file, long enough to be no database at all.........");
  const auto second = Open()->MovedAsideTo();
  ASSERT_TRUE(first && second);
  // Both opens can fall within one second and share a time stamp, and the names must differ even
  // then.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(ReadFile(*first).substr(0, 5), "first");
  EXPECT_EQ(ReadFile(*second).substr(0, 6), "second");
}

TEST_F(SqliteStore, FilesLeftBesideTheBadFileMoveWithIt) {
  // A journal left beside a file that cannot even be opened belongs to that file: it must not be
  // rolled into the fresh store, and it is kept with the file.
  fs::create_directories(File());
  // Named after the database path, which is where SQLite would look for a journal of the fresh
  // store.
  WriteFile(fs::path(File().native() + "-journal"), "journal of the old file");
  auto s = Open();
  ASSERT_TRUE(s->MovedAsideTo());
  EXPECT_EQ(ReadFile(fs::path(s->MovedAsideTo()->native() + "-journal")),
            "journal of the old file");
  s->SetInt("a", 1);
  EXPECT_EQ(Open()->GetInt("a"), 1);
}

TEST_F(SqliteStore, OutOfRangeRowsAreIgnoredWithAnError) {
  { Open()->SetInt("kept", 5); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  // Goes around SetInt, which could not write such rows. 4294967296 is 2 to the power 32, and
  // 'abc' stays text because it cannot be converted to an integer.
  sqlite3_exec(db, "INSERT INTO settings VALUES ('big', 4294967296), ('text', 'abc')", nullptr,
               nullptr, nullptr);
  sqlite3_close(db);
  auto s = Open();
  EXPECT_EQ(s->GetInt("kept"), 5);
  EXPECT_FALSE(s->HasKey("big"));
  EXPECT_FALSE(s->HasKey("text"));
  // One line for each ignored row.
  EXPECT_EQ(log_.Lines().size(), 2u);
  // Bad values in a sound table do not make the file unusable, so it stays in place.
  EXPECT_FALSE(s->MovedAsideTo());
}

TEST_F(SqliteStore, FallsBackToMemoryWhenNoFolderCanBeMade) {
  // A plain file holds the name of the folder, so create_directories fails.
  WriteFile(dir_.Path() / "data", "a plain file where the folder should be");
  auto s = Open();
  EXPECT_FALSE(s->IsPersistent());
  ASSERT_EQ(log_.Lines().size(), 1u);
  EXPECT_EQ(log_.Lines()[0].level, LogLevel::Error);
  s->SetInt("GDPR", 1);
  EXPECT_EQ(s->GetInt("GDPR"), 1);
  EXPECT_EQ(ReadFile(dir_.Path() / "data"), "a plain file where the folder should be");
}

// ---- File states at open ------------------------------------------------------------------

// Runs `body` in a child process, as an unprivileged user when this one is root (root writes
// read-only files and folders regardless). Returns what `body` reported as wrong, "" when nothing.
std::string RunUnprivileged(const fs::path& dir, const std::function<std::string()>& body) {
  constexpr uid_t kNobody = 65534;
  // The child needs to own the files to change their modes, so ownership is handed over while this
  // process is still root.
  if (geteuid() == 0) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      // Changes the owner of a symbolic link itself, not of what it points to.
      if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) return "chown failed";
    }
    // The iterator visits what is inside `dir` but not `dir` itself.
    if (chown(dir.c_str(), kNobody, kNobody) != 0) return "chown failed";
  }
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  // The child starts with a copy of this process's memory, so `body` can use the fixture and the
  // parameter. Only what goes through the pipe gets back.
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string wrong;
    // The group is dropped first; once the user is no longer root, the process may not change it.
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      wrong = "could not drop privileges";
    } else {
      wrong = body();
    }
    const ssize_t written = write(fds[1], wrong.data(), wrong.size());
    // _exit skips destructors and exit handlers, so the child does not remove the parent's
    // temporary folder or finish the test run. A short write gives exit code 1.
    _exit(written == static_cast<ssize_t>(wrong.size()) ? 0 : 1);
  }
  // While the parent held this end open, its read loop would never see the end of the data.
  close(fds[1]);
  std::string wrong;
  char buffer[512];
  // Reads to the end before waiting. A child with more text than the pipe holds would otherwise
  // block in write while the parent blocks in waitpid.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) wrong.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Makes a crash count as a failure even if the child sent nothing.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) wrong += " (child failed)";
  return wrong;
}

// Flips bits in the header of the table's page, where the cell count and cell offsets live.
void FlipTablePageBits(const fs::path& file) {
  std::string b = ReadFile(file);
  // The header stores the page size in bytes 16 and 17, high byte first: 0x10 0x00 gives 4096. The
  // casts stop bytes above 0x7f from turning negative.
  const std::size_t pageSize =
      (static_cast<unsigned char>(b[16]) << 8) | static_cast<unsigned char>(b[17]);
  // The second page starts at offset pageSize, so with 4096 the first byte changed is 4099. at()
  // throws if the file has no such byte.
  for (std::size_t at : {3u, 4u, 9u, 11u}) b.at(pageSize + at) ^= 0x5a;
  WriteFile(file, b);
}

// What an open may lead to: full use, values that can be read but not changed on disk, or an empty
// new store with the old file kept.
enum class After { ReadsAndKeeps, ReadsButKeepsNothing, MovedAsideAndFresh };

struct FileStateCase {
  const char* name;
  std::function<void(const fs::path& file)> spoil;
  After after;
  std::optional<LogLevel> logged;  // the one line written at open, if any
  // GoogleTest finds this through the argument's type and prints the case name instead of raw
  // bytes.
  friend void PrintTo(const FileStateCase& c, std::ostream* os) { *os << c.name; }
};

class SqliteFileState : public SqliteStore, public ::testing::WithParamInterface<FileStateCase> {};

TEST_P(SqliteFileState, OpensAsTheFileAllows) {
  {
    auto s = Open();
    // With GDPR this makes 41 rows, so the check of "toy 39" shows that loading got past the first
    // few.
    for (int i = 0; i < 40; ++i) s->SetInt("toy " + std::to_string(i), i);
    s->SetInt("GDPR", 1);
  }
  const std::string wrong = RunUnprivileged(dir_.Path(), [&]() -> std::string {
    GetParam().spoil(File());
    // Taken after the spoiling, so it is the state that the open must keep, in place or under the
    // new name.
    const std::string bytes = ReadFile(File());
    std::string problems;
    // Collects problems as text, because a GoogleTest failure recorded in the child would not
    // reach the parent.
    auto expect = [&](bool ok, const char* what) {
      if (!ok) problems += std::string(what) + "; ";
    };
    {
      // This scope closes the store before the file is opened again below.
      auto s = Open();
      const auto lines = log_.Lines();
      expect(lines.size() == (GetParam().logged ? 1u : 0u), "number of log lines");
      if (GetParam().logged && !lines.empty()) expect(lines[0].level == *GetParam().logged, "level");
      const bool reads = GetParam().after != After::MovedAsideAndFresh;
      expect(s->GetInt("GDPR") == (reads ? 1 : 0), "value read");
      expect(s->GetInt("toy 39") == (reads ? 39 : 0), "last value read");
      expect(s->MovedAsideTo().has_value() == !reads, "moved aside");
      expect(s->IsPersistent() == (GetParam().after != After::ReadsButKeepsNothing), "persistent");
      if (!reads) expect(ReadFile(*s->MovedAsideTo()) == bytes, "moved file kept byte for byte");
      // Creating the table if absent and probing a write both happen during the open, and neither
      // may leave a trace in the file.
      if (reads) expect(ReadFile(File()) == bytes, "file left as it was by the open");
      s->SetInt("GDPR", 2);
      expect(s->GetInt("GDPR") == 2, "change holds for the run");
      // In memory-only mode the one warning at open is enough, so a change that is not kept stays
      // silent.
      expect(log_.Lines().size() == lines.size(), "a write adds no log line");
    }
    // Shows what reached the disk: 2 if the change was kept, or the earlier 1 if it lived only in
    // memory.
    const int reopened = Open()->GetInt("GDPR");
    expect(reopened == (GetParam().after == After::ReadsButKeepsNothing ? 1 : 2),
           "value after reopening");
    return problems;
  });
  EXPECT_EQ(wrong, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqliteFileState,
    ::testing::Values(
        FileStateCase{"GoodFile", [](const fs::path&) {}, After::ReadsAndKeeps, std::nullopt},
        FileStateCase{"ReadOnlyFile", [](const fs::path& f) { chmod(f.c_str(), 0444); },
                      After::ReadsButKeepsNothing, LogLevel::Warning},
        FileStateCase{"ReadOnlyFolder",
                      [](const fs::path& f) { chmod(f.parent_path().c_str(), 0555); },
                      After::ReadsButKeepsNothing, LogLevel::Warning},
        FileStateCase{"ReadOnlyFileAndFolder",
                      [](const fs::path& f) {
                        chmod(f.c_str(), 0444);
                        // Mode 0555 still lets the file be reached, but nothing can be created
                        // beside it, a journal included.
                        chmod(f.parent_path().c_str(), 0555);
                      },
                      After::ReadsButKeepsNothing, LogLevel::Warning},
        FileStateCase{"CorruptHeader",
                      [](const fs::path& f) {
                        std::string b = ReadFile(f);
                        // Overwrites the 16-byte signature at the start with text of the same
                        // length, so the rest of the file keeps its place.
                        b.replace(0, 16, "not a database!!");
                        WriteFile(f, b);
                      },
                      After::MovedAsideAndFresh, LogLevel::Error},
        FileStateCase{"BitFlippedPages", FlipTablePageBits, After::MovedAsideAndFresh,
                      LogLevel::Error}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The data folder -----------------------------------------------------------------------

class ScopedEnv {
 public:
  // Saves the old value as a copy, since setenv may invalidate the pointer from getenv. A null
  // `value` removes the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // A variable that was unset before is removed again, not left empty.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the tests pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

struct DataDirCase {
  // Null means the variable is unset, which is a separate case from the empty string.
  const char* xdg;
  const char* home;
  const char* expected;
};

class DataDir : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(DataDir, FollowsXdgThenHome) {
  // Both variables are set before the call, so the result does not depend on the environment of
  // the test run.
  ScopedEnv xdg("XDG_DATA_HOME", GetParam().xdg);
  ScopedEnv home("HOME", GetParam().home);
  EXPECT_EQ(DefaultDataDir(), fs::path(GetParam().expected));
  EXPECT_EQ(StoredSettingsFile(DefaultDataDir()),
            fs::path(GetParam().expected) / "settings.sqlite3");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataDir,
    ::testing::Values(DataDirCase{"/xdg/data", "/home/p", "/xdg/data/Squish"},
                      DataDirCase{nullptr, "/home/p", "/home/p/.local/share/Squish"},
                      DataDirCase{"", "/home/p", "/home/p/.local/share/Squish"},
                      // A relative XDG_DATA_HOME is invalid and ignored.
                      DataDirCase{"relative/dir", "/home/p", "/home/p/.local/share/Squish"}));

}  // namespace
}  // namespace sq
