/*
 * Checks what a plugin learns from its host through PluginContext. The context reads the settings
 * store at each call, lets some environment variables override it, and derives values such as the
 * IAM address from what is stored. The fixture points VANTLE_HOME at a temporary directory and
 * clears the overriding variables before it builds store and context. Token refresh is tried
 * against a small HTTP server on a loopback port.
 */
#include "hostlib/plugin/plugin_context_impl.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "hostlib/configuration/core_config.hpp"
#include "hostlib/plugin/plugin_config.hpp"
#include "support/host_settings.hpp"
#include "support/temp_dir.hpp"

namespace vantle::plugin {
namespace {

namespace fs = std::filesystem;
using corvel::testing::ReadFile;
using corvel::testing::ScopedEnv;
using corvel::testing::TempDir;
using corvel::testing::WriteFile;

class PluginContextTest : public ::testing::Test {
 protected:
  // The body runs after the members are initialised, so the environment is already prepared when
  // the store is made. The callback keeps the store's errors for the tests to count.
  PluginContextTest() {
    store = configuration::NewCoreConfig(corvel::testing::TestHostSettings(), [this](const Error& e) { errors.push_back(e); });
    context = NewPluginContext("corvel", *store, corvel::testing::TestHostSettings());
  }

  TempDir dir;
  // Must come after dir, whose path it uses; it keeps the tests away from the settings of the user
  // running them.
  ScopedEnv home{"VANTLE_HOME", dir.str()};
  ScopedEnv color{"VANTLE_COLOR", std::nullopt};
  ScopedEnv trace{"VANTLE_TRACE", std::nullopt};
  ScopedEnv pluginNamespace{"VANTLE_PLUGIN_NAMESPACE", std::nullopt};
  std::vector<Error> errors;
  std::unique_ptr<configuration::ReadWriter> store;
  // Declared after the store it works on, so it is destroyed first.
  std::unique_ptr<PluginContext> context;
};

TEST_F(PluginContextTest, ThePluginLivesInItsOwnDirectory) {
  EXPECT_EQ(context->PluginDirectory(), dir.str() + corvel::testing::SystemPath("/.vantle/plugins/corvel"));
  EXPECT_FALSE(fs::exists(context->PluginDirectory()));  // nothing is read or written up front

  ASSERT_TRUE(context->GetPluginConfig().Set("answer", 42));
  EXPECT_EQ(ReadFile(dir / ".vantle" / "plugins" / "corvel" / "config.json"), "{\n  \"answer\": 42\n}");
  // Each call returns the same object, so a change made through one reference is seen through the
  // others.
  EXPECT_EQ(&context->GetPluginConfig(), &context->GetPluginConfig());
}

// The context was built while the store was still empty. The values are set afterwards, so correct
// answers show that nothing was copied at construction.
TEST_F(PluginContextTest, AnswersComeFromTheStoreAtEachCall) {
  EXPECT_FALSE(context->IsLoggedIn());
  EXPECT_FALSE(context->HasAPIEndpoint());

  store->SetAPIEndpoint("https://api.eu-de.vantle.example");
  store->SetAPIVersion("2.1");
  store->SetUAAToken("bearer uaa");
  store->SetUAARefreshToken("uaa-refresh");
  store->SetUAAEndpoint("https://uaa");
  store->SetDopplerEndpoint("wss://doppler");
  store->SetSSLDisabled(true);
  store->SetOrganizationFields({"o-1", "org", {}});
  store->SetSpaceFields({"s-1", "dev", false});
  store->SetIAMToken("bearer iam");
  store->SetIAMRefreshToken("iam-refresh");
  store->SetRegion("Frankfurt");
  store->SetRegionID("eu-de");
  store->SetConsoleEndpoint("https://console");
  store->SetLocale("de_DE");
  store->SetHTTPTimeout(30);
  store->SetAccount({"a-1", "acc", "me"});

  EXPECT_EQ(context->APIEndpoint(), "https://api.eu-de.vantle.example");
  EXPECT_EQ(context->APIVersion(), "2.1");
  EXPECT_TRUE(context->HasAPIEndpoint());
  EXPECT_TRUE(context->IsLoggedIn());
  EXPECT_EQ(context->UAAToken(), "bearer uaa");
  EXPECT_EQ(context->UAARefreshToken(), "uaa-refresh");
  EXPECT_EQ(context->UAAEndpoint(), "https://uaa");
  EXPECT_EQ(context->DopplerEndpoint(), "wss://doppler");
  EXPECT_TRUE(context->IsSSLDisabled());
  EXPECT_EQ(context->CurrentOrg().Name, "org");
  EXPECT_TRUE(context->HasOrganization());
  EXPECT_EQ(context->CurrentSpace().GUID, "s-1");
  EXPECT_TRUE(context->HasSpace());
  EXPECT_EQ(context->IAMToken(), "bearer iam");
  EXPECT_EQ(context->IAMRefreshToken(), "iam-refresh");
  EXPECT_EQ(context->Region(), "Frankfurt");
  EXPECT_EQ(context->RegionID(), "eu-de");
  EXPECT_EQ(context->ConsoleEndpoint(), "https://console");
  EXPECT_EQ(context->Locale(), "de_DE");
  EXPECT_EQ(context->HTTPTimeout(), 30);
  EXPECT_EQ(context->CurrentAccount().Owner, "me");
  EXPECT_EQ(context->AccountID(), "a-1");
  // Derived from the API endpoint and not stored: the host's leading "api" becomes "iam", so
  // api.eu-de.vantle.example gives iam.eu-de.vantle.example.
  EXPECT_EQ(context->IAMTokenEndpoint(), "https://iam.eu-de.vantle.example");
  EXPECT_TRUE(errors.empty());
}

// A token is "bearer" and three parts joined by dots, and the user details come from the middle
// one, which is base64url-encoded JSON. The "h" and "s" around it only fill the places of header
// and signature.
TEST_F(PluginContextTest, UserAndAccountDetails) {
  // {"user_name":"ann","email":"ann@example.com","user_id":"u-1"}
  store->SetUAAToken(
      "bearer h.eyJ1c2VyX25hbWUiOiJhbm4iLCJlbWFpbCI6ImFubkBleGFtcGxlLmNvbSIsInVzZXJfaWQiOiJ1LTEifQ.s");
  EXPECT_EQ(context->Username(), "ann");
  EXPECT_EQ(context->UserEmail(), "ann@example.com");
  EXPECT_EQ(context->UserGUID(), "u-1");

  // {"account":{"bss":"b-1","ldx":"l-2"},"iam_id":"x"}: the account ID is the targeted account's, not the token's.
  store->SetIAMToken("bearer h.eyJhY2NvdW50Ijp7ImJzcyI6ImItMSIsImxkeCI6ImwtMiJ9LCJpYW1faWQiOiJ4In0.s");
  EXPECT_EQ(context->LDXAccountID(), "l-2");
  // No account has been targeted in this test, so the answer is empty although the token names
  // one.
  EXPECT_EQ(context->AccountID(), "");
}

TEST_F(PluginContextTest, VersionCheckIsOnUnlessSwitchedOff) {
  EXPECT_TRUE(context->VersionCheckEnabled());
  // The store keeps the opposite sense, a flag for disabled, which the context turns round.
  store->SetCheckCLIVersionDisabled(true);
  EXPECT_FALSE(context->VersionCheckEnabled());
}

TEST_F(PluginContextTest, IAMTokenEndpointOfNoEndpointIsEmpty) { EXPECT_EQ(context->IAMTokenEndpoint(), ""); }

// One environment value against one stored value. An environment of nullopt means the variable is
// not set, which differs from set but empty, though both let the stored value through.
struct EnvCase {
  const char* name;
  std::optional<std::string> environment;
  std::string stored;
  std::string expected;
};

class EnvironmentRule : public PluginContextTest, public ::testing::WithParamInterface<EnvCase> {};

// The same stored value serves colour and trace. Each variable is set only within its own block,
// so the two checks do not affect each other. The value is passed on as it stands: "xyz" comes
// back unchanged.
TEST_P(EnvironmentRule, TheEnvironmentWinsWhenNotEmpty) {
  const EnvCase& c = GetParam();
  store->SetColorEnabled(c.stored);
  store->SetTrace(c.stored);
  {
    ScopedEnv variable("VANTLE_COLOR", c.environment);
    EXPECT_EQ(context->ColorEnabled(), c.expected);
  }
  {
    ScopedEnv variable("VANTLE_TRACE", c.environment);
    EXPECT_EQ(context->Trace(), c.expected);
  }
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    ColorAndTrace, EnvironmentRule,
    ::testing::Values(EnvCase{"Unset", std::nullopt, "true", "true"}, EnvCase{"Empty", "", "true", "true"},
                      EnvCase{"Set", "false", "true", "false"}, EnvCase{"SetWithNothingStored", "xyz", "", "xyz"},
                      EnvCase{"NothingAnywhere", std::nullopt, "", ""}),
    [](const ::testing::TestParamInfo<EnvCase>& info) { return std::string(info.param.name); });

TEST_F(PluginContextTest, TheStoredValueIsReadEvenWhenTheEnvironmentDecides) {
  // A broken VT file is reported through the store even though the variable is set.
  fs::create_directories(dir / ".vantle" / "config.json.bak" / "x");  // the backup cannot be written
  // The file cannot be decoded, and a directory with content occupies the backup's path, so the
  // attempt to keep a copy fails and is reported.
  WriteFile(dir / ".vantle" / "config.json", "broken");
  ScopedEnv variable("VANTLE_COLOR", "true");
  EXPECT_EQ(context->ColorEnabled(), "true");
  // The colour alone would not show that the store was read; the one recorded error does.
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(PluginContextTest, CommandNamespaceComesOnlyFromTheEnvironment) {
  EXPECT_EQ(context->CommandNamespace(), "");
  ScopedEnv variable("VANTLE_PLUGIN_NAMESPACE", "sdk");
  EXPECT_EQ(context->CommandNamespace(), "sdk");
}

// A UAA token server on a loopback port that answers every token request with `status` and `body`.
class TokenServer {
 public:
  TokenServer(int status, std::string body) {
    // The client keeps connections open; one request per connection lets stop() return at once.
    server_.set_keep_alive_max_count(1);
    // The handler runs later on the server's thread, when the constructor's parameters are gone,
    // so it captures copies.
    server_.Post("/oauth/token", [status, body](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      response.set_content(body, "application/json");
    });
    // Binding happens here and not in the thread, so the port is known before url() can be called.
    // The constructor then waits until the server runs, so neither a request nor stop() can come
    // too early.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // stop() makes the listening call return so that the thread can be joined; destroying a
  // std::thread that is still joinable would end the program.
  ~TokenServer() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(PluginContextTest, ARefreshedUAATokenIsWhatTheStoreHoldsAfterwards) {
  TokenServer server(200, R"({"access_token":"fresh","token_type":"bearer","refresh_token":"next"})");
  store->SetAuthenticationEndpoint(server.url());
  store->SetUAARefreshToken("old-refresh");

  const Result<std::string> refreshed = context->RefreshUAAToken();
  ASSERT_TRUE(refreshed) << refreshed.error().message;
  // The stored token is the type, a blank and the access token: "bearer" and "fresh" give "bearer
  // fresh".
  EXPECT_EQ(*refreshed, "bearer fresh");
  EXPECT_EQ(context->UAAToken(), *refreshed);
  EXPECT_EQ(context->UAARefreshToken(), "next");
}

// Both tokens may be replaced only after a successful answer. Here the 401 reply must surface as
// InvalidToken, and the old pair stays in the store.
TEST_F(PluginContextTest, AFailedRefreshLeavesTheTokensAlone) {
  TokenServer server(401, R"({"error":"invalid-token","error_description":"expired"})");
  store->SetAuthenticationEndpoint(server.url());
  store->SetUAAToken("bearer old");
  store->SetUAARefreshToken("old-refresh");

  const Result<std::string> refreshed = context->RefreshUAAToken();
  ASSERT_FALSE(refreshed);
  EXPECT_EQ(refreshed.error().kind, ErrorKind::InvalidToken);
  EXPECT_EQ(context->UAAToken(), "bearer old");
  EXPECT_EQ(context->UAARefreshToken(), "old-refresh");
}

}  // namespace
}  // namespace vantle::plugin
