/*
 * Runs the file reading and the folder checks against real files, a pipe and a symbolic link, in a
 * folder made anew for each test.
 */
#include <gtest/gtest.h>

#include "cmake/test_folder.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "engine/fileio/read_file.h"

namespace {

namespace fs = std::filesystem;

// SetUp deletes the folder before creating it, so files left by a run that stopped early cannot
// change a result. Write returns the full path, so a call can be passed straight to ReadFile.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestFolder("squish-fileio");
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "model");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Write(const fs::path& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  fs::path dir_;
};

TEST_F(Files, ReadsARegularFileWithinTheLimitWhole) {
  // The explicit length keeps the zero byte and what follows; from the literal alone the string
  // would end at abc. Seven bytes against a limit of 7 also test the exact boundary.
  const std::string text("abc\0def", 7);
  const sq::FileRead r = sq::ReadFile(Write("a.bin", text), 7);
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.text, text);
}

TEST_F(Files, RefusesWhatIsNotABoundedRegularFile) {
  Write("big.txt", "12345678");
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  // A device, a pipe with no writer (must not block), a folder, a file above the limit, none.
  const std::pair<fs::path, const char*> cases[] = {
      {"/dev/zero", "is not a regular file"},    {dir_ / "pipe", "is not a regular file"},
      {dir_ / "model", "is not a regular file"}, {dir_ / "big.txt", "is larger than 7 bytes"},
      {dir_ / "missing.txt", "cannot be read"},
  };
  for (const auto& [path, expected] : cases) {
    const sq::FileRead r = sq::ReadFile(path, 7);
    EXPECT_FALSE(r.Ok()) << path;
    EXPECT_TRUE(r.text.empty()) << path;
    EXPECT_EQ(r.error, path.string() + ": " + expected) << r.error;
  }
}

TEST_F(Files, NamesInsideTheFolderResolveAndNamesThatLeaveItDoNot) {
  Write("secret.txt", "x");
  Write("model/buffer.bin", "x");
  // The link lies in model but leads out of it, so only resolving links can refuse it.
  fs::create_symlink(dir_ / "secret.txt", dir_ / "model" / "link.bin");
  const fs::path model = dir_ / "model";
  EXPECT_EQ(sq::FileInsideFolder(model, "buffer.bin"), model / "buffer.bin");
  // The folder sub does not exist, and the accepted path keeps its spelling rather than the
  // resolved form.
  EXPECT_EQ(sq::FileInsideFolder(model, "./sub/../buffer.bin"), model / "./sub/../buffer.bin");
  const std::string outside[] = {
      "../secret.txt",       "link.bin", "/etc/passwd", "", ".", std::string("buffer.bin\0x", 12),
      "sub/../../secret.txt"};
  for (const std::string& name : outside)
    EXPECT_TRUE(sq::FileInsideFolder(model, name).empty()) << name;
}

}  // namespace
