// The lock file beside a host configuration file: only a regular file at
// "<file>.lock" is ever opened or made, and whatever else stands there is an
// error that names it.
#include "hostlib/configuration/file_lock.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "hostlib/platform/interrupt_hold.hpp"
#include "support/temp_dir.hpp"

namespace vantle::configuration {
namespace {

namespace fs = std::filesystem;
using corvel::testing::ReadFile;
using corvel::testing::TempDir;
using corvel::testing::WriteFile;

constexpr std::chrono::milliseconds kShortWait{200};

struct PlantedCase {
  const char* name;
  // Puts something at the lock file's name; `outside` is a folder that is not the host's.
  std::function<void(const fs::path& lock, const fs::path& outside)> plant;
  const char* what;  // the error after "lock file <path> "
};

class PlantedLockTest : public ::testing::TestWithParam<PlantedCase> {
 protected:
  TempDir host_;
  TempDir outside_;
};

TEST_P(PlantedLockTest, IsAnErrorNamingTheLockFileAndNothingIsMadeThroughIt) {
  const fs::path file = host_ / "config.json";
  const fs::path lock = host_ / "config.json.lock";
  WriteFile(outside_ / "victim", "precious");
  GetParam().plant(lock, outside_.path());

  FileLock fileLock(file.string(), kShortWait);
  const auto held = fileLock.Acquire();

  ASSERT_FALSE(held);
  EXPECT_EQ(held.error().message, "lock file " + lock.string() + " " + GetParam().what);
  EXPECT_FALSE(fs::exists(outside_ / "made-through-link"));
  EXPECT_EQ(ReadFile(outside_ / "victim"), "precious");
  const int fd = ::open((outside_ / "victim").c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // and nothing took the flock of the link's file
  ::close(fd);
  EXPECT_FALSE(fs::exists(file));
}

INSTANTIATE_TEST_SUITE_P(
    WhatStandsThere, PlantedLockTest,
    ::testing::Values(
        PlantedCase{"DanglingLink",
                    [](const fs::path& lock, const fs::path& outside) {
                      fs::create_symlink(outside / "made-through-link", lock);
                    },
                    "is a symbolic link, not a regular file"},
        PlantedCase{"LinkToAnotherFile",
                    [](const fs::path& lock, const fs::path& outside) { fs::create_symlink(outside / "victim", lock); },
                    "is a symbolic link, not a regular file"},
        PlantedCase{"Directory", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); },
                    "is a directory, not a regular file"},
        PlantedCase{"Fifo", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
                    "is not a regular file"}),
    [](const ::testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

TEST(FileLock, MakesAMissingLockFileAsARegularFileForItsOwner) {
  TempDir host;
  FileLock lock((host / "config.json").string(), kShortWait);
  ASSERT_TRUE(lock.Acquire());
  struct stat info {};
  ASSERT_EQ(::lstat((host / "config.json.lock").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Left by a run under sudo: the lock file is there and cannot be opened, and
// the message names it rather than the file it guards.
TEST(FileLock, ALockFileThatCannotBeOpenedIsTheOneNamed) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  TempDir host;
  WriteFile(host / "config.json.lock", "");
  fs::permissions(host / "config.json.lock", fs::perms::none);
  FileLock lock((host / "config.json").string(), kShortWait);
  const auto held = lock.Acquire();
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error().message, "open " + (host / "config.json.lock").string() + ": permission denied");
}

TEST(FileLock, ControlCharactersInTheNameAreShownEscaped) {
  TempDir host;
  const fs::path folder = host / "home\x1b[2J";
  fs::create_directory(folder);
  fs::create_directory(folder / "config.json.lock");
  FileLock lock((folder / "config.json").string(), kShortWait);
  const auto held = lock.Acquire();
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error().message,
            "lock file " + host.str() + "/home\\x1b[2J/config.json.lock is a directory, not a regular file");
}

// Threads of one process take turns through the lock's own mutex before the
// lock file: a wait run out there names the thread, not another process.
TEST(FileLock, AWaitRunOutByAnotherThreadNamesTheThread) {
  TempDir host;
  const fs::path file = host / "config.json";
  FileLock lock(file.string(), kShortWait);
  const auto held = lock.Acquire();
  ASSERT_TRUE(held);
  std::string refusal;
  std::thread([&] {
    const auto other = lock.Acquire();
    if (!other) refusal = other.error().message;
  }).join();
  EXPECT_EQ(refusal, "lock " + file.string() + ": another thread of this process has held " + file.string() +
                         ".lock for more than 200 ms");
}

// A Ctrl-C held while a refresh waits for the lock ends the wait at once: the
// command can then end as the signal asks.
TEST(FileLock, APendingInterruptEndsTheWait) {
  TempDir host;
  const fs::path file = host / "config.json";
  FileLock other(file.string(), kShortWait);
  auto otherHolds = other.Acquire();
  ASSERT_TRUE(otherHolds);
  EXPECT_EXIT(
      {
        FileLock waiter(file.string(), std::chrono::minutes(10));
        InterruptHold hold;
        raise(SIGINT);
        const auto held = waiter.Acquire();
        _exit(!held && held.error().message == "lock " + file.string() + ": interrupted while waiting for " +
                                                   file.string() + ".lock"
                  ? 0
                  : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vantle::configuration
