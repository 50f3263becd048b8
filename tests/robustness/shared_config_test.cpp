// The host's configuration files shared with other processes: real processes
// change them at the same time as corvel-local, and nothing any of them stored
// is lost. corvel-local talks to corvel-devservice on the fixed local port.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "e2e/corvel_process.hpp"
#include "e2e/example_world.hpp"
#include "e2e/login_state.hpp"
#include "hostlib/configuration/core_config.hpp"
#include "robustness/single_use_world.hpp"
#include "support/host_settings.hpp"
#include "support/temp_dir.hpp"

namespace corvel::e2e {
namespace {

namespace fs = std::filesystem;
using corvel::testing::ReadFile;
using corvel::testing::WriteFile;
using nlohmann::json;

constexpr int kProcesses = 8;

class SharedConfigTest : public SingleUseWorldTest {
 protected:
  // The token requests the service answered, by status.
  std::map<int, int> TokenRequests() {
    service_->Stop();  // the log is complete
    std::map<int, int> statuses;
    std::ifstream in(RequestLogFile());
    for (std::string line; std::getline(in, line);) {
      const json record = json::parse(line);
      if (record.value("service", "") == "uaa" && record.value("path", "") == "/oauth/token") {
        ++statuses[record.value("status", 0)];
      }
    }
    return statuses;
  }

  // Runs `args` in kProcesses corvel-local processes at once.
  std::vector<ProcessOutcome> RunConcurrently(const std::vector<std::string>& args) {
    std::vector<ProcessOutcome> outcomes(kProcesses);
    std::vector<std::thread> runs;
    for (int i = 0; i < kProcesses; ++i) {
      runs.emplace_back([&, i] { outcomes[i] = Corvel(args); });
    }
    for (std::thread& run : runs) run.join();
    return outcomes;
  }
};

TEST_F(SharedConfigTest, EightRunsWithAnExpiredTokenSpendOneRefresh) {
  LogInWithStaleToken();
  std::filesystem::copy_file(ExampleWorld::Examples() / "petstore.yaml", work_ / "petstore.yaml");

  for (const ProcessOutcome& outcome : RunConcurrently({"validate", "petstore.yaml", "-f"})) {
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  }
  const std::map<int, int> oneRefresh = {{200, 1}};
  EXPECT_EQ(TokenRequests(), oneRefresh);
  EXPECT_EQ(StoredCF()["AccessToken"].get<std::string>().rfind("bearer ey", 0), 0u);
}

// `sdk list` holds two clients that check applications at once; both find the
// token expired in every run, and still one refresh serves all eight runs.
TEST_F(SharedConfigTest, EightListRunsWithAnExpiredTokenSpendOneRefresh) {
  LogInWithStaleToken();

  for (const ProcessOutcome& outcome : RunConcurrently({"list"})) {
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  }
  const std::map<int, int> oneRefresh = {{200, 1}};
  EXPECT_EQ(TokenRequests(), oneRefresh);
}

TEST_F(SharedConfigTest, AWriterChangingTheSpaceDuringARefreshKeepsItsChange) {
  // A token server that, while corvel-local waits for it, has the targeted space
  // changed the way the host CLI does it in a second terminal.
  httplib::Server uaa;
  const fs::path cfFile = CFConfigFile(home_.path());
  uaa.Post("/oauth/token", [&](const httplib::Request&, httplib::Response& response) {
    json stored = json::parse(ReadFile(cfFile));
    stored["SpaceFields"] = {{"GUID", ExampleWorld::kEmptySpaceGUID}, {"Name", "empty"}, {"AllowSSH", false}};
    WriteFile(cfFile, stored.dump(2));
    response.set_content(json{{"access_token", ExampleWorld::AccessToken()},
                              {"token_type", "bearer"},
                              {"refresh_token", "next-refresh"}}
                             .dump(),
                         "application/json");
  });
  const int port = uaa.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { uaa.listen_after_bind(); });
  LogInWithStaleToken("http://127.0.0.1:" + std::to_string(port));

  const ProcessOutcome outcome = Corvel({"list"});
  uaa.stop();
  serving.join();

  EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  const json stored = StoredCF();
  EXPECT_EQ(stored["SpaceFields"]["Name"], "empty");
  EXPECT_EQ(stored["SpaceFields"]["GUID"], ExampleWorld::kEmptySpaceGUID);
  EXPECT_EQ(stored["AccessToken"], "bearer " + ExampleWorld::AccessToken());
  EXPECT_EQ(stored["RefreshToken"], "next-refresh");
}

TEST_F(SharedConfigTest, AKilledLockHolderDoesNotBlockTheNextRun) {
  LogInWithStaleToken();
  // The lock the store takes: flock on "<file>.lock" beside the file.
  const std::string lockPath = CFConfigFile(home_.path()).string() + ".lock";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // Holds the Cloud Foundry file's lock until it is killed. Only system calls
    // here: the stand-in's threads may hold the allocator's lock at the fork.
    ::close(ready[0]);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const char state = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    if (::write(ready[1], &state, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(state, 'y');
  ASSERT_EQ(::kill(holder, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);

  // The refresh needs the lock; the kernel released it with the holder.
  const ProcessOutcome outcome = Corvel({"list"});
  EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_EQ(StoredCF()["AccessToken"].get<std::string>().rfind("bearer ey", 0), 0u);
}

// Each process sets its own keys in both files, all at once.
void SetOwnKeys(const fs::path& home, int index) {
  bool failed = false;
  auto store = vantle::configuration::NewCoreConfigFromPath(
      CFConfigFile(home).string(), VTConfigFile(home).string(), corvel::testing::TestHostSettings(), [&](const vantle::Error&) { failed = true; });
  const std::string name = "repo-" + std::to_string(index);
  store->SetPluginRepo({name, "https://plugins.example.test/" + name});
  switch (index) {
    case 0: store->SetRegion("eu-de"); break;
    case 1: store->SetRegionID("eu-de-1"); break;
    case 2: store->SetConsoleEndpoint("https://console.example.test"); break;
    case 3: store->SetTrace("true"); break;  // both files
    case 4: store->SetAPIVersion("2.200.0"); break;
    case 5: store->SetDopplerEndpoint("wss://doppler.example.test"); break;
    case 6: store->SetSpaceFields({"space-6", "six", true}); break;
    default: store->SetSSHOAuthClient("ssh-proxy"); break;
  }
  ::_exit(failed ? 1 : 0);
}

TEST_F(SharedConfigTest, EightProcessesSettingDifferentKeysLoseNone) {
  WriteLoginState(home_.path(), Login());
  // The children are forks of this process and use the allocator: no other
  // thread may be running when they are made, so the unused stand-in goes.
  service_->Stop();
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kProcesses; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(start[1]);
      char nothing;
      (void)!::read(start[0], &nothing, 1);  // all start when the parent closes the pipe
      SetOwnKeys(home_.path(), i);
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  const json vt = json::parse(ReadFile(VTConfigFile(home_.path())));
  std::vector<std::string> repos;
  for (const json& repo : vt["PluginRepos"]) repos.push_back(repo["Name"]);
  for (int i = 0; i < kProcesses; ++i) {
    EXPECT_NE(std::find(repos.begin(), repos.end(), "repo-" + std::to_string(i)), repos.end()) << i;
  }
  EXPECT_EQ(vt["Region"], "eu-de");
  EXPECT_EQ(vt["RegionID"], "eu-de-1");
  EXPECT_EQ(vt["ConsoleEndpoint"], "https://console.example.test");
  EXPECT_EQ(vt["Trace"], "true");
  const json cf = StoredCF();
  EXPECT_EQ(cf["Trace"], "true");
  EXPECT_EQ(cf["APIVersion"], "2.200.0");
  EXPECT_EQ(cf["DopplerEndpoint"], "wss://doppler.example.test");
  EXPECT_EQ(cf["SpaceFields"]["Name"], "six");
  EXPECT_EQ(cf["SSHOAuthClient"], "ssh-proxy");
  EXPECT_EQ(cf["AccessToken"], DemoLogin().accessToken);  // the login survives
}

}  // namespace
}  // namespace corvel::e2e
