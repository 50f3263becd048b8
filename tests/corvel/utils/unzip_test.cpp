#include "corvel/utils/unzip.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corvel/english_texts.hpp"
#include "archive_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace corvel::utils {
namespace {

using corvel::testing::UseEnglishTexts;

namespace fs = std::filesystem;
using corvel::testing::ReadFile;
using corvel::testing::TempDir;
using corvel::testing::WriteFile;
using namespace fixtures;

// Runs the test inside a directory, as the command does for "." targets.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const fs::path& path) : old_(fs::current_path()) { fs::current_path(path); }
  ~ScopedWorkingDirectory() { fs::current_path(old_); }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  fs::path old_;
};

class UnzipTest : public ::testing::Test {
 protected:
  void SetUp() override { UseEnglishTexts(); }

  TempDir dir_;
  ScopedUmask umask_{022};
};

TEST_F(UnzipTest, ReplacesTheEarlierResultInTheCurrentDirectory) {
  ScopedWorkingDirectory cwd(dir_.path());
  fs::create_directories("MyApi/sub");
  WriteFile("MyApi/old.txt", "old");
  WriteFile("MyApi/sub/older.txt", "older");
  WriteFile("keep.txt", "mine");
  ASSERT_TRUE(WriteZip("MyApi.zip", {Directory("MyApi/"), File("MyApi/new.txt", "new"), File("README.md", "# MyApi")}));

  ASSERT_TRUE(Unzip("MyApi.zip", ".").has_value());

  EXPECT_FALSE(fs::exists("MyApi/old.txt"));
  EXPECT_FALSE(fs::exists("MyApi/sub"));
  EXPECT_EQ(ReadFile("MyApi/new.txt"), "new");
  EXPECT_EQ(ReadFile("README.md"), "# MyApi");
  EXPECT_EQ(ReadFile("keep.txt"), "mine");
  EXPECT_TRUE(fs::exists("MyApi.zip"));  // deleting the archive is the caller's business
}

TEST_F(UnzipTest, UnpacksIntoTheOutputDirectoryAndTouchesNothingOutsideIt) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out / "MyApi");
  WriteFile(out / "MyApi" / "stale.txt", "stale");
  WriteFile(out / "other.txt", "other");
  fs::create_directories(dir_ / "MyApi");
  WriteFile(dir_ / "MyApi" / "sibling.txt", "sibling");
  ASSERT_TRUE(WriteZip(out / "MyApi.zip", {File("MyApi/api.go", "package api")}));
  const auto outside = Snapshot(dir_.path(), out);

  ASSERT_TRUE(Unzip((out / "MyApi.zip").string(), out.string()).has_value());

  EXPECT_FALSE(fs::exists(out / "MyApi" / "stale.txt"));
  EXPECT_EQ(ReadFile(out / "MyApi" / "api.go"), "package api");
  EXPECT_EQ(ReadFile(out / "other.txt"), "other");
  EXPECT_EQ(Snapshot(dir_.path(), out), outside);
}

// Only destPath/NAME of an archive NAME.zip is removed, and only when it lies
// strictly inside destPath.
TEST_F(UnzipTest, RemovesOnlyTheEarlierResultOfTheSameSDK) {
  struct Case {
    std::string archive;              // relative to the test directory
    std::string dest;                 // relative to the test directory
    std::vector<std::string> removed;  // paths that must be gone
    std::vector<std::string> kept;     // paths that must stay
  };
  const std::vector<Case> cases = {
      // Not the path formed by dropping the first ".zip" (builds.d/out/MyApi.zip).
      {"builds.zip.d/out/MyApi.zip", "builds.zip.d/out", {"builds.zip.d/out/MyApi"}, {"builds.d/out/MyApi.zip/x"}},
      // An archive elsewhere still names the SDK inside the target.
      {"downloads/MyApi.zip", "out", {"out/MyApi"}, {"downloads/MyApi/x"}},
      // A name that is no name inside the target removes nothing.
      {"out/.zip", "out", {}, {"out/x"}},
      {"out/...zip", "out", {}, {"x", "out/x"}},
      {"out/..zip", "out", {}, {"out/x"}},
      // Without the ".zip" there is no earlier result: the archive itself stays.
      {"out/MyApi", "out", {}, {"out/x"}},
      {"out/MyApi.tar", "out", {}, {"out/MyApi/x", "out/x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    TempDir root;
    for (const std::string& path : c.removed) PutFile(root / path / "x", "earlier");
    for (const std::string& path : c.kept) PutFile(root / path, "kept");
    fs::create_directories((root / c.archive).parent_path());
    ASSERT_TRUE(WriteZip(root / c.archive, {File("fresh.txt", "fresh")}));

    ASSERT_TRUE(Unzip((root / c.archive).string(), (root / c.dest).string()).has_value());

    for (const std::string& path : c.removed) EXPECT_FALSE(fs::exists(root / path)) << path;
    for (const std::string& path : c.kept) EXPECT_EQ(ReadFile(root / path), "kept") << path;
    EXPECT_TRUE(fs::exists(root / c.archive));
    EXPECT_EQ(ReadFile(root / c.dest / "fresh.txt"), "fresh");
  }
}

TEST_F(UnzipTest, AnEarlierResultThatIsALinkLosesOnlyTheLink) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  fs::create_directories(dir_ / "elsewhere");
  WriteFile(dir_ / "elsewhere" / "precious.txt", "precious");
  fs::create_directory_symlink(dir_ / "elsewhere", out / "MyApi");
  ASSERT_TRUE(WriteZip(out / "MyApi.zip", {File("MyApi/api.go", "package api")}));

  ASSERT_TRUE(Unzip((out / "MyApi.zip").string(), out.string()).has_value());

  EXPECT_FALSE(fs::is_symlink(out / "MyApi"));
  EXPECT_EQ(ReadFile(out / "MyApi" / "api.go"), "package api");
  EXPECT_EQ(ReadFile(dir_ / "elsewhere" / "precious.txt"), "precious");
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere" / "api.go"));
}

TEST_F(UnzipTest, FileNamesOf150BytesOrMoreAreRefusedDirectoriesAreNot) {
  const std::string name149 = "src/" + std::string(145, 'a');
  const std::string name150 = "src/" + std::string(146, 'b');
  const std::string longDirectory = std::string(200, 'd') + "/" + std::string(100, 'e') + "/";
  ASSERT_EQ(name149.size(), 149u);
  ASSERT_EQ(name150.size(), 150u);
  const fs::path archive = dir_ / "Long.zip";
  ASSERT_TRUE(WriteZip(archive, {File(name149, "fits"), Directory(longDirectory), File(name150, "too long"),
                                 File("after.txt", "never")}));

  const vantle::Status status = Unzip(archive.string(), dir_.str());

  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().message, name150 + " name is too long");
  EXPECT_EQ(ReadFile(dir_ / name149), "fits");
  EXPECT_TRUE(fs::is_directory(dir_ / longDirectory));
  EXPECT_FALSE(fs::exists(dir_ / name150));
  EXPECT_FALSE(fs::exists(dir_ / "after.txt"));  // the unpacking stops at the first failure
}

TEST_F(UnzipTest, CreatesMissingParentsWith0755) {
  const fs::path archive = dir_ / "Nested.zip";
  ASSERT_TRUE(WriteZip(archive, {File("a/b/c.txt", "c", 0600)}));

  ASSERT_TRUE(Unzip(archive.string(), (dir_ / "new" / "target").string()).has_value());

  EXPECT_EQ(ReadFile(dir_ / "new" / "target" / "a" / "b" / "c.txt"), "c");
  for (const char* directory : {"new", "new/target", "new/target/a", "new/target/a/b"}) {
    EXPECT_EQ(PermissionsOf(dir_ / directory), 0755u) << directory;
  }
  EXPECT_EQ(PermissionsOf(dir_ / "new" / "target" / "a" / "b" / "c.txt"), 0600u);
}

TEST_F(UnzipTest, NewFilesTakeTheRecordedPermissionBits) {
  struct Case {
    Entry entry;
    unsigned mode;
  };
  const std::vector<Case> cases = {
      {File("run.sh", "#!/bin/sh", 0755), 0755},
      {File("secret.txt", "s", 0600), 0600},
      {File("readonly.txt", "r", 0444), 0444},
      {File("setuid", "x", 04755), 0755},   // only the permission bits
      {File("dos.txt", "d", std::nullopt), 0644},  // made on MS-DOS: nothing recorded
      {File("bare.txt", "b", 0), 0644},      // made on Unix without bits
      {Directory("private/", 0700), 0755},   // directories are always 0755
      {Directory("dosdir/", std::nullopt), 0755},
  };
  std::vector<Entry> entries;
  for (const Case& c : cases) entries.push_back(c.entry);
  const fs::path archive = dir_ / "Modes.zip";
  ASSERT_TRUE(WriteZip(archive, entries));

  ASSERT_TRUE(Unzip(archive.string(), (dir_ / "out").string()).has_value());

  for (const Case& c : cases) EXPECT_EQ(PermissionsOf(dir_ / "out" / c.entry.name), c.mode) << c.entry.name;
}

TEST_F(UnzipTest, AnExistingFileIsOverwrittenAndKeepsItsPermissions) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  WriteFile(out / "config.txt", "a much longer earlier content");
  fs::permissions(out / "config.txt", fs::perms::owner_read | fs::perms::owner_write);
  const fs::path archive = dir_ / "Overwrite.zip";
  ASSERT_TRUE(WriteZip(archive, {File("config.txt", "new", 0755)}));

  ASSERT_TRUE(Unzip(archive.string(), out.string()).has_value());

  EXPECT_EQ(ReadFile(out / "config.txt"), "new");
  EXPECT_EQ(PermissionsOf(out / "config.txt"), 0600u);
}

TEST_F(UnzipTest, AnArchiveThatCannotBeOpenedWritesAndRemovesNothing) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out / "MyApi");
  WriteFile(out / "MyApi" / "earlier.txt", "earlier");
  WriteFile(out / "MyApi.zip", "this is not a zip archive\n");
  const auto before = Snapshot(dir_.path());

  const vantle::Status notZip = Unzip((out / "MyApi.zip").string(), out.string());
  ASSERT_FALSE(notZip.has_value());
  EXPECT_NE(notZip.error().message.find("MyApi.zip"), std::string::npos);

  const vantle::Status missing = Unzip((out / "Missing.zip").string(), (out / "new").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, vantle::ErrorKind::NotFound);

  EXPECT_EQ(Snapshot(dir_.path()), before);
}

TEST_F(UnzipTest, DirectoriesAreKnownByTrailingSlashOrByTheirMode) {
  const fs::path archive = dir_ / "Dirs.zip";
  Entry byMode = Directory("bymode");  // no trailing slash
  ASSERT_TRUE(WriteZip(archive, {Directory("./"), byMode, Directory("empty/"), File("./x/./y.txt", "y")}));

  ASSERT_TRUE(Unzip(archive.string(), (dir_ / "out").string()).has_value());

  EXPECT_TRUE(fs::is_directory(dir_ / "out" / "bymode"));
  EXPECT_TRUE(fs::is_directory(dir_ / "out" / "empty"));
  EXPECT_EQ(ReadFile(dir_ / "out" / "x" / "y.txt"), "y");
}

TEST_F(UnzipTest, ContentLargerThanTheCopyBufferArrivesWhole) {
  std::string big;
  big.reserve(3 * 1024 * 1024 + 17);
  unsigned state = 12345;
  for (std::size_t i = 0; i < 3 * 1024 * 1024 + 17; ++i) {
    state = state * 1103515245u + 12345u;
    big += static_cast<char>(i % 7 == 0 ? (state >> 16) & 0xff : 'a' + i % 26);
  }
  const fs::path archive = dir_ / "Big.zip";
  ASSERT_TRUE(WriteZip(archive, {File("big.bin", big), Stored(File("stored.bin", big))}));

  ASSERT_TRUE(Unzip(archive.string(), dir_.str()).has_value());

  EXPECT_TRUE(ReadBytes(dir_ / "big.bin") == big);
  EXPECT_TRUE(ReadBytes(dir_ / "stored.bin") == big);
}

// Sets the compression method of the one entry of an archive, in its local
// header and in the central directory.
void SetCompressionMethod(const fs::path& archive, std::uint16_t method) {
  std::string bytes = ReadBytes(archive);
  const std::string local("PK\x03\x04", 4);
  const std::string central("PK\x01\x02", 4);
  const std::size_t localAt = bytes.find(local);
  const std::size_t centralAt = bytes.find(central);
  ASSERT_NE(localAt, std::string::npos);
  ASSERT_NE(centralAt, std::string::npos);
  for (const std::size_t at : {localAt + 8, centralAt + 10}) {
    bytes[at] = static_cast<char>(method & 0xff);
    bytes[at + 1] = static_cast<char>(method >> 8);
  }
  WriteBytes(archive, bytes);
}

TEST_F(UnzipTest, AnUnsupportedCompressionMethodIsNamed) {
  const struct {
    std::uint16_t method;
    std::string text;
  } cases[] = {{9, "compression method 9 (Deflate64) is not supported"},
               {98, "compression method 98 (PPMd) is not supported"},
               {77, "compression method 77 (unknown) is not supported"}};
  for (const auto& c : cases) {
    const fs::path archive = dir_ / "Odd.zip";
    ASSERT_TRUE(WriteZip(archive, {Stored(File("odd.bin", "content"))}));
    SetCompressionMethod(archive, c.method);

    const vantle::Status status = Unzip(archive.string(), (dir_ / "out").string());

    ASSERT_FALSE(status.has_value()) << c.method;
    EXPECT_EQ(status.error().message, "Unable to unpack 'odd.bin': " + c.text);
    EXPECT_FALSE(fs::exists(dir_ / "out" / "odd.bin"));
  }
}

TEST_F(UnzipTest, AnEmptyArchiveIsNoError) {
  const fs::path archive = dir_ / "Empty.zip";
  // libzip writes no file for an archive without entries; this is one by hand:
  // an end of central directory record alone.
  WriteBytes(archive, std::string("PK\x05\x06", 4) + std::string(18, '\0'));

  EXPECT_TRUE(Unzip(archive.string(), dir_.str()).has_value());
}

}  // namespace
}  // namespace corvel::utils
