// The host files shared with other writers: a change is applied to the file as
// it is now, under the file's lock; a lock that cannot be had leaves the file
// alone; a token refresh is skipped when another writer stored new tokens.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hostlib/configuration/core_config.hpp"
#include "hostlib/configuration/disk_persistor.hpp"
#include "hostlib/configuration/file_lock.hpp"
#include "support/temp_dir.hpp"

namespace vantle::configuration {
namespace {

namespace fs = std::filesystem;
using corvel::testing::ReadFile;
using corvel::testing::TempDir;
using corvel::testing::WriteFile;
using nlohmann::json;

constexpr std::chrono::milliseconds kShortWait{200};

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
                                      std::make_unique<DiskPersistor>(vt().string(), lockWait),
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
  auto store = Open(kShortWait);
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

TEST_F(SharedFileTest, TheLockIsTakenBesideTheFileALinkLeadsTo) {
  fs::create_directories(dir_ / "elsewhere");
  fs::rename(cf(), dir_ / "elsewhere" / "cf.json");
  fs::create_symlink(dir_ / "elsewhere" / "cf.json", cf());
  auto store = Open(kShortWait);
  ASSERT_EQ(store->UAAToken(), "bearer old");
  {
    ForeignHolder holder(dir_ / "elsewhere" / "cf.json.lock");
    store->SetUAAToken("bearer new");
    EXPECT_EQ(errors_.size(), 1u);
  }
  store->SetUAAToken("bearer newer");
  EXPECT_TRUE(fs::is_symlink(cf()));
  EXPECT_EQ(json::parse(ReadFile(dir_ / "elsewhere" / "cf.json"))["AccessToken"], "bearer newer");
}

TEST_F(SharedFileTest, ARefreshIsSkippedWhenTheFileHoldsOtherTokens) {
  auto store = Open();
  ASSERT_EQ(store->UAAToken(), "bearer old");
  ASSERT_EQ(store->IAMToken(), "Bearer iam-old");
  EditFile(cf(), [](json& c) { c["AccessToken"] = "bearer theirs"; c["RefreshToken"] = "refresh-theirs"; });
  EditFile(vt(), [](json& c) { c["IAMRefreshToken"] = "iam-refresh-theirs"; });

  int refreshes = 0;
  const auto refresh = [&] {
    ++refreshes;
    return Status{};
  };
  EXPECT_TRUE(store->RefreshUAATokensOnce(refresh));
  EXPECT_TRUE(store->RefreshIAMTokensOnce(refresh));

  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(store->UAAToken(), "bearer theirs");
  EXPECT_EQ(store->UAARefreshToken(), "refresh-theirs");
  EXPECT_EQ(store->IAMRefreshToken(), "iam-refresh-theirs");
}

TEST_F(SharedFileTest, ARefreshRunsUnderTheLockWhenTheFileHoldsTheSameTokens) {
  auto store = Open(kShortWait);
  ASSERT_EQ(store->UAAToken(), "bearer old");
  EditFile(cf(), [](json& c) { c["SpaceFields"]["Name"] = "renamed"; });

  const Status refreshed = store->RefreshUAATokensOnce([&] {
    // Held: another writer is kept out for the whole refresh.
    const int fd = ::open((cf().string() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
    store->SetUAAToken("bearer new");  // the store's own setter takes the lock again
    store->SetUAARefreshToken("refresh-new");
    return Status{};
  });

  ASSERT_TRUE(refreshed);
  EXPECT_TRUE(errors_.empty());
  const json file = json::parse(ReadFile(cf()));
  EXPECT_EQ(file["AccessToken"], "bearer new");
  EXPECT_EQ(file["RefreshToken"], "refresh-new");
  EXPECT_EQ(file["SpaceFields"]["Name"], "renamed");
}

TEST_F(SharedFileTest, ARefreshWhoseLockCannotBeHadFailsWithoutRunning) {
  auto store = Open(kShortWait);
  ASSERT_EQ(store->UAAToken(), "bearer old");
  ForeignHolder holder(cf().string() + ".lock");
  bool ran = false;
  const Status refreshed = store->RefreshUAATokensOnce([&] {
    ran = true;
    return Status{};
  });
  EXPECT_FALSE(refreshed);
  EXPECT_FALSE(ran);
}

TEST(FileLock, IsReEntrantForItsThreadAndExclusiveForOthers) {
  TempDir dir;
  const std::string file = (dir / "config.json").string();
  FileLock lock(file, kShortWait);
  auto outer = lock.Acquire();
  ASSERT_TRUE(outer);
  auto inner = lock.Acquire();
  ASSERT_TRUE(inner);

  // Another thread of the process waits as another process would, and gives up.
  bool otherGotIt = true;
  std::thread([&] { otherGotIt = lock.Acquire().has_value(); }).join();
  EXPECT_FALSE(otherGotIt);
  FileLock elsewhere(file, kShortWait);  // another open file description
  EXPECT_FALSE(elsewhere.Acquire());

  *inner = FileLock::Held();
  EXPECT_FALSE(elsewhere.Acquire());  // the outer hold still counts
  *outer = FileLock::Held();
  EXPECT_TRUE(elsewhere.Acquire());
}

}  // namespace
}  // namespace vantle::configuration
