// A token refresh on a bad day never logs the user out: corvel-local refreshes
// an expired token against a stand-in whose refresh tokens are good for one
// refresh, while a signal arrives, the disk has no room or the lock file is a
// link. Either the new pair is stored, or the refresh token was never sent.
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/example_world.hpp"
#include "e2e/background_process.hpp"
#include "robustness/single_use_world.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace corvel::e2e {
namespace {

namespace fs = std::filesystem;
using corvel::testing::ReadFile;
using corvel::testing::TempDir;
using corvel::testing::WriteFile;
using nlohmann::json;

const std::vector<std::string> kValidate = {"validate", "petstore.yaml", "-f"};

class RefreshFaultsTest : public SingleUseWorldTest {
 protected:
  void SetUp() override {
    SingleUseWorldTest::SetUp();
    fs::copy_file(ExampleWorld::Examples() / "petstore.yaml", work_ / "petstore.yaml");
  }

  std::unique_ptr<BackgroundProcess> StartCorvel(const std::vector<std::string>& args,
                                                 std::optional<off_t> fileSizeLimit = std::nullopt) const {
    return std::make_unique<BackgroundProcess>(corvel::testing::PathFromEnvironment("CORVEL_LOCAL_BINARY").string(), args, Environment(), work_.str(), fileSizeLimit);
  }

  // Temporary files beside the Cloud Foundry file.
  std::vector<fs::path> PreparedFiles() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(CFFile().parent_path())) {
      if (entry.path().filename().string().find(".tmp-") != std::string::npos) found.push_back(entry.path());
    }
    return found;
  }

  // The statuses of the refresh requests the stand-in has answered so far. A
  // request is logged before its answer leaves, so a run that has ended is in.
  std::vector<int> Refreshes() const {
    std::vector<int> statuses;
    std::ifstream in(RequestLogFile());
    for (std::string line; std::getline(in, line);) {
      const json record = json::parse(line);
      if (record.value("path", "") == "/oauth/token") statuses.push_back(record.value("status", 0));
    }
    return statuses;
  }
};

// The stand-in has spent the refresh token and holds its answer back; the
// signal arrives while corvel-local waits for it. The new pair is stored
// before the signal ends the run as it always would.
class SignalDuringRefreshTest : public RefreshFaultsTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalDuringRefreshTest, TheNewPairIsStoredThenTheSignalEndsTheRun) {
  const int signal = GetParam();
  LogInWithStaleToken();
  const std::string spentRefreshToken = StoredCF()["RefreshToken"];
  service_->Answers().HoldTokenAnswers();

  auto run = StartCorvel(kValidate);
  ASSERT_EQ(run->failure(), "");
  ASSERT_TRUE(service_->Answers().WaitUntilHeld());
  run->Signal(signal);
  service_->Answers().Release();
  const Ending ending = run->Wait();

  EXPECT_EQ(ending.signal, signal) << ending.out << ending.err;
  EXPECT_EQ(Refreshes(), std::vector<int>{200});
  const json stored = StoredCF();
  EXPECT_EQ(stored["AccessToken"].get<std::string>().rfind("bearer ey", 0), 0u) << stored.dump();
  EXPECT_NE(stored["RefreshToken"], spentRefreshToken);
  EXPECT_NE(stored["RefreshToken"], "");

  // The stored pair works: the next run needs no refresh.
  const ProcessOutcome next = Corvel(kValidate);
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_EQ(Refreshes(), std::vector<int>{200});
}

// The first signal says why the run waits; a second one, while the answer is
// still held back, ends the run at once and says what that may cost.
TEST_P(SignalDuringRefreshTest, ASecondSignalEndsTheRunAtOnce) {
  const int signal = GetParam();
  LogInWithStaleToken();
  const std::string before = ReadFile(CFFile());
  service_->Answers().HoldTokenAnswers();

  auto run = StartCorvel(kValidate);
  ASSERT_EQ(run->failure(), "");
  ASSERT_TRUE(service_->Answers().WaitUntilHeld());
  run->Signal(signal);
  ASSERT_TRUE(run->AwaitError("Waiting for the token server's answer, so that the new login is kept; "
                              "press Ctrl-C again to quit now."));
  run->Signal(signal);
  const Ending ending = run->Wait();
  service_->Answers().Release();

  EXPECT_EQ(ending.signal, signal) << ending.out << ending.err;
  EXPECT_NE(ending.err.find("Quitting now: the login may have to be renewed with 'vantle login'."), std::string::npos)
      << ending.err;
  EXPECT_EQ(ReadFile(CFFile()), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringRefreshTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

// SIGKILL cannot be held: killed while the answer is on its way, corvel-local
// leaves the file whole, with the pair it held, and the prepared file beside
// it, which the next refresh of that file removes. (The stand-in has spent the
// refresh token by then: only the token server could keep that login.)
TEST_F(RefreshFaultsTest, AKillWhileTheAnswerIsHeldLeavesTheFileWholeAndTheNextRunTidiesUp) {
  LogInWithStaleToken();
  const std::string before = ReadFile(CFFile());
  service_->Answers().HoldTokenAnswers();
  auto run = StartCorvel(kValidate);
  ASSERT_TRUE(service_->Answers().WaitUntilHeld());
  run->Signal(SIGKILL);
  EXPECT_EQ(run->Wait().signal, SIGKILL);
  service_->Answers().Release();

  EXPECT_EQ(ReadFile(CFFile()), before);
  EXPECT_EQ(PreparedFiles().size(), 1u);

  Corvel(kValidate);
  EXPECT_TRUE(PreparedFiles().empty());
}

// A small file system of its own for the Cloud Foundry file's folder, unmounted
// at the end; none when this test may not mount one.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder);
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k,mode=0700") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }

  // Fills the file system up to `keep` bytes, with a file that Drain removes.
  void Fill(std::uintmax_t keep) const {
    struct statvfs info {};
    ASSERT_EQ(::statvfs(folder_.c_str(), &info), 0);
    const std::uintmax_t available = static_cast<std::uintmax_t>(info.f_bavail) * info.f_frsize;
    ASSERT_GT(available, keep);
    WriteFile(folder_ / "filler", std::string(available - keep, 'x'));
  }
  void Drain() const { fs::remove(folder_ / "filler"); }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

// The disk has room for the file as it is, but not for the room a new pair is
// given: the run ends before the refresh token is sent, and says why. Once
// there is room, the same refresh token still works.
TEST_F(RefreshFaultsTest, ADiskWithoutRoomEndsTheRunBeforeTheRefresh) {
  SmallFileSystem small(CFFile().parent_path());
  LogInWithStaleToken();
  const std::string before = ReadFile(CFFile());
  Ending ending;
  std::string reason;
  if (small.Mounted()) {
    small.Fill(8 * 1024);
    ending = StartCorvel(kValidate)->Wait();
    reason = "no space left on device";
  } else {
    // Without a file system of its own, a file-size limit stands for the full disk.
    ending = StartCorvel(kValidate, static_cast<off_t>(before.size() + 1024))->Wait();
    reason = "file too large";
  }

  EXPECT_EQ(ending.status, 1) << ending.out << ending.err;
  EXPECT_NE(ending.out.find("Configuration error: write " + CFFile().string() + ": " + reason), std::string::npos)
      << ending.out;
  EXPECT_TRUE(Refreshes().empty());
  EXPECT_EQ(ReadFile(CFFile()), before);
  EXPECT_TRUE(PreparedFiles().empty());

  small.Drain();
  const ProcessOutcome next = Corvel(kValidate);
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_EQ(Refreshes(), std::vector<int>{200});
}

// A link planted at the lock file's name is never followed: the run ends
// naming the lock file, and nothing appears where the link points.
TEST_F(RefreshFaultsTest, ALockFileThatIsADanglingLinkEndsTheRunNamingIt) {
  LogInWithStaleToken();
  TempDir elsewhere;
  const fs::path lock = CFFile().string() + ".lock";
  fs::create_symlink(elsewhere / "planted", lock);
  const std::string before = ReadFile(CFFile());

  const ProcessOutcome outcome = Corvel(kValidate);

  EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
  EXPECT_NE(outcome.out.find("Configuration error: lock file " + lock.string() +
                             " is a symbolic link, not a regular file"),
            std::string::npos)
      << outcome.out;
  EXPECT_FALSE(fs::exists(elsewhere / "planted"));
  EXPECT_TRUE(Refreshes().empty());
  EXPECT_EQ(ReadFile(CFFile()), before);
}

}  // namespace
}  // namespace corvel::e2e
