/*
 * Checks that WriteFileSafely either replaces a file whole or leaves things alone. Each test works
 * in its own temporary directory, calls the function once and then looks at the outcome: content,
 * mode, links, or the number of entries, which gives away a leftover temporary file. The first
 * four tests cover writes that succeed; the last three cover failures, read from the returned
 * Status.
 */
#include "hostlib/configuration/safe_file_write.hpp"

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
using corvel::testing::EntriesIn;
using corvel::testing::ModeOf;
using corvel::testing::ReadFile;
using corvel::testing::TempDir;
using corvel::testing::WriteFile;

TEST(WriteFileSafely, CreatesANewFileReadableOnlyByItsOwner) {
  TempDir dir;
  ASSERT_TRUE(WriteFileSafely((dir / "config.json").string(), "{}"));
  EXPECT_EQ(ReadFile(dir / "config.json"), "{}");
  EXPECT_EQ(ModeOf(dir / "config.json"), 0600u);
  EXPECT_EQ(EntriesIn(dir.path()), 1u);  // no temporary file left behind
}

TEST(WriteFileSafely, ReplacesTheContentAndKeepsTheMode) {
  TempDir dir;
  const fs::path file = dir / "config.json";
  // The old text is longer on purpose: writing over it without truncating would leave its tail
  // after "new".
  WriteFile(file, "a much longer old content than the new one");
  // 0640 differs from the 0600 a new file gets, so a replacement that did not carry the mode over
  // would show.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);

  ASSERT_TRUE(WriteFileSafely(file.string(), "new"));
  EXPECT_EQ(ReadFile(file), "new");
  EXPECT_EQ(ModeOf(file), 0640u);
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(WriteFileSafely, ReplacesTheFileALinkPointsToAndKeepsTheLink) {
  TempDir dir;
  fs::create_directory(dir / "real");
  WriteFile(dir / "real" / "settings.json", "old");
  ASSERT_EQ(::chmod((dir / "real" / "settings.json").c_str(), 0604), 0);
  fs::create_directory(dir / "home");
  // A relative link, resolved against the link's own directory, through a second link.
  fs::create_symlink("../real/settings.json", dir / "home" / "middle.json");
  // The chain runs home/config.json, home/middle.json, real/settings.json.
  fs::create_symlink("middle.json", dir / "home" / "config.json");

  ASSERT_TRUE(WriteFileSafely((dir / "home" / "config.json").string(), "new"));
  // A rename onto the name as given would put a regular file where the link was, so both links are
  // checked.
  EXPECT_TRUE(fs::is_symlink(dir / "home" / "config.json"));
  EXPECT_TRUE(fs::is_symlink(dir / "home" / "middle.json"));
  EXPECT_EQ(ReadFile(dir / "real" / "settings.json"), "new");
  EXPECT_EQ(ModeOf(dir / "real" / "settings.json"), 0604u);
  EXPECT_EQ(EntriesIn(dir / "real"), 1u);
}

TEST(WriteFileSafely, ADanglingLinkGetsItsFileCreated) {
  TempDir dir;
  // target.json does not exist yet, so following the link must cope with a missing end.
  fs::create_symlink("target.json", dir / "config.json");
  ASSERT_TRUE(WriteFileSafely((dir / "config.json").string(), "{}"));
  EXPECT_TRUE(fs::is_symlink(dir / "config.json"));
  EXPECT_EQ(ReadFile(dir / "target.json"), "{}");
}

TEST(WriteFileSafely, AFailureLeavesEverythingAsItWas) {
  TempDir dir;
  // A directory cannot be replaced by a file: the rename fails after the data was written.
  fs::create_directory(dir / "config.json");
  // The file inside shows that the directory is not cleared to make way for the new file.
  WriteFile(dir / "config.json" / "inside", "kept");

  const Status written = WriteFileSafely((dir / "config.json").string(), "{}");
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().message.find((dir / "config.json").string()), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "config.json" / "inside"), "kept");
  // The one entry is the config.json directory itself; a second would be the temporary file of the
  // failed rename.
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(WriteFileSafely, AMissingDirectoryIsAnError) {
  TempDir dir;
  const Status written = WriteFileSafely((dir / "absent" / "config.json").string(), "{}");
  ASSERT_FALSE(written);
  // The whole text is compared, so its form is fixed: the operation, the path as the caller gave
  // it, and the reason.
  EXPECT_EQ(written.error().message,
            "open " + (dir / "absent" / "config.json").string() + ": no such file or directory");
}

TEST(WriteFileSafely, AnUnwritableDirectoryIsAPermissionError) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  TempDir dir;
  fs::create_directory(dir / "locked");
  WriteFile(dir / "locked" / "config.json", "old");
  // 0500 lets the directory be entered and listed, but no name in it can be added or replaced.
  // Writing into the existing config.json could still work, so this also shows that there is no
  // fallback to writing in place.
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0500), 0);

  const Status written = WriteFileSafely((dir / "locked" / "config.json").string(), "new");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, ErrorKind::PermissionDenied);
  EXPECT_EQ(ReadFile(dir / "locked" / "config.json"), "old");
}

}  // namespace
}  // namespace vantle::configuration
