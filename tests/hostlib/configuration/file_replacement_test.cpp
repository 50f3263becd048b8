// A file's next content made ready before it is known: room reserved beside
// the file, one write, one rename; nothing left behind when it is not used or
// the disk has no room.
#include "hostlib/configuration/file_replacement.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "robustness/child_process.hpp"
#include "support/file_facts.hpp"
#include "support/temp_dir.hpp"

namespace vantle::configuration {
namespace {

namespace fs = std::filesystem;
using corvel::testing::EntriesIn;
using corvel::testing::ReadFile;
using corvel::testing::TempDir;
using corvel::testing::WriteFile;

class FileReplacementTest : public ::testing::Test {
 protected:
  FileReplacementTest() {
    WriteFile(file_, "old content");
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  TempDir dir_;
  const fs::path file_ = dir_ / "config.json";
};

TEST_F(FileReplacementTest, TheRoomIsTakenBeforeTheContentIsKnown) {
  auto replacement = FileReplacement::Reserve(file_.string(), 4096);
  ASSERT_TRUE(replacement) << replacement.error().message;

  // Ready beside the file, with the room on the disk; the file is still the old one.
  const fs::path temporary = replacement->TemporaryPath();
  EXPECT_EQ(temporary.parent_path(), dir_.path());
  EXPECT_EQ(fs::file_size(temporary), 4096u);
  struct stat info {};
  ASSERT_EQ(::stat(temporary.c_str(), &info), 0);
  EXPECT_GE(static_cast<std::uintmax_t>(info.st_blocks) * 512u, 4096u);
  EXPECT_EQ(ReadFile(file_), "old content");

  ASSERT_TRUE(replacement->Commit("new"));
  EXPECT_EQ(ReadFile(file_), "new");  // cut to the content, not the room
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(EntriesIn(dir_.path()), 1u);
}

TEST_F(FileReplacementTest, ContentLargerThanTheRoomIsStillWritten) {
  auto replacement = FileReplacement::Reserve(file_.string(), 4);
  ASSERT_TRUE(replacement);
  const std::string content(100000, 'x');
  ASSERT_TRUE(replacement->Commit(content));
  EXPECT_EQ(ReadFile(file_), content);
}

TEST_F(FileReplacementTest, AReplacementNotUsedLeavesNothingBehind) {
  {
    auto replacement = FileReplacement::Reserve(file_.string(), 4096);
    ASSERT_TRUE(replacement);
    EXPECT_EQ(EntriesIn(dir_.path()), 2u);
  }
  EXPECT_EQ(ReadFile(file_), "old content");
  EXPECT_EQ(EntriesIn(dir_.path()), 1u);
}

TEST_F(FileReplacementTest, ItIsUsedOnceOnly) {
  auto replacement = FileReplacement::Reserve(file_.string(), 16);
  ASSERT_TRUE(replacement);
  ASSERT_TRUE(replacement->Commit("first"));
  EXPECT_FALSE(replacement->Commit("second"));
  EXPECT_EQ(ReadFile(file_), "first");
}

// A file-size limit stands for a disk without room: the reservation fails at
// once, before anything depends on it.
TEST_F(FileReplacementTest, RoomThatCannotBeHadFailsTheReservation) {
  const corvel::testing::ChildOutcome outcome = corvel::testing::RunInChild(
      [&] {
        auto replacement = FileReplacement::Reserve(file_.string(), 64 * 1024);
        return replacement ? std::string("reserved") : replacement.error().message;
      },
      {.fileSizeLimit = 1024});
  ASSERT_TRUE(outcome.exitedNormally);
  EXPECT_EQ(outcome.output, "write " + file_.string() + ": file too large");
  EXPECT_EQ(ReadFile(file_), "old content");
  EXPECT_EQ(EntriesIn(dir_.path()), 1u);
}

TEST_F(FileReplacementTest, LeftoversOfKilledWritersOfTheFileAreRemovedAndNothingElse) {
  for (const char* name : {".config.json.tmp-a1B2c3", ".config.json.tmp-x", ".config.json.bak.tmp-a1B2c3",
                           ".other.json.tmp-a1B2c3", "config.json.tmp-a1B2c3"}) {
    WriteFile(dir_ / name, "left");
  }
  FileReplacement::RemoveLeftovers(file_.string());
  EXPECT_FALSE(fs::exists(dir_ / ".config.json.tmp-a1B2c3"));
  EXPECT_EQ(EntriesIn(dir_.path()), 5u);  // the file and the four others
  EXPECT_EQ(ReadFile(file_), "old content");
}

}  // namespace
}  // namespace vantle::configuration
