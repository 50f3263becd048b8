/*
 * Checks how a configuration record is loaded from and saved to one file on disk, using real files
 * in a temporary directory. Load either fills the record from the file or, when the file is
 * missing or cannot be decoded, writes the record's current text there. Undecodable bytes go to a
 * ".bak" file beside it first, unless the file was empty. Permission errors are the other branch:
 * they come back as a failed Status, with nothing replaced.
 */
#include "hostlib/configuration/disk_persistor.hpp"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/file_facts.hpp"
#include "support/temp_dir.hpp"

namespace vantle::configuration {
namespace {

namespace fs = std::filesystem;
using corvel::testing::ModeOf;
using corvel::testing::ReadFile;
using corvel::testing::TempDir;
using corvel::testing::WriteFile;

// A record whose file is its text, which decodes unless it starts with '!'.
class TextRecord final : public DataInterface {
 public:
  explicit TextRecord(std::string initial) : text(std::move(initial)) {}
  Result<std::string> Marshal() override { return text; }
  Status Unmarshal(std::string_view bytes) override {
    // The empty check must come first, because front() on an empty view is undefined. An empty
    // file therefore counts as undecodable too.
    if (bytes.empty() || bytes.front() == '!') return Fail("undecodable", ErrorKind::Decode);
    // Reached only after a successful decode, so a failed one leaves the old text in place for
    // Load to write out.
    text = std::string(bytes);
    return {};
  }
  std::string text;
};

class DiskPersistorTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Members initialize in declaration order, so dir must precede file, and file must precede
  // persistor. Neither "a" nor "b" exists yet; a test that plants a file has to create them.
  fs::path file = dir / "a" / "b" / "config.json";
  DiskPersistor persistor{file.string()};
};

TEST_F(DiskPersistorTest, ExistsOnlyOnceTheFileIsThere) {
  EXPECT_FALSE(persistor.Exists());
  fs::create_directories(file.parent_path());
  WriteFile(file, "x");
  EXPECT_TRUE(persistor.Exists());
}

TEST_F(DiskPersistorTest, LoadOfAMissingFileCreatesItsDirectoriesAndWritesTheRecord) {
  TextRecord record("defaults");
  ASSERT_TRUE(persistor.Load(record));
  EXPECT_EQ(ReadFile(file), "defaults");
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(ModeOf(dir / "a"), 0700u);
  EXPECT_EQ(ModeOf(dir / "a" / "b"), 0700u);
  EXPECT_FALSE(fs::exists(file.string() + ".bak"));
}

TEST_F(DiskPersistorTest, LoadOfAReadableFileWritesNothing) {
  fs::create_directories(file.parent_path());
  WriteFile(file, "stored");
  // 0644 differs from the 0600 a newly created file gets, so the mode check below can reveal a
  // rewrite that the timestamp misses.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  const auto before = fs::last_write_time(file);

  TextRecord record("defaults");
  ASSERT_TRUE(persistor.Load(record));
  EXPECT_EQ(record.text, "stored");
  EXPECT_EQ(fs::last_write_time(file), before);
  EXPECT_EQ(ModeOf(file), 0644u);
}

TEST_F(DiskPersistorTest, AnUndecodableFileIsKeptAsABackupBeforeItIsReplaced) {
  fs::create_directories(file.parent_path());
  WriteFile(file, "!broken");

  TextRecord record("defaults");
  ASSERT_TRUE(persistor.Load(record));
  EXPECT_EQ(ReadFile(file), "defaults");
  EXPECT_EQ(ReadFile(file.string() + ".bak"), "!broken");
  EXPECT_EQ(ModeOf(file.string() + ".bak"), 0600u);  // it may hold tokens

  // A later broken file replaces the older backup.
  WriteFile(file, "!broken again");
  TextRecord second("defaults");
  // A new persistor does this load, so the result cannot depend on state kept from the first one.
  ASSERT_TRUE(DiskPersistor(file.string()).Load(second));
  EXPECT_EQ(ReadFile(file.string() + ".bak"), "!broken again");
}

TEST_F(DiskPersistorTest, AnEmptyFileIsReplacedWithoutDiscardingAnOlderBackup) {
  fs::create_directories(file.parent_path());
  WriteFile(file.string() + ".bak", "an older backup");
  WriteFile(file, "");

  TextRecord record("defaults");
  ASSERT_TRUE(persistor.Load(record));
  EXPECT_EQ(ReadFile(file), "defaults");
  EXPECT_EQ(ReadFile(file.string() + ".bak"), "an older backup");
}

TEST_F(DiskPersistorTest, AWriteFailureDuringLoadIsReported) {
  // A directory stands where the file should be: it cannot be read as a file nor replaced.
  fs::create_directories(file);
  TextRecord record("defaults");
  const Status loaded = persistor.Load(record);
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().message.find(file.string()), std::string::npos);
}

TEST_F(DiskPersistorTest, AnUnreadableFileIsAPermissionErrorAndStaysUntouched) {
  // Root bypasses mode bits, so the open would succeed and no error would appear.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  fs::create_directories(file.parent_path());
  WriteFile(file, "secret");
  ASSERT_EQ(::chmod(file.c_str(), 0000), 0);

  TextRecord record("defaults");
  const Status loaded = persistor.Load(record);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().kind, ErrorKind::PermissionDenied);
  EXPECT_EQ(loaded.error().message, "open " + file.string() + ": permission denied");
  EXPECT_EQ(record.text, "defaults");
  // Read permission has to return before the test itself can look at the content.
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  EXPECT_EQ(ReadFile(file), "secret");
}

TEST_F(DiskPersistorTest, AnUnsearchableDirectoryIsAPermissionError) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  fs::create_directories(dir / "a");
  ASSERT_EQ(::chmod((dir / "a").c_str(), 0000), 0);

  TextRecord record("defaults");
  const Status loaded = persistor.Load(record);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().kind, ErrorKind::PermissionDenied);
}

TEST_F(DiskPersistorTest, SaveWritesTheWholeRecord) {
  fs::create_directories(file.parent_path());
  // The old text is longer on purpose: writing "new" over it without truncation would leave "new
  // and longer".
  WriteFile(file, "old and longer");
  TextRecord record("new");
  ASSERT_TRUE(persistor.Save(record));
  EXPECT_EQ(ReadFile(file), "new");
}

}  // namespace
}  // namespace vantle::configuration
