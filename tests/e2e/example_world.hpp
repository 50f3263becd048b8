// The end-to-end setting: corvel-devservice serving the example world on a free
// port, handed to corvel-local through CORVEL_LOCAL_PORT, a logged-in user's
// VANTLE_HOME, a scratch working directory, and corvel-local run as a child
// process inside them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/corvel_process.hpp"
#include "e2e/login_state.hpp"
#include "server.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace corvel::e2e {

// The port of the suite's stand-in (0 before it started).
int LocalPort();

// "http://<host>:<the stand-in's port>".
std::string LocalURL(const std::string& host);

// The example world's ids and tokens.
struct ExampleWorld {
  static std::filesystem::path Examples() { return corvel::testing::SourcePath("examples"); }
  static std::string AccessToken();  // the fixture's token, without scheme
  static constexpr const char* kOrgGUID = "3f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0";
  static constexpr const char* kDevSpaceGUID = "0e1d2c3b-dev0-4000-8000-000000000001";
  static constexpr const char* kEmptySpaceGUID = "0e1d2c3b-emp0-4000-8000-000000000003";
};

// A logged-in user of demo-org targeting the space dev.
LoginState DemoLogin();

class E2ETest : public ::testing::Test {
 protected:
  // One stand-in for the whole suite, on a free port.
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  void SetUp() override;

  // Runs corvel-local (or `program_`) with `args` in the working directory.
  ProcessOutcome Corvel(const std::vector<std::string>& args, bool colour = false);
  // The variables Corvel gives the child.
  std::map<std::string, std::string> Environment(bool colour = false) const;
  // Copies the example documents petstore.yaml and invalid.yaml into the
  // working directory.
  void CopyExampleDocuments() const;

  // The suite's stand-in, for tests that put faults on it (Stalls(), downloadFaults()).
  static corvel::devservice::Server& StandIn() { return *Service(); }

  const std::filesystem::path& Home() const { return home_.path(); }
  const std::filesystem::path& Work() const { return work_.path(); }

  corvel::testing::TempDir home_;
  corvel::testing::TempDir work_;
  // The executable Corvel runs, and variables it adds to the child's environment.
  std::string program_ = corvel::testing::PathFromEnvironment("CORVEL_LOCAL_BINARY").string();
  std::map<std::string, std::string> extraEnvironment_;

 private:
  friend int LocalPort();
  static std::unique_ptr<corvel::devservice::Server>& Service();
};

}  // namespace corvel::e2e
