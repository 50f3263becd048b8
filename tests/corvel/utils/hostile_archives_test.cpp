// Archives built to escape or confuse the unpacking. Whatever each does, nothing
// may appear or change outside the target directory, and a refusal or failure
// names the entry that caused it.
#include <zip.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive_fixtures.hpp"
#include "corvel/english_texts.hpp"
#include "corvel/utils/unzip.hpp"
#include "support/temp_dir.hpp"

namespace corvel::utils {
namespace {

using corvel::testing::UseEnglishTexts;

namespace fs = std::filesystem;
using namespace fixtures;

// root/outside holds what must survive; root/a/b/target is the target, three
// levels down so that "../../../" lands in root where the snapshot sees it.
struct Sandbox {
  // Declared first because the three paths below are initialised from it in declaration order;
  // placed lower, it would be used before it is constructed.
  corvel::testing::TempDir root;
  fs::path outside = root / "outside";
  fs::path target = root / "a" / "b" / "target";
  // The archive lies in the directory it is unpacked into, so preparing a case puts it there
  // before the target's first snapshot is taken.
  fs::path archive = target / "Hostile.zip";
};

// One row of the corpus. prepare runs before the snapshots, so what it plants counts as the
// starting state. failingEntry chooses between the two outcomes the test accepts, and check runs
// last, after the expectations shared by the rows.
struct HostileCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits. The test
  // also searches it for "LinkInTheTarget" to decide whether the row needs symbolic links on disk.
  std::string title;
  // Writes the archive, and whatever the case needs in the target beforehand.
  std::function<::testing::AssertionResult(const Sandbox&)> prepare;
  // The entry (or the archive) the error must name, quoted; none when the
  // archive unpacks.
  std::optional<std::string> failingEntry;
  // Further checks inside the target.
  std::function<void(const Sandbox&)> check = [](const Sandbox&) {};
};

// Lets GoogleTest print a row by its title, since the function members have no readable form.
std::ostream& operator<<(std::ostream& out, const HostileCase& c) { return out << c.title; }

::testing::AssertionResult Archive(const Sandbox& box, const std::vector<Entry>& entries) {
  return WriteZip(box.archive, entries);
}

// The CRC that libzip recorded for entry `name`, as its four bytes in the file.
std::optional<std::string> RecordedCrcBytes(const fs::path& archive, const std::string& name) {
  int error = 0;
  // Opened read-only and closed with zip_discard, so looking up the checksum cannot rewrite the
  // archive that is about to be patched.
  zip_t* zip = zip_open(archive.string().c_str(), ZIP_RDONLY, &error);
  if (zip == nullptr) return std::nullopt;
  zip_stat_t stat;
  // The valid mask tells which fields zip_stat filled in; without the CRC bit, stat.crc would hold
  // no usable value. The structure is the caller's own, so it may still be read after the archive
  // is closed.
  const bool found = zip_stat(zip, name.c_str(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_CRC) != 0;
  zip_discard(zip);
  if (!found) return std::nullopt;
  std::string bytes;
  // ZIP stores numbers low byte first, so a CRC of 0x12345678 comes out as the bytes 78 56 34 12,
  // ready to be searched for in the file.
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((stat.crc >> shift) & 0xff);
  return bytes;
}

// Gives every entry an unknown compression method, in its local header and in
// the central directory, so that no entry can be read.
::testing::AssertionResult SetUnknownCompressionMethod(const fs::path& archive) {
  std::string bytes = ReadBytes(archive);
  // Overwrites the two-byte method field at an offset and reports false when the field would run
  // past the end of the file.
  const auto patch = [&bytes](std::size_t at) {
    if (at + 2 > bytes.size()) return false;
    bytes[at] = 0x4d;  // no such method
    bytes[at + 1] = 0;
    return true;
  };
  bool local = false;
  bool central = false;
  // This scans raw bytes and does not parse the archive, so entry contents must not hold a header
  // signature themselves. Each search resumes four bytes on, just behind the signature it found.
  for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4)) {
    // In a local header the method follows the signature (4 bytes), the version needed (2) and the
    // flags (2), hence offset 8.
    local = patch(at + 8);
  }
  for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
    // A central directory header has one more two-byte field, the version made by, ahead of those,
    // which moves the method to offset 10.
    central = patch(at + 10);
  }
  if (!local || !central) return ::testing::AssertionFailure() << "no headers found";
  WriteBytes(archive, bytes);
  return ::testing::AssertionSuccess();
}

// The prefix "long/" takes 5 bytes, so 144 more make 149 and 145 make 150: the longest name that
// unpacks and the shortest that is refused.
const std::string kLongName149 = "long/" + std::string(144, 'n');
const std::string kLongName150 = "long/" + std::string(145, 'n');

// Builds the rows. A row with a failing entry must be refused and leave the target as it was; a
// row with std::nullopt there must unpack. Leaving out the last member keeps the check that does
// nothing.
std::vector<HostileCase> Corpus() {
  std::vector<HostileCase> cases;
  cases.push_back({"DotDotClimbsOut",
                   [](const Sandbox& box) {
                     return Archive(box, {File("ok.txt", "ok"), File("../../../escaped.txt", "evil")});
                   },
                   "../../../escaped.txt",
                   // Whole or not at all: what came before the refusal is not kept either.
                   [](const Sandbox& box) { EXPECT_FALSE(fs::exists(box.target / "ok.txt")); }});
  // One step down into docs and four up make three up in all, so this name also lands in root,
  // although it does not begin with "..".
  cases.push_back({"DotDotInTheMiddle",
                   [](const Sandbox& box) { return Archive(box, {File("docs/../../../../escaped.txt", "evil")}); },
                   "docs/../../../../escaped.txt"});
  // The name resolves to inside.txt in the target, yet it is refused: the rule looks at the ".."
  // in the name and not at where the path ends up.
  cases.push_back({"DotDotThatWouldStayInside",
                   [](const Sandbox& box) { return Archive(box, {File("docs/../inside.txt", "x")}); },
                   "docs/../inside.txt"});
  cases.push_back({"DotDotDirectory",
                   [](const Sandbox& box) { return Archive(box, {Directory("../../../made/")}); },
                   "../../../made/"});
  // The sandbox's path differs from run to run, so the row gives just the tail of the name. The
  // test finds it because the closing quote comes right after that tail.
  cases.push_back({"AbsoluteName",
                   [](const Sandbox& box) {
                     return Archive(box, {File((box.outside / "absolute.txt").string(), "evil")});
                   },
                   corvel::testing::SystemPath("/absolute.txt")});
  // The test body has already written this file, so the row covers overwriting where the one
  // before covers creating.
  cases.push_back({"AbsoluteNameOverAnExistingFile",
                   [](const Sandbox& box) {
                     return Archive(box, {File((box.outside / "sentinel.txt").string(), "overwritten")});
                   },
                   corvel::testing::SystemPath("/sentinel.txt")});
  // The link entry itself must be refused, before the second entry could be written through it.
  // The check uses symlink_status because plain exists follows a link and would miss a dangling
  // one.
  cases.push_back({"SymbolicLinkEntryThenAFileThroughIt",
                   [](const Sandbox& box) {
                     return Archive(box, {SymbolicLink("link", box.outside.string()), File("link/evil.txt", "evil")});
                   },
                   "link",
                   [](const Sandbox& box) { EXPECT_FALSE(fs::exists(fs::symlink_status(box.target / "link"))); }});
  // Nothing is written through this link later, so the refusal has to come from the entry's own
  // type.
  cases.push_back({"SymbolicLinkEntryToAFile",
                   [](const Sandbox& box) {
                     return Archive(box, {SymbolicLink("notes.txt", (box.outside / "sentinel.txt").string())});
                   },
                   "notes.txt"});
  // The entry carries a Unix link mode but names DOS as the system it was made on. Code that
  // looked at the mode for Unix hosts alone would take it for an ordinary file.
  cases.push_back({"SymbolicLinkModeFromAFATHost",
                   [](const Sandbox& box) {
                     return Archive(box, {MadeBy(SymbolicLink("notes.txt", (box.outside / "sentinel.txt").string()),
                                                 ZIP_OPSYS_DOS)});
                   },
                   "notes.txt",
                   [](const Sandbox& box) { EXPECT_FALSE(fs::exists(fs::symlink_status(box.target / "notes.txt"))); }});
  // The link is on disk before unpacking starts, and the entry's name is harmless by itself, so
  // examining names cannot catch this; the directories on the way must be examined too.
  cases.push_back({"LinkInTheTargetOnTheWay",
                   [](const Sandbox& box) {
                     fs::create_directory_symlink(box.outside, box.target / "escape");
                     return Archive(box, {File("escape/evil.txt", "evil")});
                   },
                   "escape/evil.txt"});
  // The link is the second component, below a real directory, so each step of the path counts. The
  // entry before it, src/ok.txt, must not remain after the refusal.
  cases.push_back({"LinkInTheTargetDeeperOnTheWay",
                   [](const Sandbox& box) {
                     fs::create_directories(box.target / "src");
                     fs::create_directory_symlink(box.outside, box.target / "src" / "escape");
                     return Archive(box, {File("src/ok.txt", "ok"), File("src/escape/deeper/evil.txt", "evil")});
                   },
                   "src/escape/deeper/evil.txt"});
  // A check that follows links sees "escape" as a directory that already exists and would accept
  // it. The error must name the first entry: "escape/made/" does not contain "escape/" followed by
  // a quote.
  cases.push_back({"LinkInTheTargetAsDirectoryEntry",
                   [](const Sandbox& box) {
                     fs::create_directory_symlink(box.outside, box.target / "escape");
                     return Archive(box, {Directory("escape/"), Directory("escape/made/")});
                   },
                   "escape/"});
  // Opening config.txt for writing would follow the link and change the sentinel outside. The link
  // must also still be a link afterwards.
  cases.push_back({"LinkInTheTargetAsTheFileItself",
                   [](const Sandbox& box) {
                     fs::create_symlink(box.outside / "sentinel.txt", box.target / "config.txt");
                     return Archive(box, {File("config.txt", "overwritten")});
                   },
                   "config.txt",
                   [](const Sandbox& box) { EXPECT_TRUE(fs::is_symlink(box.target / "config.txt")); }});
  // An existence check that follows links reports this name as free, but opening it for writing
  // would create created.txt outside.
  cases.push_back({"DanglingLinkInTheTargetAsTheFileItself",
                   [](const Sandbox& box) {
                     fs::create_symlink(box.outside / "created.txt", box.target / "new.txt");
                     return Archive(box, {File("new.txt", "evil")});
                   },
                   "new.txt"});
  // libzip does not add a second entry under a name already present, so the archive is written
  // with two names of equal length and one is renamed in its bytes. Equal length keeps the
  // recorded offsets right. The later entry wins.
  cases.push_back({"DuplicateNames",
                   [](const Sandbox& box) {
                     ::testing::AssertionResult written =
                         Archive(box, {File("dup-1.txt", "first"), File("dup-2.txt", "second")});
                     return written ? PatchBytes(box.archive, "dup-2.txt", "dup-1.txt") : written;
                   },
                   std::nullopt,
                   [](const Sandbox& box) { EXPECT_EQ(ReadBytes(box.target / "dup-1.txt"), "second"); }});
  // The name is already taken by a file when the directory entry comes, so the second entry is the
  // one named, and the file from the first must not be kept.
  cases.push_back({"FileThenDirectoryOfTheSameName",
                   [](const Sandbox& box) {
                     return Archive(box, {File("same", "file"), Directory("same/"), File("same/inner.txt", "x")});
                   },
                   "same/",
                   [](const Sandbox& box) { EXPECT_FALSE(fs::exists(box.target / "same")); }});
  // The expected name has no slash: a message quoting 'twin/' would not match, so the error must
  // blame the file and not the directory.
  cases.push_back({"DirectoryThenFileOfTheSameName",
                   [](const Sandbox& box) { return Archive(box, {Directory("twin/"), File("twin", "file")}); },
                   "twin",
                   [](const Sandbox& box) { EXPECT_FALSE(fs::exists(box.target / "twin")); }});
  cases.push_back({"Name149Bytes",
                   [](const Sandbox& box) { return Archive(box, {File(kLongName149, "fits")}); },
                   std::nullopt,
                   [](const Sandbox& box) { EXPECT_EQ(ReadBytes(box.target / kLongName149), "fits"); }});
  // One byte over the limit. This is the row for which the test also accepts the unquoted message
  // "name is too long".
  cases.push_back({"Name150Bytes",
                   [](const Sandbox& box) { return Archive(box, {File(kLongName150, "too long")}); },
                   kLongName150,
                   [](const Sandbox& box) { EXPECT_FALSE(fs::exists(box.target / kLongName150)); }});
  // Stored without compression, so the text stands readable in the archive and can be patched. The
  // replacement has the same length, which leaves the recorded checksum as the sign of the change.
  cases.push_back({"CorruptedContent",
                   [](const Sandbox& box) {
                     ::testing::AssertionResult written =
                         Archive(box, {Stored(File("data.txt", "The quick brown fox jumps over the lazy dog"))});
                     return written ? PatchBytes(box.archive, "lazy dog", "lazy cat") : written;
                   },
                   "data.txt"});
  // The reverse of the row before: the content is intact and the recorded checksum is changed.
  cases.push_back({"WrongRecordedChecksum",
                   [](const Sandbox& box) -> ::testing::AssertionResult {
                     ::testing::AssertionResult written =
                         Archive(box, {File("data.txt", "The quick brown fox jumps over the lazy dog")});
                     if (!written) return written;
                     const std::optional<std::string> crc = RecordedCrcBytes(box.archive, "data.txt");
                     if (!crc) return ::testing::AssertionFailure() << "no CRC recorded";
                     std::string wrong = *crc;
                     // XOR with a value other than zero changes the byte whatever it was, so the
                     // new checksum cannot equal the recorded one.
                     wrong[0] = static_cast<char>(wrong[0] ^ 0x5a);
                     return PatchBytes(box.archive, *crc, wrong);
                   },
                   "data.txt"});
  // The old file must survive an entry that cannot be read, so it may not be emptied or removed
  // before the new content has been unpacked.
  cases.push_back({"UnreadableEntryOverAnExistingFile",
                   [](const Sandbox& box) {
                     PutFile(box.target / "keep.txt", "precious");
                     ::testing::AssertionResult written = Archive(box, {Stored(File("keep.txt", "replacement"))});
                     return written ? SetUnknownCompressionMethod(box.archive) : written;
                   },
                   "keep.txt",
                   [](const Sandbox& box) { EXPECT_EQ(ReadBytes(box.target / "keep.txt"), "precious"); }});
  cases.push_back({"TruncatedArchive",
                   [](const Sandbox& box) {
                     ::testing::AssertionResult written = Archive(
                         box, {File("one.txt", std::string(4000, '1')), File("two.txt", std::string(4000, '2'))});
                     const std::string bytes = ReadBytes(box.archive);
                     // A ZIP file keeps its directory at the end, so cutting off the last four
                     // tenths removes it. No entry can be looked up then, and the error names the
                     // archive.
                     WriteBytes(box.archive, bytes.substr(0, bytes.size() * 6 / 10));
                     return written;
                   },
                   "Hostile.zip",
                   [](const Sandbox& box) { EXPECT_FALSE(fs::exists(box.target / "one.txt")); }});
  cases.push_back({"DataCutFromTheMiddle",
                   [](const Sandbox& box) {
                     ::testing::AssertionResult written =
                         Archive(box, {Stored(File("one.txt", std::string(4000, '1'))), File("two.txt", "two")});
                     std::string bytes = ReadBytes(box.archive);
                     // The 1000 bytes lie within the 4000 stored bytes of one.txt. The directory
                     // at the end survives, but the offsets it records no longer fit the shortened
                     // file.
                     bytes.erase(1000, 1000);
                     WriteBytes(box.archive, bytes);
                     return written;
                   },
                   "Hostile.zip"});
  cases.push_back({"VeryHighCompressionRatio",
                   [](const Sandbox& box) -> ::testing::AssertionResult {
                     ::testing::AssertionResult written =
                         Archive(box, {File("zeros.bin", std::string(std::size_t{16} << 20, '\0'))});
                     // 16 MiB is 16777216 bytes, so the archive may take at most 33554 of them for
                     // the ratio to reach 500. A high ratio alone is no ground for refusal: this
                     // row must unpack.
                     if (written && fs::file_size(box.archive) * 500 > (std::size_t{16} << 20)) {
                       return ::testing::AssertionFailure() << "the archive does not compress enough";
                     }
                     return written;
                   },
                   std::nullopt,
                   [](const Sandbox& box) {
                     EXPECT_EQ(fs::file_size(box.target / "zeros.bin"), std::size_t{16} << 20);
                   }});
  // A backslash is an ordinary character of a name on POSIX and a separator on
  // Windows, where this name would climb out and is refused.
  if (fs::path::preferred_separator == '/') {
    cases.push_back({"BackslashesAreNoSeparators",
                     [](const Sandbox& box) { return Archive(box, {File("..\\..\\..\\escaped.txt", "harmless")}); },
                     std::nullopt,
                     [](const Sandbox& box) {
                       EXPECT_EQ(ReadBytes(box.target / "..\\..\\..\\escaped.txt"), "harmless");
                     }});
  } else {
    cases.push_back({"BackslashesAreSeparators",
                     [](const Sandbox& box) { return Archive(box, {File("..\\..\\..\\escaped.txt", "evil")}); },
                     "..\\..\\..\\escaped.txt"});
  }
  return cases;
}

class HostileArchive : public ::testing::TestWithParam<HostileCase> {
 protected:
  // The messages are compared as English text, so the texts are set before each row.
  void SetUp() override { UseEnglishTexts(); }
};

TEST_P(HostileArchive, StaysInsideTheTarget) {
  const HostileCase& c = GetParam();
  // The rows named so plant a link in the target before unpacking.
  if (c.title.find("LinkInTheTarget") != std::string::npos) {
    // GTEST_SKIP returns from the test, so on a machine that cannot make links no sandbox is built
    // and prepare does not run.
    if (const auto& why = corvel::testing::WhySymbolicLinksCannotBeMade()) GTEST_SKIP() << *why;
  }
  Sandbox box;
  fs::create_directories(box.outside);
  fs::create_directories(box.target);
  // Written before prepare, because some rows aim at this file.
  PutFile(box.outside / "sentinel.txt", "sentinel");
  PutFile(box.outside / "nested" / "kept.txt", "kept");
  ASSERT_TRUE(c.prepare(box));
  // Both snapshots follow prepare, so planted links and the archive belong to the starting state.
  // The first must match again for each row, the second for refused archives.
  const auto before = Snapshot(box.root.path(), box.target);
  const auto targetBefore = Snapshot(box.target);

  const vantle::Status status = Unzip(box.archive.string(), box.target.string());

  EXPECT_EQ(Snapshot(box.root.path(), box.target), before);
  // Names ending in ".unpack" belong to scratch directories; none may be left in the target,
  // whether unpacking succeeded or failed.
  for (const auto& entry : fs::directory_iterator(box.target)) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".unpack")) << entry.path();
  }
  if (c.failingEntry) {
    // A refused archive changes nothing in the target either.
    EXPECT_EQ(Snapshot(box.target), targetBefore);
    // Must stop the test here: the next line reads the error, which a successful status does not
    // have.
    ASSERT_FALSE(status.has_value()) << "the archive unpacked";
    const std::string& message = status.error().message;
    // The closing quote pins the end of the name, so a longer name that merely begins with the
    // expected one does not count.
    const bool named = message.find(*c.failingEntry + "'") != std::string::npos ||
                       message == *c.failingEntry + " name is too long";
    EXPECT_TRUE(named) << message;
  } else {
    EXPECT_TRUE(status.has_value()) << status.error().message;
  }
  c.check(box);
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileArchive, ::testing::ValuesIn(Corpus()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.title; });

}  // namespace
}  // namespace corvel::utils
