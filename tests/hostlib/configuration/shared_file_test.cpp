// The host files shared with other writers: a change is applied to the file as
// it is now, under the file's lock; a lock that cannot be had leaves the file
// alone; a token refresh is skipped when another writer stored new tokens.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hostlib/configuration/core_config.hpp"
#include "hostlib/configuration/disk_persistor.hpp"
#include "hostlib/configuration/file_lock.hpp"
#include "robustness/child_process.hpp"
#include "support/host_settings.hpp"
#include "support/temp_dir.hpp"

namespace vantle::configuration {
namespace {

namespace fs = std::filesystem;
using corvel::testing::ReadFile;
using corvel::testing::TempDir;
using corvel::testing::WriteFile;
using nlohmann::json;

constexpr std::chrono::milliseconds kLockWait{200};

// Holds the flock of a lock file the way another process would: through its
// own open file description.
class ForeignHolder {
 public:
  explicit ForeignHolder(const fs::path& lockFile) : fd_(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~ForeignHolder() { ::close(fd_); }
  ForeignHolder(const ForeignHolder&) = delete;
  ForeignHolder& operator=(const ForeignHolder&) = delete;

 private:
  int fd_;
};

class SharedFileTest : public ::testing::Test {
 protected:
  SharedFileTest() {
    WriteFile(cf(), R"({"ConfigVersion": 3, "Target": "https://api.example.test", "AccessToken": "bearer old",)"
                    R"( "RefreshToken": "refresh-old", "SpaceFields": {"GUID": "s-1", "Name": "dev"}})");
    WriteFile(vt(), R"({"Region": "us-south", "IAMToken": "Bearer iam-old", "IAMRefreshToken": "iam-refresh-old"})");
  }

  fs::path cf() const { return dir_ / "cf.json"; }
  fs::path vt() const { return dir_ / "config.json"; }

  std::unique_ptr<ReadWriter> Open(std::chrono::milliseconds lockWait = kLockWait) {
    return NewCoreConfigFromPersistor(std::make_unique<DiskPersistor>(cf().string(), lockWait),
                                      std::make_unique<DiskPersistor>(vt().string(), lockWait), corvel::testing::TestHostSettings(),
                                      [this](const Error& error) { errors_.push_back(error.message); });
  }

  // Changes the file the way another program would, behind the store's back.
  static void EditFile(const fs::path& file, const std::function<void(json&)>& edit) {
    json content = json::parse(ReadFile(file));
    edit(content);
    WriteFile(file, content.dump(2));
  }

  TempDir dir_;
  std::vector<std::string> errors_;
};

TEST_F(SharedFileTest, AChangeKeepsWhatAnotherWriterStoredSinceTheLoad) {
  auto store = Open();
  ASSERT_EQ(store->CurrentSpaceFields().Name, "dev");  // loaded now
  EditFile(cf(), [](json& c) { c["SpaceFields"] = {{"GUID", "s-2"}, {"Name", "prod"}, {"AllowSSH", true}}; });
  EditFile(vt(), [](json& c) { c["Region"] = "eu-de"; c["Unknown"] = 7; });

  store->SetUAAToken("bearer new");
  store->SetUAARefreshToken("refresh-new");
  store->SetLocale("fr-FR");

  const json file = json::parse(ReadFile(cf()));
  EXPECT_EQ(file["SpaceFields"]["Name"], "prod");
  EXPECT_EQ(file["AccessToken"], "bearer new");
  EXPECT_EQ(file["RefreshToken"], "refresh-new");
  EXPECT_EQ(file["Locale"], "fr-FR");
  const json vtFile = json::parse(ReadFile(vt()));
  EXPECT_EQ(vtFile["Region"], "eu-de");
  EXPECT_EQ(vtFile["Unknown"], 7);
  EXPECT_EQ(vtFile["Locale"], "fr-FR");
  // The store's memory takes what the file holds now.
  EXPECT_EQ(store->CurrentSpaceFields().GUID, "s-2");
  EXPECT_EQ(store->Region(), "eu-de");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SharedFileTest, WithoutAnotherWriterTheBytesAreThoseOfTheWholeRecord) {
  auto locked = Open();
  locked->SetSpaceFields({"s-9", "qa", false});
  locked->SetUAAToken("bearer new");
  const std::string written = ReadFile(cf());

  // The same changes made to a record that is not read again give the same bytes.
  CFConfigData record;
  ASSERT_TRUE(record.Unmarshal(R"({"ConfigVersion": 3, "Target": "https://api.example.test",)"
                               R"( "AccessToken": "bearer old", "RefreshToken": "refresh-old",)"
                               R"( "SpaceFields": {"GUID": "s-1", "Name": "dev"}})"));
  record.SpaceFields = {"s-9", "qa", false};
  record.AccessToken = "bearer new";
  EXPECT_EQ(written, record.Marshal().value());
}

TEST_F(SharedFileTest, AFileThatNoLongerDecodesIsKeptAsABackupAndReplaced) {
  auto store = Open();
  ASSERT_EQ(store->UAAToken(), "bearer old");
  WriteFile(cf(), "{broken");

  store->SetUAAToken("bearer new");

  EXPECT_EQ(ReadFile(cf().string() + ".bak"), "{broken");
  const json file = json::parse(ReadFile(cf()));
  EXPECT_EQ(file["AccessToken"], "bearer new");
  EXPECT_EQ(file["SpaceFields"]["Name"], "dev");  // from memory
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SharedFileTest, ALockHeldElsewhereLeavesTheFileAloneAndTheChangeInMemory) {
  auto store = Open(kLockWait);
  ASSERT_EQ(store->UAAToken(), "bearer old");
  const std::string before = ReadFile(cf());
  {
    ForeignHolder holder(cf().string() + ".lock");
    store->SetUAAToken("bearer new");
  }
  EXPECT_EQ(ReadFile(cf()), before);
  EXPECT_EQ(store->UAAToken(), "bearer new");
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find(cf().string() + ".lock"), std::string::npos) << errors_[0];

  // Once the holder is gone the next change goes through, with both values.
  store->SetUAARefreshToken("refresh-new");
  const json file = json::parse(ReadFile(cf()));
  EXPECT_EQ(file["RefreshToken"], "refresh-new");
  EXPECT_EQ(errors_.size(), 1u);
}

// The lock file is made in the host's folder, beside the file's own name, even
// when that name is a link to a file kept elsewhere.
TEST_F(SharedFileTest, TheLockStaysBesideTheFilesNameWhenTheFileIsALink) {
  fs::create_directories(dir_ / "elsewhere");
  fs::rename(cf(), dir_ / "elsewhere" / "cf.json");
  fs::create_symlink(dir_ / "elsewhere" / "cf.json", cf());
  auto store = Open(kLockWait);
  ASSERT_EQ(store->UAAToken(), "bearer old");
  {
    ForeignHolder holder(cf().string() + ".lock");
    store->SetUAAToken("bearer new");
    EXPECT_EQ(errors_.size(), 1u);
  }
  store->SetUAAToken("bearer newer");
  EXPECT_TRUE(fs::is_symlink(cf()));
  EXPECT_EQ(json::parse(ReadFile(dir_ / "elsewhere" / "cf.json"))["AccessToken"], "bearer newer");
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere" / "cf.json.lock"));
}

// The new pairs the refreshes of these tests bring.
const TokenPair kNewUAAPair{"bearer new", "refresh-new"};
const IAMTokenPairs kNewIAMPairs{{"Bearer iam-new", "iam-refresh-new"}, {"bearer uaa-new", "uaa-refresh-new"}};

TEST_F(SharedFileTest, ARefreshTakesTheNewAccessTokenAnotherWriterStoredInsteadOfSpendingItsOwn) {
  auto store = Open();
  ASSERT_EQ(store->UAAToken(), "bearer old");
  ASSERT_EQ(store->IAMToken(), "Bearer iam-old");
  EditFile(cf(), [](json& c) { c["AccessToken"] = "bearer theirs"; c["RefreshToken"] = "refresh-theirs"; });
  EditFile(vt(), [](json& c) { c["IAMToken"] = "Bearer iam-theirs"; c["IAMRefreshToken"] = "iam-refresh-theirs"; });

  int refreshes = 0;
  EXPECT_TRUE(store->RefreshUAATokensOnce([&](const std::string&) -> Result<TokenPair> {
    ++refreshes;
    return kNewUAAPair;
  }));
  EXPECT_TRUE(store->RefreshIAMTokensOnce([&](const std::string&) -> Result<IAMTokenPairs> {
    ++refreshes;
    return kNewIAMPairs;
  }));

  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(store->UAAToken(), "bearer theirs");
  EXPECT_EQ(store->UAARefreshToken(), "refresh-theirs");
  EXPECT_EQ(store->IAMToken(), "Bearer iam-theirs");
  EXPECT_EQ(store->IAMRefreshToken(), "iam-refresh-theirs");
  EXPECT_TRUE(errors_.empty());
}

// The file holds a refresh token other than the one in memory, but still the
// access token that was refused: taking that token again would only be
// refused again. The refresh runs, with the refresh token the file holds.
TEST_F(SharedFileTest, ARefreshRunsWhenTheFileStillHoldsTheRefusedAccessToken) {
  auto store = Open();
  ASSERT_EQ(store->UAAToken(), "bearer old");
  ASSERT_EQ(store->IAMToken(), "Bearer iam-old");
  EditFile(cf(), [](json& c) { c["RefreshToken"] = "refresh-theirs"; });
  EditFile(vt(), [](json& c) { c["IAMRefreshToken"] = "iam-refresh-theirs"; });

  std::vector<std::string> sent;
  EXPECT_TRUE(store->RefreshUAATokensOnce([&](const std::string& refreshToken) -> Result<TokenPair> {
    sent.push_back(refreshToken);
    return kNewUAAPair;
  }));
  EXPECT_TRUE(store->RefreshIAMTokensOnce([&](const std::string& refreshToken) -> Result<IAMTokenPairs> {
    sent.push_back(refreshToken);
    return kNewIAMPairs;
  }));

  EXPECT_EQ(sent, (std::vector<std::string>{"refresh-theirs", "iam-refresh-theirs"}));
  const json cfFile = json::parse(ReadFile(cf()));
  EXPECT_EQ(cfFile["AccessToken"], "bearer uaa-new");
  EXPECT_EQ(cfFile["RefreshToken"], "uaa-refresh-new");
  const json vtFile = json::parse(ReadFile(vt()));
  EXPECT_EQ(vtFile["IAMToken"], "Bearer iam-new");
  EXPECT_EQ(vtFile["IAMRefreshToken"], "iam-refresh-new");
  EXPECT_EQ(store->UAAToken(), "bearer uaa-new");
  EXPECT_TRUE(errors_.empty());
}

// Counts the names renamed into a folder: each save of a configuration file
// is one rename of its temporary file over it.
class RenameWatch {
 public:
  explicit RenameWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO), 0);
  }
  ~RenameWatch() { ::close(fd_); }
  RenameWatch(const RenameWatch&) = delete;
  RenameWatch& operator=(const RenameWatch&) = delete;

  // How often each name was the target of a rename so far.
  std::map<std::string, int> Renamed() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        ++renamed_[event->name];
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return renamed_;
  }

 private:
  int fd_;
  std::map<std::string, int> renamed_;
};

// The temporary files beside `file` ("." + its name + ".tmp-...").
std::vector<fs::path> TemporaryFilesBeside(const fs::path& file) {
  std::vector<fs::path> found;
  const std::string prefix = "." + file.filename().string() + ".tmp-";
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  }
  return found;
}

bool HeldByAnother(const fs::path& file) {
  const int fd = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;  // no lock file: never locked
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

TEST_F(SharedFileTest, AUAARefreshIsMadeReadyUnderTheLockAndStoredWithOneWrite) {
  auto store = Open(kLockWait);
  ASSERT_EQ(store->UAAToken(), "bearer old");
  EditFile(cf(), [](json& c) { c["SpaceFields"]["Name"] = "renamed"; });
  const auto sizeBefore = fs::file_size(cf());
  RenameWatch watch(dir_.path());

  const Status refreshed = store->RefreshUAATokensOnce([&](const std::string& refreshToken) -> Result<TokenPair> {
    EXPECT_EQ(refreshToken, "refresh-old");
    // Before the token goes out, the file's next content has its room on the
    // disk, and another writer is kept out until the new pair is stored.
    const auto prepared = TemporaryFilesBeside(cf());
    EXPECT_EQ(prepared.size(), 1u);
    for (const fs::path& file : prepared) EXPECT_GT(fs::file_size(file), sizeBefore);
    EXPECT_TRUE(HeldByAnother(cf()));
    return kNewUAAPair;
  });

  ASSERT_TRUE(refreshed) << refreshed.error().message;
  EXPECT_TRUE(errors_.empty());
  const json file = json::parse(ReadFile(cf()));
  EXPECT_EQ(file["AccessToken"], "bearer new");
  EXPECT_EQ(file["RefreshToken"], "refresh-new");
  EXPECT_EQ(file["SpaceFields"]["Name"], "renamed");
  // Both tokens came with one replacement of the file: no reader ever saw
  // the new access token beside the spent refresh token.
  EXPECT_EQ(watch.Renamed(), (std::map<std::string, int>{{"cf.json", 1}}));
  EXPECT_TRUE(TemporaryFilesBeside(cf()).empty());
  EXPECT_FALSE(HeldByAnother(cf()));
}

TEST_F(SharedFileTest, AnIAMRefreshMakesBothFilesReadyAndWritesEachOnce) {
  auto store = Open(kLockWait);
  ASSERT_EQ(store->IAMToken(), "Bearer iam-old");
  RenameWatch watch(dir_.path());

  const Status refreshed = store->RefreshIAMTokensOnce([&](const std::string& refreshToken) -> Result<IAMTokenPairs> {
    EXPECT_EQ(refreshToken, "iam-refresh-old");
    EXPECT_EQ(TemporaryFilesBeside(vt()).size(), 1u);
    EXPECT_EQ(TemporaryFilesBeside(cf()).size(), 1u);
    EXPECT_TRUE(HeldByAnother(vt()));
    EXPECT_TRUE(HeldByAnother(cf()));
    return kNewIAMPairs;
  });

  ASSERT_TRUE(refreshed) << refreshed.error().message;
  EXPECT_EQ(watch.Renamed(), (std::map<std::string, int>{{"cf.json", 1}, {"config.json", 1}}));
  const json vtFile = json::parse(ReadFile(vt()));
  EXPECT_EQ(vtFile["IAMToken"], "Bearer iam-new");
  EXPECT_EQ(vtFile["IAMRefreshToken"], "iam-refresh-new");
  EXPECT_EQ(vtFile["Region"], "us-south");
  const json cfFile = json::parse(ReadFile(cf()));
  EXPECT_EQ(cfFile["AccessToken"], "bearer uaa-new");
  EXPECT_EQ(cfFile["RefreshToken"], "uaa-refresh-new");
  EXPECT_EQ(store->IAMToken(), "Bearer iam-new");
  EXPECT_EQ(store->UAARefreshToken(), "uaa-refresh-new");
}

TEST_F(SharedFileTest, AFailedRefreshLeavesTheFilesAsTheyWere) {
  auto store = Open(kLockWait);
  ASSERT_EQ(store->UAAToken(), "bearer old");
  const std::string before = ReadFile(cf());
  const Status refreshed = store->RefreshUAATokensOnce(
      [](const std::string&) -> Result<TokenPair> { return Fail("Invalid token: expired"); });
  ASSERT_FALSE(refreshed);
  EXPECT_EQ(refreshed.error().message, "Invalid token: expired");
  EXPECT_EQ(ReadFile(cf()), before);
  EXPECT_TRUE(TemporaryFilesBeside(cf()).empty());
  EXPECT_FALSE(HeldByAnother(cf()));
  EXPECT_TRUE(errors_.empty());  // the caller reports it, not the store
}

// Whatever keeps the new pair from being stored ends the refresh before the
// token is sent, with the reason; the files stay as they were.
struct UnpreparedCase {
  const char* name;
  // Sets the fault up in the test's folder; what it returns lives until the end.
  std::function<std::shared_ptr<void>(const fs::path& dir)> arrange;
  bool iam;                // an IAM refresh (both files) rather than a UAA one
  const char* reasonPart;  // found in the error
};

void PrintTo(const UnpreparedCase& c, std::ostream* out) { *out << c.name; }

class RefreshNotSentTest : public SharedFileTest, public ::testing::WithParamInterface<UnpreparedCase> {};

TEST_P(RefreshNotSentTest, TheTokenIsNotSentAndTheReasonIsGiven) {
  const UnpreparedCase& c = GetParam();
  auto store = Open(kLockWait);
  ASSERT_EQ(store->UAAToken(), "bearer old");
  ASSERT_EQ(store->IAMToken(), "Bearer iam-old");
  const std::string cfBefore = ReadFile(cf());
  const std::string vtBefore = ReadFile(vt());
  const std::shared_ptr<void> fault = c.arrange(dir_.path());

  bool sent = false;
  Status refreshed;
  if (c.iam) {
    refreshed = store->RefreshIAMTokensOnce([&](const std::string&) -> Result<IAMTokenPairs> {
      sent = true;
      return kNewIAMPairs;
    });
  } else {
    refreshed = store->RefreshUAATokensOnce([&](const std::string&) -> Result<TokenPair> {
      sent = true;
      return kNewUAAPair;
    });
  }

  EXPECT_FALSE(sent);
  ASSERT_FALSE(refreshed);
  EXPECT_NE(refreshed.error().message.find(c.reasonPart), std::string::npos) << refreshed.error().message;
  ASSERT_EQ(errors_.size(), 1u);  // and the store's callback heard of it
  EXPECT_EQ(errors_[0], refreshed.error().message);
  EXPECT_EQ(ReadFile(cf()), cfBefore);
  EXPECT_EQ(ReadFile(vt()), vtBefore);
  EXPECT_TRUE(TemporaryFilesBeside(cf()).empty());
  EXPECT_TRUE(TemporaryFilesBeside(vt()).empty());
  EXPECT_FALSE(fs::exists(dir_ / "planted"));  // nothing made where a link points
  EXPECT_FALSE(HeldByAnother(vt()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshNotSentTest,
    ::testing::Values(
        UnpreparedCase{"LockHeldElsewhere",
                       [](const fs::path& dir) -> std::shared_ptr<void> {
                         return std::make_shared<ForeignHolder>(dir / "cf.json.lock");
                       },
                       false, "cf.json.lock for more than 200 ms"},
        UnpreparedCase{"LockFileIsADanglingLink",
                       [](const fs::path& dir) -> std::shared_ptr<void> {
                         fs::create_symlink(dir / "planted", dir / "cf.json.lock");
                         return nullptr;
                       },
                       false, "cf.json.lock is a symbolic link, not a regular file"},
        // The VT file is made ready first; the Cloud Foundry file then fails,
        // and the VT file's preparation is undone before anything is sent.
        UnpreparedCase{"SecondFileOfAnIAMRefresh",
                       [](const fs::path& dir) -> std::shared_ptr<void> {
                         fs::create_directory(dir / "cf.json.lock");
                         return nullptr;
                       },
                       true, "cf.json.lock is a directory, not a regular file"}),
    [](const ::testing::TestParamInfo<UnpreparedCase>& info) { return std::string(info.param.name); });

// A file-size limit stands for a disk that is almost full: the file may grow a
// little, but not by the room a new pair is given.
TEST_F(SharedFileTest, ARefreshWhoseFileCannotGetRoomIsNotSent) {
  const auto limit = static_cast<off_t>(fs::file_size(cf()) + 512);
  const std::string before = ReadFile(cf());
  const corvel::testing::ChildOutcome outcome = corvel::testing::RunInChild(
      [&] {
        auto store = Open(kLockWait);
        bool sent = false;
        const Status refreshed = store->RefreshUAATokensOnce([&](const std::string&) -> Result<TokenPair> {
          sent = true;
          return kNewUAAPair;
        });
        return std::string(sent ? "sent; " : "not sent; ") + (refreshed ? "stored" : refreshed.error().message);
      },
      {.fileSizeLimit = limit});

  ASSERT_TRUE(outcome.exitedNormally);
  EXPECT_EQ(outcome.output, "not sent; write " + cf().string() + ": file too large");
  EXPECT_EQ(ReadFile(cf()), before);
  EXPECT_TRUE(TemporaryFilesBeside(cf()).empty());
}

TEST(FileLock, IsReEntrantForItsThreadAndExclusiveForOthers) {
  TempDir dir;
  const std::string file = (dir / "config.json").string();
  FileLock lock(file, kLockWait);
  auto outer = lock.Acquire();
  ASSERT_TRUE(outer);
  auto inner = lock.Acquire();
  ASSERT_TRUE(inner);

  // Another thread of the process waits as another process would, and gives up.
  bool otherGotIt = true;
  std::thread([&] { otherGotIt = lock.Acquire().has_value(); }).join();
  EXPECT_FALSE(otherGotIt);
  FileLock elsewhere(file, kLockWait);  // another open file description
  EXPECT_FALSE(elsewhere.Acquire());

  *inner = FileLock::Held();
  EXPECT_FALSE(elsewhere.Acquire());  // the outer hold still counts
  *outer = FileLock::Held();
  EXPECT_TRUE(elsewhere.Acquire());
}

}  // namespace
}  // namespace vantle::configuration
