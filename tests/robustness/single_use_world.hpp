// The setting of the robustness tests that run corvel-local: the example world
// on a stand-in of the test's own (a free port, every request logged), whose
// refresh tokens are good for one refresh each, so that a refresh token spent
// twice shows; a logged-in user's VANTLE_HOME and a working directory.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/corvel_process.hpp"
#include "e2e/login_state.hpp"
#include "server.hpp"
#include "support/temp_dir.hpp"

namespace corvel::e2e {

class SingleUseWorldTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // "http://<host>:<this test's stand-in port>".
  std::string URL(const std::string& host) const;

  // The demo user, logged in to this test's stand-in.
  LoginState Login() const;

  // Logged in with an access token the service no longer accepts; the token
  // server is the stand-in's unless `uaaEndpoint` names another.
  void LogInWithStaleToken(const std::string& uaaEndpoint = "") const;

  // What corvel-local runs with: this test's home and stand-in, no colour, and
  // the sanitizers' settings of the test's own environment.
  std::map<std::string, std::string> Environment() const;

  // Runs corvel-local with `args` in the working directory until it ends.
  ProcessOutcome Corvel(const std::vector<std::string>& args) const;

  std::filesystem::path CFFile() const { return CFConfigFile(home_.path()); }
  nlohmann::json StoredCF() const;
  std::filesystem::path RequestLogFile() const { return log_ / "requests.log"; }

  corvel::testing::TempDir home_;
  corvel::testing::TempDir work_;
  corvel::testing::TempDir log_;
  std::unique_ptr<corvel::devservice::Server> service_;
};

}  // namespace corvel::e2e
