/*
 * Unpacks archives into real temporary directories and checks what is left there. A typical test
 * builds an archive with WriteZip, calls Unzip and compares files, permissions or a whole Snapshot
 * with what is expected. The tests on UnzipTest begin with an almost empty directory, while those
 * on EarlierResultTest begin with a populated one and check that a run either replaces the earlier
 * SDK folder whole or changes nothing. The umask and the working directory belong to the whole
 * process, so scoped guards set and restore them, and the texts are set to English because
 * messages are compared literally.
 */
#include "corvel/utils/unzip.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "corvel/english_texts.hpp"
#include "archive_fixtures.hpp"
#include "robustness/child_process.hpp"
#include "support/temp_dir.hpp"

namespace corvel::utils {
namespace {

// Sets the file creation mask for the scope, so permission checks are exact.
class ScopedUmask {
 public:
  // umask returns the previous mask, so one call both sets the new one and saves the old one.
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }
  // A copy would restore the saved mask a second time, at the end of its own scope.
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

// lstat reports on a symbolic link itself and not on its target. The mask 07777 keeps the setuid,
// setgid and sticky bits, so a file left with 04755 does not pass for 0755.
inline unsigned PermissionsOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return 010000;  // no such file: matches no mode
  return status.st_mode & 07777;
}


using corvel::testing::UseEnglishTexts;

namespace fs = std::filesystem;
using corvel::testing::DeadProcess;
using corvel::testing::ReadFile;
using corvel::testing::TempDir;
using corvel::testing::WriteFile;
using namespace fixtures;

// Runs the test inside a directory, as the command does for "." targets.
class ScopedWorkingDirectory {
 public:
  // The old directory is read in the initialiser, before the change. As a local of the test body,
  // the guard goes back before the fixture and its temporary directory are destroyed.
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
  // With 022 a file requested with 0666 gets 0644 and a directory requested with 0777 gets 0755,
  // whatever mask the test run inherited. Declared after dir_, it takes effect once that directory
  // exists and is undone before dir_ is destroyed.
  ScopedUmask umask_{022};
};

// The folder cleared is the one named after the archive: MyApi.zip clears MyApi with old.txt and
// sub, while keep.txt beside it stays although the archive does not hold it.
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
  // A folder of the same name one level above the target catches a removal that resolves the SDK
  // name against the wrong directory.
  fs::create_directories(dir_ / "MyApi");
  WriteFile(dir_ / "MyApi" / "sibling.txt", "sibling");
  ASSERT_TRUE(WriteZip(out / "MyApi.zip", {File("MyApi/api.go", "package api")}));
  // The second argument leaves out/ out of the snapshot, since its content is meant to change; the
  // rest has to be identical afterwards.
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
  // Dropping ".zip" leaves "" from ".zip", "." from "..zip" and ".." from "...zip". Joined to out,
  // these mean out itself or its parent, so the files x in those places show whether something was
  // wrongly removed.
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
    // Each row needs a root of its own: out/MyApi is a folder in one row and the archive itself in
    // another.
    TempDir root;
    // A path in removed becomes a folder holding a file x, while a path in kept names the file
    // itself.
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
  // Following the link could do harm twice: clearing MyApi would delete precious.txt, and writing
  // MyApi/api.go would put the file into elsewhere. The checks at the end cover both.
  fs::create_directory_symlink(dir_ / "elsewhere", out / "MyApi");
  ASSERT_TRUE(WriteZip(out / "MyApi.zip", {File("MyApi/api.go", "package api")}));

  ASSERT_TRUE(Unzip((out / "MyApi.zip").string(), out.string()).has_value());

  EXPECT_FALSE(fs::is_symlink(out / "MyApi"));
  EXPECT_EQ(ReadFile(out / "MyApi" / "api.go"), "package api");
  EXPECT_EQ(ReadFile(dir_ / "elsewhere" / "precious.txt"), "precious");
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere" / "api.go"));
}

TEST_F(UnzipTest, FileNamesOf150BytesOrMoreAreRefusedDirectoriesAreNot) {
  // The limit counts the bytes of the whole entry name, folder included: 4 for "src/" plus 145
  // make 149, which fits, and 4 plus 146 make 150, which does not. The directory name has 302
  // bytes in all, but its elements of 200 and 100 stay below the usual 255-byte limit of file
  // systems.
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
  // The unpacking stops at the first failure, and nothing of it stays.
  std::vector<std::string> left;
  // The archive lies in the target directory itself, so it is the one entry expected. The file
  // with the 149-byte name came before the failure and must not show up either.
  for (const auto& entry : fs::directory_iterator(dir_.path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"Long.zip"});

  // The same entries without the refused one unpack, so neither the 149-byte name nor the long
  // directory caused the failure.
  ASSERT_TRUE(WriteZip(archive, {File(name149, "fits"), Directory(longDirectory)}));
  ASSERT_TRUE(Unzip(archive.string(), dir_.str()).has_value());
  EXPECT_EQ(ReadFile(dir_ / name149), "fits");
  EXPECT_TRUE(fs::is_directory(dir_ / longDirectory));
}

TEST_F(UnzipTest, CreatesMissingParentsWith0755) {
  const fs::path archive = dir_ / "Nested.zip";
  // The archive lists no directory, and new/target does not exist yet, so all four levels have to
  // be created on the way. The 0600 belongs to the file and must not spread to its parents.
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
  // All rows share one archive and one target, so each row needs an entry name of its own.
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
  // The earlier content is longer than the new one, so a write that did not cut the file off would
  // leave a visible tail after "new".
  WriteFile(out / "config.txt", "a much longer earlier content");
  fs::permissions(out / "config.txt", fs::perms::owner_read | fs::perms::owner_write);
  const fs::path archive = dir_ / "Overwrite.zip";
  // The entry records 0755 while the file on disk has 0600, so the check can tell which of the two
  // wins. The archive's name makes out/Overwrite the folder to clear, which leaves config.txt to
  // the ordinary overwriting.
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
  // MyApi.zip has the right name to clear MyApi, so this snapshot also shows that the archive must
  // prove readable before the earlier folder is touched.
  const auto before = Snapshot(dir_.path());

  const vantle::Status notZip = Unzip((out / "MyApi.zip").string(), out.string());
  ASSERT_FALSE(notZip.has_value());
  EXPECT_NE(notZip.error().message.find("MyApi.zip"), std::string::npos);

  // The target out/new does not exist; the comparison below would notice it if it were created
  // before the archive was opened.
  const vantle::Status missing = Unzip((out / "Missing.zip").string(), (out / "new").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, vantle::ErrorKind::NotFound);

  EXPECT_EQ(Snapshot(dir_.path()), before);
}

TEST_F(UnzipTest, DirectoriesAreKnownByTrailingSlashOrByTheirMode) {
  const fs::path archive = dir_ / "Dirs.zip";
  Entry byMode = Directory("bymode");  // no trailing slash
  // "./" stands for the target itself and must cause no error. The "." elements of "./x/./y.txt"
  // drop out, which leaves x/y.txt.
  ASSERT_TRUE(WriteZip(archive, {Directory("./"), byMode, Directory("empty/"), File("./x/./y.txt", "y")}));

  ASSERT_TRUE(Unzip(archive.string(), (dir_ / "out").string()).has_value());

  EXPECT_TRUE(fs::is_directory(dir_ / "out" / "bymode"));
  EXPECT_TRUE(fs::is_directory(dir_ / "out" / "empty"));
  EXPECT_EQ(ReadFile(dir_ / "out" / "x" / "y.txt"), "y");
}

TEST_F(UnzipTest, ContentLargerThanTheCopyBufferArrivesWhole) {
  std::string big;
  // The 17 extra bytes make the size odd, 3145745, so a copy in blocks of an even size ends with a
  // partial block.
  big.reserve(3 * 1024 * 1024 + 17);
  unsigned state = 12345;
  for (std::size_t i = 0; i < 3 * 1024 * 1024 + 17; ++i) {
    // Unsigned arithmetic wraps on overflow, so the sequence is the same on each run. One byte in
    // seven comes from it and the others follow the alphabet, which gives content that is neither
    // uniform nor wholly random.
    state = state * 1103515245u + 12345u;
    big += static_cast<char>(i % 7 == 0 ? (state >> 16) & 0xff : 'a' + i % 26);
  }
  const fs::path archive = dir_ / "Big.zip";
  // The same bytes go in twice, the second time without compression, so both ways of reading an
  // entry have to cross block borders.
  ASSERT_TRUE(WriteZip(archive, {File("big.bin", big), Stored(File("stored.bin", big))}));

  ASSERT_TRUE(Unzip(archive.string(), dir_.str()).has_value());

  // Comparing inside EXPECT_TRUE keeps a failure from printing three megabytes of content.
  EXPECT_TRUE(ReadBytes(dir_ / "big.bin") == big);
  EXPECT_TRUE(ReadBytes(dir_ / "stored.bin") == big);
}

// Sets the compression method of the last entry of an archive, in its local
// header and in the central directory.
void SetCompressionMethod(const fs::path& archive, std::uint16_t method) {
  std::string bytes = ReadBytes(archive);
  const std::string local("PK\x03\x04", 4);
  const std::string central("PK\x01\x02", 4);
  // The last entry's headers: the last of each kind.
  const std::size_t centralAt = bytes.rfind(central);
  // Local headers come before the central directory, so the search runs backwards from there. The
  // last entry's stored content must not contain the local signature itself, or the match would
  // fall inside that content.
  const std::size_t localAt = bytes.rfind(local, centralAt);
  // An ASSERT leaves this function only; the calling test goes on after it.
  ASSERT_NE(localAt, std::string::npos);
  ASSERT_NE(centralAt, std::string::npos);
  // The two-byte method field lies 8 bytes into a local header but 10 into a central one, which
  // has an additional version field before it. Its low byte comes first: 98 is written as 0x62,
  // 0x00.
  for (const std::size_t at : {localAt + 8, centralAt + 10}) {
    bytes[at] = static_cast<char>(method & 0xff);
    bytes[at + 1] = static_cast<char>(method >> 8);
  }
  WriteBytes(archive, bytes);
}

// Methods users meet are named; vendor and unknown methods go by their number.
TEST_F(UnzipTest, AnUnsupportedCompressionMethodIsNamed) {
  const struct {
    std::uint16_t method;
    std::string text;
  } cases[] = {{9, "compression method 9 (Deflate64) is not supported"},
               {98, "compression method 98 (PPMd) is not supported"},
               {16, "compression method 16 is not supported"},
               {18, "compression method 18 is not supported"},
               {19, "compression method 19 is not supported"},
               {77, "compression method 77 is not supported"}};
  for (const auto& c : cases) {
    const fs::path archive = dir_ / "Odd.zip";
    // The archive is written anew for each case because the previous one was patched. The content
    // stays intact and only the method number changes, so the refusal has to rest on that number.
    ASSERT_TRUE(WriteZip(archive, {Stored(File("odd.bin", "content"))}));
    SetCompressionMethod(archive, c.method);

    const vantle::Status status = Unzip(archive.string(), (dir_ / "out").string());

    ASSERT_FALSE(status.has_value()) << c.method;
    EXPECT_EQ(status.error().message, "Unable to unpack 'odd.bin': " + c.text);
    EXPECT_FALSE(fs::exists(dir_ / "out" / "odd.bin"));
  }
}

TEST_F(UnzipTest, AnEmptyArchiveIsNoError) {
  // Four signature bytes and 18 zero bytes make the 22-byte record, in which the entry counts, the
  // directory size and the comment length all read as zero.
  const fs::path archive = dir_ / "Empty.zip";
  // libzip writes no file for an archive without entries; this is one by hand:
  // an end of central directory record alone.
  WriteBytes(archive, std::string("PK\x05\x06", 4) + std::string(18, '\0'));

  EXPECT_TRUE(Unzip(archive.string(), dir_.str()).has_value());
}

// The hidden names an unpacking works under, none of which may outlive it.
std::vector<std::string> ScratchLeftIn(const fs::path& directory) {
  std::vector<std::string> left;
  // Only the directory's own entries are looked at, because a scratch folder such as
  // .MyApi.1234.unpack stands beside the SDK folder and not inside it.
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename();
    if (name.starts_with('.') && name.ends_with(".unpack")) left.push_back(name);
  }
  return left;
}

// What an earlier unpacking left in out/, with a file of the user's beside it.
class EarlierResultTest : public UnzipTest {
 protected:
  // The files stand for three outcomes: those under MyApi go with their folder, NOTICE is
  // overwritten by an entry of the same name, and docs/mine.md has no counterpart in the archive
  // and must survive. No archive is written here, so each test has to create archive_ before
  // unpacking.
  void SetUp() override {
    UnzipTest::SetUp();
    out_ = dir_ / "out";
    PutFile(out_ / "MyApi" / "README.md", "earlier readme");
    PutFile(out_ / "MyApi" / "src" / "client.go", "package earlier");
    PutFile(out_ / "NOTICE", "earlier notice");
    PutFile(out_ / "docs" / "mine.md", "the user's own");
    archive_ = out_ / "MyApi.zip";
  }

  // The archive with every entry of a good SDK, then `last`.
  ::testing::AssertionResult WriteArchive(const Entry& last) {
    // With the entry under test at the end, the good entries have been handled by the time it
    // fails, so an unpacking that wrote straight into the target would be caught.
    return WriteZip(archive_, {Directory("MyApi/"), File("MyApi/README.md", "new readme"),
                               File("MyApi/src/client.go", "package fresh"), File("NOTICE", "new notice"),
                               File("docs/guide.md", "guide"), last});
  }

  fs::path out_;
  fs::path archive_;
};

TEST_F(EarlierResultTest, TheSDKFolderIsReplacedWholeAndOtherFoldersAreMerged) {
  fs::permissions(out_ / "NOTICE", fs::perms(0600));
  PutFile(out_ / "MyApi" / "stale.txt", "stale");
  ASSERT_TRUE(WriteArchive(File("MyApi/api.go", "package api", 0755)));

  ASSERT_TRUE(Unzip(archive_.string(), out_.string()).has_value());

  // A snapshot value gives the kind, 1 for a file and 2 for a directory, then the octal
  // permissions and, for a file, its content. Comparing the whole map also proves that stale.txt
  // is gone.
  EXPECT_EQ(Snapshot(out_ / "MyApi"), (std::map<std::string, std::string>{
                                          {"README.md", "1 644 new readme"},
                                          {"api.go", "1 755 package api"},
                                          {"src", "2 755"},
                                          {"src/client.go", "1 644 package fresh"},
                                      }));
  EXPECT_EQ(ReadFile(out_ / "NOTICE"), "new notice");
  EXPECT_EQ(PermissionsOf(out_ / "NOTICE"), 0600u);  // a file replaced keeps its permissions
  EXPECT_EQ(ReadFile(out_ / "docs" / "mine.md"), "the user's own");
  EXPECT_EQ(ReadFile(out_ / "docs" / "guide.md"), "guide");
  EXPECT_EQ(ScratchLeftIn(out_), std::vector<std::string>{});
}

TEST_F(EarlierResultTest, AFailureAtTheLastEntryLeavesEverythingAsItWas) {
  // An empty std::function tests as false, so rows with this value skip the spoiling step.
  const std::function<void(const fs::path&)> untouched;
  // In the checksum row the entry is stored uncompressed, so its text can be found in the archive.
  // "lazy dog" and "lazy cat" have the same length, so the offsets still hold and only the
  // recorded checksum disagrees.
  const struct {
    std::string title;
    Entry last;
    std::function<void(const fs::path&)> spoil;  // applied to the written archive
    std::string message;
  } cases[] = {
      {"checksum", Stored(File("MyApi/z.txt", "The quick brown fox jumps over the lazy dog")),
       [](const fs::path& archive) { ASSERT_TRUE(PatchBytes(archive, "lazy dog", "lazy cat")); },
       "Unable to unpack 'MyApi/z.txt': CRC error"},
      {"climbs out", File("../escaped.txt", "evil"), untouched,
       "Unable to unpack '../escaped.txt': an absolute name or a '..' element could lead outside the target "
       "directory"},
      {"link", SymbolicLink("MyApi/link", "/etc"), untouched,
       "Unable to unpack 'MyApi/link': symbolic links are not unpacked"},
      {"long name", File("MyApi/" + std::string(150, 'n'), "x"), untouched,
       "MyApi/" + std::string(150, 'n') + " name is too long"},
      {"method", Stored(File("MyApi/odd.bin", "content")),
       [](const fs::path& archive) { SetCompressionMethod(archive, 9); },
       "Unable to unpack 'MyApi/odd.bin': compression method 9 (Deflate64) is not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(WriteArchive(c.last));
    if (c.spoil) c.spoil(archive_);
    // The archive lies inside out_, so the snapshot has to wait until it is written and spoiled;
    // taken earlier, it would count the archive itself as a change.
    const auto before = Snapshot(out_);

    const vantle::Status status = Unzip(archive_.string(), out_.string());

    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().message, c.message);
    EXPECT_EQ(Snapshot(out_), before);
    EXPECT_EQ(ScratchLeftIn(out_), std::vector<std::string>{});
  }
}

TEST_F(EarlierResultTest, AFileThatCannotBeWrittenWholeLeavesEverythingAsItWas) {
  // The archive is written here, before any limit applies. Its last entry unpacks to 1 MiB, far
  // over the 64 KiB allowed below, while the other entries fit.
  ASSERT_TRUE(WriteArchive(File("MyApi/big.bin", std::string(1 << 20, 'b'))));
  const auto before = Snapshot(out_);

  // Files may not grow past 64 KiB there: the write fails as on a full disk.
  corvel::testing::ChildLimits limits;
  limits.fileSizeLimit = 64 * 1024;
  // A file size limit holds for a whole process, so the unpacking runs in a child. The outcome
  // comes back as text because the Status object stays in that process.
  const corvel::testing::ChildOutcome child = corvel::testing::RunInChild(
      [&] {
        const vantle::Status status = Unzip(archive_.string(), out_.string());
        return status ? std::string("unpacked") : status.error().message;
      },
      limits);

  // Passing a file size limit raises SIGXFSZ, which by default ends the process; a normal exit
  // shows that the failure came back as an error instead.
  EXPECT_TRUE(child.exitedNormally);
  EXPECT_EQ(child.output, "Unable to unpack 'MyApi/big.bin': unable to write: file too large");
  EXPECT_EQ(Snapshot(out_), before);
  EXPECT_EQ(ScratchLeftIn(out_), std::vector<std::string>{});
}

TEST_F(EarlierResultTest, AnEarlierFolderOfTheSDKGoesEvenWhenTheArchiveHasNone) {
  // The archive has no entry under MyApi, so its file name is the sole reason for clearing that
  // folder.
  ASSERT_TRUE(WriteZip(archive_, {File("NOTICE", "new notice")}));

  ASSERT_TRUE(Unzip(archive_.string(), out_.string()).has_value());

  EXPECT_FALSE(fs::exists(out_ / "MyApi"));
  EXPECT_EQ(ReadFile(out_ / "NOTICE"), "new notice");
  EXPECT_EQ(ScratchLeftIn(out_), std::vector<std::string>{});
}

TEST_F(EarlierResultTest, LeftoversOfAnUnpackingWhoseProcessDiedAreRemoved) {
  // The scratch name carries a process id, so a folder whose process is gone can be told from one
  // still in use.
  const std::string leftover = ".MyApi." + std::to_string(DeadProcess()) + ".unpack";
  PutFile(out_ / leftover / "tree" / "MyApi" / "half.go", "half");
  ASSERT_TRUE(WriteArchive(File("MyApi/api.go", "package api")));

  ASSERT_TRUE(Unzip(archive_.string(), out_.string()).has_value());

  EXPECT_FALSE(fs::exists(out_ / leftover));
  EXPECT_EQ(ReadFile(out_ / "MyApi" / "api.go"), "package api");
}

// Where the file system cannot swap two names, a run killed between moving
// the earlier SDK folder aside and renaming its own in leaves no MyApi, and
// the earlier one only in its scratch folder (an older one too, when another
// run had put its own there meanwhile). The next unpacking puts the last one
// back before removing the leftover: failing, it leaves the earlier SDK;
// succeeding, it replaces it.
TEST_F(EarlierResultTest, AnSDKFolderThatAKilledRunMovedAsideGoesBack) {
  // Both rounds end with a MyApi in place, put back or freshly unpacked, which the next round
  // needs for its snapshot and its rename.
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "an unpacking that fails" : "an unpacking that succeeds");
    const auto earlier = Snapshot(out_ / "MyApi");
    const fs::path leftover = out_ / (".MyApi." + std::to_string(DeadProcess()) + ".unpack");
    PutFile(leftover / "tree" / "MyApi" / "half.go", "half");
    PutFile(leftover / "earlier-0" / "README.md", "an older readme");
    // earlier-1 was moved aside after earlier-0, so it is the one to go back. Putting back
    // earlier-0 would show "an older readme" and fail the comparison.
    fs::rename(out_ / "MyApi", leftover / "earlier-1");
    ASSERT_TRUE(WriteArchive(fails ? SymbolicLink("MyApi/link", "/etc") : File("MyApi/api.go", "package api")));

    const vantle::Status status = Unzip(archive_.string(), out_.string());

    EXPECT_EQ(status.has_value(), !fails);
    if (fails) {
      EXPECT_EQ(Snapshot(out_ / "MyApi"), earlier);
    } else {
      EXPECT_EQ(ReadFile(out_ / "MyApi" / "api.go"), "package api");
      EXPECT_FALSE(fs::exists(out_ / "MyApi" / "half.go"));
    }
    EXPECT_EQ(ScratchLeftIn(out_), std::vector<std::string>{});
  }
}

// Two unpackings of two archives of the same SDK into the same directory at
// once: whichever places its tree last, the folder is one whole tree.
TEST_F(UnzipTest, UnpackingsAtOnceLeaveOneWholeTree) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  std::map<std::string, std::string> trees[2];
  fs::path archives[2];
  for (int which = 0; which < 2; ++which) {
    const std::string mark(1, static_cast<char>('A' + which));
    std::vector<Entry> entries{Directory("MyApi/")};
    for (int i = 0; i < 200; ++i) {
      // Both archives use the same 200 names with different contents, such as "A7" and "B7", so a
      // file from the wrong run is noticed. The only- file has a different name in each, so merged
      // folders would show 202 entries instead of 201.
      entries.push_back(File("MyApi/part" + std::to_string(i) + ".go", mark + std::to_string(i)));
      trees[which]["part" + std::to_string(i) + ".go"] = "1 644 " + mark + std::to_string(i);
    }
    entries.push_back(File("MyApi/only-" + mark + ".txt", mark));
    trees[which]["only-" + mark + ".txt"] = "1 644 " + mark;
    // The folder to replace is named after the archive, so both must be called MyApi.zip and
    // therefore need separate directories.
    archives[which] = dir_ / mark / "MyApi.zip";
    fs::create_directories(archives[which].parent_path());
    ASSERT_TRUE(WriteZip(archives[which], entries));
  }

  // The first round finds no MyApi in the target and the later ones replace the folder of the
  // round before, so both situations are raced.
  for (int round = 0; round < 5; ++round) {
    std::atomic<int> ready{0};
    vantle::Status outcomes[2];
    std::vector<std::thread> runs;
    for (int which = 0; which < 2; ++which) {
      // The index is captured by value because the loop changes it while the thread runs. Each
      // thread writes its own element of outcomes, which is read only after the joins.
      runs.emplace_back([&, which] {
        // Each thread reports in and waits for the other, so that the two unpackings start close
        // together and not one after the other.
        ++ready;
        while (ready < 2) std::this_thread::yield();
        outcomes[which] = Unzip(archives[which].string(), out.string());
      });
    }
    for (std::thread& run : runs) run.join();

    for (const vantle::Status& outcome : outcomes) EXPECT_TRUE(outcome.has_value()) << outcome.error().message;
    const auto tree = Snapshot(out / "MyApi");
    EXPECT_TRUE(tree == trees[0] || tree == trees[1]) << "round " << round << ": a mix of " << tree.size()
                                                      << " entries";
    EXPECT_EQ(ScratchLeftIn(out), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace corvel::utils
