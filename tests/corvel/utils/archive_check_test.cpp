// The check a download passes before it replaces an earlier archive, with the
// system's libzip and with the reading by hand used when libzip is missing.
#include "corvel/utils/archive_check.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace corvel::utils {
namespace {

namespace fs = std::filesystem;
using namespace fixtures;

// Writes the lowest byte first, the order zip uses for its numbers: 0x1234 with width 2 gives the
// bytes 34 12.
std::string LittleEndian(std::uint64_t value, int width) {
  std::string bytes;
  for (int i = 0; i < width; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}

// A complete archive of a few entries, as libzip writes it.
std::string GoodArchive(const fs::path& scratch) {
  const fs::path path = scratch / "good.zip";
  // The three entries matter to the case that expects "lists 3 entries". EXPECT is used because
  // the ASSERT macros cannot return from a function with a result.
  EXPECT_TRUE(WriteZip(path, {Directory("MyApi/"), File("MyApi/README.md", std::string(3000, 'r')),
                              Stored(File("MyApi/client.go", "package client\n"))}));
  return ReadBytes(path);
}

// The reverse of LittleEndian: it starts at the highest byte and shifts down to the first, so 34
// 12 gives 0x1234. Without the cast to unsigned char, a byte above 0x7f could be negative and set
// all the higher bits.
std::uint64_t Field(const std::string& bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The same archive with a zip64 end of central directory record and locator,
// and the classic record saying "look there" in every field.
std::string AsZip64(const std::string& archive) {
  // An end record without a comment is 22 bytes long. Within it the total entry count is at offset
  // 10, the directory's size at 12 and the directory's offset at 16.
  const std::size_t end = archive.size() - 22;  // libzip writes no comment
  const std::uint64_t entries = Field(archive, end + 10, 2);
  // 44 is the length of what follows the size field: 2 + 2 + 4 + 4 and four fields of 8 bytes.
  const std::string zip64 = std::string("PK\x06\x06", 4) + LittleEndian(44, 8) + LittleEndian(45, 2) +
                            LittleEndian(45, 2) + LittleEndian(0, 4) + LittleEndian(0, 4) + LittleEndian(entries, 8) +
                            LittleEndian(entries, 8) + LittleEndian(Field(archive, end + 12, 4), 8) +
                            LittleEndian(Field(archive, end + 16, 4), 8);
  // The zip64 record takes the place of the classic one, so it starts at `end`, the offset the
  // locator has to give.
  const std::string locator =
      std::string("PK\x06\x07", 4) + LittleEndian(0, 4) + LittleEndian(end, 8) + LittleEndian(1, 4);
  // The twelve 0xff bytes cover both entry counts, the directory's size and its offset (2 + 2 + 4
  // + 4). The disk numbers before them and the comment length after them stay zero.
  const std::string record =
      std::string("PK\x05\x06", 4) + std::string(4, '\0') + std::string(12, '\xff') + std::string(2, '\0');
  return archive.substr(0, end) + zip64 + locator + record;
}

struct Case {
  std::string title;
  // A function and not finished bytes, because Cases() runs while tests are being registered,
  // before a test has made its directory and the good archive.
  std::function<std::string(const std::string& good)> body;
  // What the check by hand says; none for a complete archive.
  std::optional<std::string> reason;
};

std::vector<Case> Cases() {
  return {
      {"CompleteArchive", [](const std::string& good) { return good; }, std::nullopt},
      {"ArchiveWithoutEntries", [](const std::string&) { return std::string("PK\x05\x06", 4) + std::string(18, '\0'); },
       std::nullopt},
      {"ArchiveWithAComment",
       [](const std::string& good) {
         std::string bytes = good;
         // The low byte of the comment length, which must match the five bytes of "hello" for the
         // record to reach the end of the file.
         bytes[bytes.size() - 2] = 5;
         return bytes + "hello";
       },
       std::nullopt},
      {"Zip64Records", [](const std::string& good) { return AsZip64(good); }, std::nullopt},
      {"EmptyBody", [](const std::string&) { return std::string(); }, "it is empty"},
      {"HtmlPage",
       [](const std::string&) {
         return std::string("<!DOCTYPE html>\n<html><body>Sign in to continue</body></html>\n");
       },
       "no end of central directory record closes it"},
      {"FewBytes", [](const std::string& good) { return good.substr(0, 10); },
       "it holds 10 bytes, too few for a zip archive"},
      {"CutAtSixTenths", [](const std::string& good) { return good.substr(0, good.size() * 6 / 10); },
       "no end of central directory record closes it"},
      {"OneByteShort", [](const std::string& good) { return good.substr(0, good.size() - 1); },
       "no end of central directory record closes it"},
      {"BytesAfterTheEnd", [](const std::string& good) { return good + "<html>"; },
       "no end of central directory record closes it"},
      {"DataCutFromTheMiddle",
       [](const std::string& good) {
         std::string bytes = good;
         // The end record stays whole and still describes the old layout. Its directory ended
         // where the record began, 22 bytes before the end; with 200 bytes gone, that point lies
         // 178 bytes past the end of the file.
         bytes.erase(100, 200);
         return bytes;
       },
       "its central directory lies outside the file"},
      {"EntryMovedWithinTheData",
       [](const std::string& good) {
         // The first local header loses its signature: the directory points at nothing.
         std::string bytes = good;
         bytes[0] = 'X';
         return bytes;
       },
       "an entry of its central directory points at no entry"},
      {"EntryCountDisagrees",
       [](const std::string& good) {
         // Twelve bytes from the end is offset 10 of the 22-byte record, so the total goes from 3
         // to 4 while the directory itself is unchanged.
         std::string bytes = good;
         bytes[bytes.size() - 12] = static_cast<char>(bytes[bytes.size() - 12] + 1);  // total entries
         return bytes;
       },
       "its central directory lists 3 entries where its end record says 4"},
  };
}

class ArchiveCheck : public ::testing::TestWithParam<Case> {};

TEST_P(ArchiveCheck, TellsACompleteArchiveFromEverythingElse) {
  const Case& c = GetParam();
  corvel::testing::TempDir dir;
  const std::string bytes = c.body(GoodArchive(dir.path()));
  const fs::path path = dir / "download.part";
  WriteBytes(path, bytes);

  // A null library selects the reading by hand, whose wording is compared exactly.
  const std::optional<std::string> byHand = IncompleteArchiveReason(path.string(), bytes.size(), nullptr);
  EXPECT_EQ(byHand, c.reason);

  const vantle::Result<ZipLibrary>& libzip = SystemZip();
  // Must stop the test on failure, since the next call dereferences the result.
  ASSERT_TRUE(libzip) << libzip.error().message;
  const std::optional<std::string> withLibzip = IncompleteArchiveReason(path.string(), bytes.size(), &*libzip);
  // With libzip the two ways need only agree on whether the archive is complete; the wording may
  // differ. A reason still has to start in lower case, like those given by hand.
  EXPECT_EQ(withLibzip.has_value(), c.reason.has_value()) << withLibzip.value_or("complete");
  if (withLibzip) {
    EXPECT_TRUE(std::islower(static_cast<unsigned char>(withLibzip->front()))) << *withLibzip;
  }
}

// The titles become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Bodies, ArchiveCheck, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.title; });

// The file is never created. The size of 100 passed in does not hide that: the reason names the
// failed read.
TEST(ArchiveCheckFile, AFileThatCannotBeReadIsNoArchive) {
  corvel::testing::TempDir dir;
  const std::optional<std::string> reason = IncompleteArchiveReason((dir / "gone.part").string(), 100, nullptr);
  EXPECT_EQ(reason, "it cannot be read: no such file or directory");
}

}  // namespace
}  // namespace corvel::utils
