/*
 * Tests a configuration store that puts two JSON files, one for VT and one for Cloud Foundry
 * settings, behind one ReadWriter. A file is loaded at its first use and then served from memory;
 * a setter changes the record and saves it at once. The first fixture works on real files in a
 * temporary directory and checks their text, modes, defaults and backups. The second replaces the
 * files with scripted persistors that count calls and fail on request, to check when files are
 * touched and where errors go.
 */
#include "hostlib/configuration/core_config.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/file_facts.hpp"
#include "support/host_settings.hpp"
#include "support/temp_dir.hpp"

namespace vantle::configuration {
namespace {

namespace fs = std::filesystem;
using corvel::testing::ModeOf;
using corvel::testing::ReadFile;
using corvel::testing::TempDir;
using corvel::testing::WriteFile;
using nlohmann::ordered_json;

// The text expected when no VT file existed before: two-space indent, keys in this order, no final
// line break. It is compared byte for byte, so a new, renamed or moved key in the record must be
// repeated here. Only the repository URL comes from the test settings.
std::string FreshVTFile() {
  return R"({
  "ConsoleEndpoint": "",
  "Region": "",
  "RegionID": "",
  "IAMToken": "",
  "IAMRefreshToken": "",
  "Account": {
    "GUID": "",
    "Name": "",
    "Owner": ""
  },
  "PluginRepos": [
    {
      "Name": "Vantle",
      "URL": ")" + corvel::testing::TestHostSettings().pluginRepoURL + R"("
    }
  ],
  "Locale": "",
  "Trace": "",
  "ColorEnabled": "",
  "HTTPTimeout": 0,
  "CLIInfoEndpoint": "",
  "CheckCLIVersionDisabled": false,
  "UsageStatsDisabled": false
})";
}

// The Cloud Foundry counterpart. The quota has no guid key here because an empty GUID is left out
// when writing; the setter test further down expects the key once the GUID has a value.
std::string FreshCFFile() {
  return R"({
  "ConfigVersion": 3,
  "Target": "",
  "APIVersion": "",
  "AuthorizationEndpoint": "",
  "LoggregatorEndpoint": "",
  "DopplerEndpoint": "",
  "UaaEndpoint": "",
  "RoutingAPIEndpoint": "",
  "AccessToken": "",
  "RefreshToken": "",
  "UAAOAuthClient": "cf",
  "UAAOAuthClientSecret": "",
  "SSHOAuthClient": "",
  "OrganizationFields": {
    "GUID": "",
    "Name": "",
    "QuotaDefinition": {
      "name": "",
      "memory_limit": 0,
      "instance_memory_limit": 0,
      "total_routes": 0,
      "total_services": 0,
      "non_basic_services_allowed": false,
      "app_instance_limit": 0
    }
  },
  "SpaceFields": {
    "GUID": "",
    "Name": "",
    "AllowSSH": false
  },
  "SSLDisabled": false,
  "AsyncTimeout": 0,
  "Trace": "",
  "ColorEnabled": "",
  "Locale": "",
  "PluginRepos": [
    {
      "Name": "CF-Community",
      "URL": ")" + corvel::testing::TestHostSettings().cfCommunityRepoURL + R"("
    }
  ],
  "MinCLIVersion": "",
  "MinRecommendedCLIVersion": ""
})";
}

class CoreConfigTest : public ::testing::Test {
 protected:
  // A call builds a new store on the same two paths, so opening again shows what reached the disk
  // rather than what an earlier store holds in memory. The handler captures this, so the store
  // must not be used after the fixture is gone.
  std::unique_ptr<ReadWriter> Open() {
    return NewCoreConfigFromPath(cfPath.string(), vtPath.string(), corvel::testing::TestHostSettings(), [this](const Error& e) { errors.push_back(e); });
  }
  void WriteVT(const std::string& text) {
    // Tests that begin with a file of their own run this before the store has made the directory.
    fs::create_directories(vtPath.parent_path());
    WriteFile(vtPath, text);
  }
  void WriteCF(const std::string& text) {
    fs::create_directories(cfPath.parent_path());
    WriteFile(cfPath, text);
  }
  // The ordered type keeps the keys as they stand in the file, so tests can check their order as
  // well.
  static ordered_json Json(const fs::path& path) { return ordered_json::parse(ReadFile(path)); }

  // Must stay declared before the two paths, whose initializers use it.
  TempDir dir;
  fs::path vtPath = dir / ".vantle" / "config.json";
  // This directory lies inside the VT one, so removing .vantle removes both files.
  fs::path cfPath = dir / ".vantle" / ".cf" / "config.json";
  // Filled by the handler given in Open. Problems the store settles itself, such as broken JSON,
  // are expected to leave it empty.
  std::vector<Error> errors;
};

TEST_F(CoreConfigTest, CreatingTheStoreTouchesNoFile) {
  auto config = Open();
  EXPECT_FALSE(fs::exists(dir / ".vantle"));
}

// Each file is written with its defaults by the first operation that reads
// it; the other file is left alone.
TEST_F(CoreConfigTest, TheFirstOperationOnAFileWritesItsDefaults) {
  const struct {
    const char* name;
    std::function<std::string(ReadWriter&)> read;  // an operation of the file, and what it answers
    std::string answer;
    fs::path written;
    fs::path untouched;
    std::string fresh;
  } cases[] = {
      {"VT",
       [](ReadWriter& c) {
         const std::vector<PluginRepo> repos = c.PluginRepos();
         return repos.empty() ? std::string() : repos.front().Name;
       },
       "Vantle", vtPath, cfPath, FreshVTFile()},
      {"Cloud Foundry", [](ReadWriter& c) { return c.APIEndpoint(); }, "", cfPath, vtPath, FreshCFFile()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files must be gone before the store is created, because their existence is asked about
    // at that moment and decides the defaults. A VT file left by the first case would also fail
    // the second case's check of the untouched file.
    fs::remove_all(dir / ".vantle");
    auto config = Open();
    // For Cloud Foundry the answer is an empty string, so the written file below is the real proof
    // that the read took place.
    EXPECT_EQ(c.read(*config), c.answer);
    EXPECT_EQ(ReadFile(c.written), c.fresh);
    // The files hold access tokens, so only the owner may read them or enter their directory.
    EXPECT_EQ(ModeOf(c.written), 0600u);
    EXPECT_EQ(ModeOf(c.written.parent_path()), 0700u);
    EXPECT_FALSE(fs::exists(c.untouched));
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(CoreConfigTest, AnExistingFileIsReadAndNotRewritten) {
  // Compact and with few keys, so any rewriting by the store would change the text.
  const std::string vt = R"({"Region":"eu-de","HTTPTimeout":30,"PluginRepos":[{"Name":"Mine","URL":"u"}]})";
  WriteVT(vt);
  auto config = Open();
  EXPECT_EQ(config->Region(), "eu-de");
  EXPECT_EQ(config->HTTPTimeout(), 30);
  EXPECT_EQ(config->PluginRepos(), (std::vector<PluginRepo>{{"Mine", "u"}}));
  EXPECT_EQ(ReadFile(vtPath), vt);
}

TEST_F(CoreConfigTest, AbsentKeysKeepTheDefaults) {
  WriteVT("{}");
  // The version must be 3 here; with another one the record would be emptied and the defaults
  // checked below would be gone.
  WriteCF(R"({"ConfigVersion":3})");
  auto config = Open();
  EXPECT_TRUE(config->PluginRepos().empty());  // the file existed: no default repository
  EXPECT_EQ(config->HTTPTimeout(), 0);
  // The record itself holds an empty string for this key. The getter then answers with the address
  // from the settings, which is not written to the file.
  EXPECT_EQ(config->CLIInfoEndpoint(), corvel::testing::TestHostSettings().cliInfoURL);
  EXPECT_FALSE(config->CheckCLIVersionDisabled());

  // A setter saves the whole record, which makes the defaults of the absent keys visible in the
  // file.
  config->SetAPIVersion("2.1");
  const ordered_json cf = Json(cfPath);
  EXPECT_EQ(cf["UAAOAuthClient"], "cf");
  // Unlike the client name, the default repository belongs only to a file that did not exist; here
  // the list is null.
  EXPECT_EQ(cf["PluginRepos"], nullptr);
  EXPECT_EQ(cf["APIVersion"], "2.1");
  EXPECT_TRUE(errors.empty());
}

TEST_F(CoreConfigTest, KeysMatchInAnyLetterCase) {
  WriteVT(R"({"region":"eu-de","CONSOLEENDPOINT":"https://console","account":{"guid":"a-1","NAME":"Ann"},
             "pluginrepos":[{"name":"Mine","url":"u"}],"httptimeout":5})");
  // The quota's keys are lower case in the written form, so GUID and Memory_Limit test the
  // matching in nested objects in the other direction.
  WriteCF(R"({"configversion":3,"target":"https://api","spacefields":{"guid":"s","name":"dev","allowssh":true},
             "organizationfields":{"Guid":"o","Name":"org","quotadefinition":{"GUID":"q","Memory_Limit":1024}}})");
  auto config = Open();
  EXPECT_EQ(config->Region(), "eu-de");
  EXPECT_EQ(config->ConsoleEndpoint(), "https://console");
  EXPECT_EQ(config->CurrentAccount(), (Account{"a-1", "Ann", ""}));
  EXPECT_EQ(config->PluginRepos(), (std::vector<PluginRepo>{{"Mine", "u"}}));
  EXPECT_EQ(config->HTTPTimeout(), 5);
  EXPECT_EQ(config->APIEndpoint(), "https://api");
  EXPECT_EQ(config->CurrentSpaceFields(), (SpaceFields{"s", "dev", true}));
  const OrganizationFields organization = config->CurrentOrganizationFields();
  EXPECT_EQ(organization.GUID, "o");
  EXPECT_EQ(organization.QuotaDefinition.GUID, "q");
  EXPECT_EQ(organization.QuotaDefinition.MemoryLimitInMB, 1024);

  // Written back under the record's own keys, and only once.
  config->SetTrace("true");
  const ordered_json vt = Json(vtPath);
  EXPECT_EQ(vt["Region"], "eu-de");
  // With both spellings in the file, the next load would find two values for one setting.
  EXPECT_FALSE(vt.contains("region"));
  EXPECT_TRUE(errors.empty());
}

TEST_F(CoreConfigTest, KeysTheRecordDoesNotKnowAreKeptAfterItsOwn) {
  // HostOnly stands before Region in this text but is expected after the record's keys below, with
  // Extra still behind it.
  WriteVT(R"({"HostOnly":{"nested":[1,2.5,"x"]},"Region":"eu-de","Extra":"&"})");
  auto config = Open();
  config->SetRegion("<us&south>");
  EXPECT_EQ(ReadFile(vtPath), R"({
  "ConsoleEndpoint": "",
  "Region": "\u003cus\u0026south\u003e",
  "RegionID": "",
  "IAMToken": "",
  "IAMRefreshToken": "",
  "Account": {
    "GUID": "",
    "Name": "",
    "Owner": ""
  },
  "PluginRepos": null,
  "Locale": "",
  "Trace": "",
  "ColorEnabled": "",
  "HTTPTimeout": 0,
  "CLIInfoEndpoint": "",
  "CheckCLIVersionDisabled": false,
  "UsageStatsDisabled": false,
  "HostOnly": {
    "nested": [
      1,
      2.5,
      "x"
    ]
  },
  "Extra": "\u0026"
})");

  // Written after Open and still in time, because nothing has used the Cloud Foundry file yet;
  // SetAPIEndpoint below is what loads it.
  WriteCF(R"({"ConfigVersion":3,"SSHOAuthClient":"ssh-proxy","MinCLIVersion":"6.0","CFOnly":true})");
  config->SetAPIEndpoint("https://api");
  const ordered_json cf = Json(cfPath);
  // back() is the last member in file order, and the iterator on the next line gives its key.
  EXPECT_EQ(cf.back(), true);
  EXPECT_EQ((--cf.end()).key(), "CFOnly");
  EXPECT_EQ(cf["SSHOAuthClient"], "ssh-proxy");
  EXPECT_EQ(cf["MinCLIVersion"], "6.0");
  EXPECT_TRUE(errors.empty());
}

TEST_F(CoreConfigTest, AFileThatIsNotJSONIsBackedUpAndReplaced) {
  WriteVT("this is not JSON");
  auto config = Open();
  // This read does the whole repair: parsing fails, the old bytes go to the .bak file, and a
  // default record is written in their place. No error reaches the handler.
  EXPECT_EQ(config->Region(), "");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ReadFile(vtPath.string() + ".bak"), "this is not JSON");
  const ordered_json vt = Json(vtPath);
  EXPECT_EQ(vt["PluginRepos"], nullptr);  // the file existed: no default repository
  EXPECT_EQ(vt["Region"], "");
}

TEST_F(CoreConfigTest, AValueOfTheWrongTypeRewritesTheFileWithWhatWasRead) {
  // APIVersion is a number where a string is expected. AccessToken comes after it in the text, so
  // finding it later shows that reading goes on past the bad value.
  const std::string cf = R"({"ConfigVersion":3,"Target":"https://api","APIVersion":2,"AccessToken":"bearer t"})";
  WriteCF(cf);
  auto config = Open();
  EXPECT_EQ(config->APIEndpoint(), "https://api");
  EXPECT_EQ(config->APIVersion(), "");
  EXPECT_TRUE(config->IsLoggedIn());
  EXPECT_TRUE(errors.empty());
  // The backup keeps the original text, because the rewritten file has lost the value that could
  // not be read.
  EXPECT_EQ(ReadFile(cfPath.string() + ".bak"), cf);
  const ordered_json written = Json(cfPath);
  EXPECT_EQ(written["Target"], "https://api");
  EXPECT_EQ(written["APIVersion"], "");
  EXPECT_EQ(written["AccessToken"], "bearer t");
}

TEST_F(CoreConfigTest, ACloudFoundryFileOfAnotherVersionReadsAsLoggedOut) {
  // The file is valid JSON with usable values; only its ConfigVersion differs from the 3 the store
  // writes.
  const std::string old = R"({"ConfigVersion":2,"Target":"https://api","APIVersion":"2.0","AccessToken":"bearer t",
                               "UAAOAuthClient":"mine","PluginRepos":[],"OldOnly":"x"})";
  WriteCF(old);
  auto config = Open();
  // The values of the older file are dropped rather than carried over, so both the endpoint and
  // the login are gone.
  EXPECT_EQ(config->APIEndpoint(), "");
  EXPECT_FALSE(config->HasAPIEndpoint());
  EXPECT_FALSE(config->IsLoggedIn());
  EXPECT_EQ(ReadFile(cfPath), old);  // reading alone leaves the file as it is
  EXPECT_FALSE(fs::exists(cfPath.string() + ".bak"));

  // The first save is what replaces the old file.
  config->SetSSLDisabled(true);
  ordered_json expected = Json(cfPath);
  const ordered_json written = expected;
  expected = ordered_json::parse(FreshCFFile());
  // An emptied record lacks even the defaults a new file would get, so the client name is empty
  // and the repository list is null. ConfigVersion is 3 again, as in the fresh text, and OldOnly
  // survives as a key the record does not know.
  expected["UAAOAuthClient"] = "";
  expected["PluginRepos"] = nullptr;
  expected["SSLDisabled"] = true;
  expected["OldOnly"] = "x";
  EXPECT_EQ(written, expected);
  EXPECT_TRUE(errors.empty());
}

TEST_F(CoreConfigTest, EverySetterIsWrittenAtOnceAndReadBack) {
  {
    // The inner block destroys this store before the next one opens, so the values read back can
    // come only from the files.
    auto config = Open();
    config->SetConsoleEndpoint("https://console");
    config->SetRegion("US South");
    config->SetRegionID("us-south");
    config->SetIAMToken("bearer iam");
    config->SetIAMRefreshToken("iam-refresh");
    config->SetAccount({"a-1", "Ann's", "ann"});
    config->SetLocale("de_DE");
    config->SetTrace("/tmp/trace");
    config->SetColorEnabled("false");
    // A negative timeout is stored as given, without being raised to zero.
    config->SetHTTPTimeout(-7);
    config->SetCLIInfoEndpoint("https://info");
    config->SetCheckCLIVersionDisabled(true);
    config->SetUsageStatsDisabled(true);
    // From here on the setters concern the Cloud Foundry file; those above concern the VT file,
    // with locale, trace and colour going to both.
    config->SetAPIEndpoint("https://api");
    config->SetAPIVersion("2.1");
    config->SetAuthenticationEndpoint("https://login");
    config->SetLoggregatorEndpoint("wss://log");
    config->SetDopplerEndpoint("wss://doppler");
    config->SetUAAEndpoint("https://uaa");
    config->SetRoutingAPIEndpoint("https://routing");
    config->SetSSHOAuthClient("ssh");
    config->SetMinCFCLIVersion("6.0");
    config->SetMinRecommendedCFCLIVersion("6.5");
    config->SetUAAToken("bearer uaa");
    config->SetUAARefreshToken("uaa-refresh");
    // The four limits have different numbers, so two quota fields swapped on writing or reading
    // would show up.
    config->SetOrganizationFields({"o-1", "org", {"q-1", "quota", 1, 2, 3, 4, true, -1}});
    config->SetSpaceFields({"s-1", "dev", true});
    config->SetSSLDisabled(true);
  }
  auto config = Open();
  EXPECT_EQ(config->ConsoleEndpoint(), "https://console");
  EXPECT_EQ(config->Region(), "US South");
  EXPECT_EQ(config->RegionID(), "us-south");
  EXPECT_EQ(config->IAMToken(), "bearer iam");
  EXPECT_EQ(config->IAMRefreshToken(), "iam-refresh");
  EXPECT_EQ(config->CurrentAccount(), (Account{"a-1", "Ann's", "ann"}));
  EXPECT_EQ(config->Locale(), "de_DE");
  EXPECT_EQ(config->Trace(), "/tmp/trace");
  EXPECT_EQ(config->ColorEnabled(), "false");
  EXPECT_EQ(config->HTTPTimeout(), -7);
  EXPECT_EQ(config->CLIInfoEndpoint(), "https://info");
  EXPECT_TRUE(config->CheckCLIVersionDisabled());
  EXPECT_TRUE(config->UsageStatsDisabled());
  EXPECT_EQ(config->APIEndpoint(), "https://api");
  EXPECT_EQ(config->APIVersion(), "2.1");
  EXPECT_EQ(config->AuthenticationEndpoint(), "https://login");
  EXPECT_EQ(config->LoggregatorEndpoint(), "wss://log");
  EXPECT_EQ(config->DopplerEndpoint(), "wss://doppler");
  EXPECT_EQ(config->UAAEndpoint(), "https://uaa");
  EXPECT_EQ(config->RoutingAPIEndpoint(), "https://routing");
  EXPECT_EQ(config->SSHOAuthClient(), "ssh");
  EXPECT_EQ(config->MinCFCLIVersion(), "6.0");
  EXPECT_EQ(config->MinRecommendedCFCLIVersion(), "6.5");
  EXPECT_EQ(config->UAAToken(), "bearer uaa");
  EXPECT_EQ(config->UAARefreshToken(), "uaa-refresh");
  EXPECT_EQ(config->CurrentOrganizationFields(),
            (OrganizationFields{"o-1", "org", {"q-1", "quota", 1, 2, 3, 4, true, -1}}));
  EXPECT_EQ(config->CurrentSpaceFields(), (SpaceFields{"s-1", "dev", true}));
  EXPECT_TRUE(config->IsSSLDisabled());
  EXPECT_TRUE(errors.empty());

  // Now that the GUID is set, guid appears as the first key of the quota. Comparing the dumped
  // text checks the key names and their order too.
  const ordered_json quota = Json(cfPath)["OrganizationFields"]["QuotaDefinition"];
  EXPECT_EQ(quota.dump(), R"({"guid":"q-1","name":"quota","memory_limit":1,"instance_memory_limit":2,)"
                          R"("total_routes":3,"total_services":4,"non_basic_services_allowed":true,)"
                          R"("app_instance_limit":-1})");
}

TEST_F(CoreConfigTest, SharedSettingsAreWrittenToBothFilesButReadFromTheVTFile) {
  auto config = Open();
  config->SetLocale("fr_FR");
  config->SetTrace("true");
  config->SetColorEnabled("false");
  // The three shared settings must stand in both files, since other programs may read just one of
  // them.
  for (const fs::path& path : {vtPath, cfPath}) {
    const ordered_json file = Json(path);
    EXPECT_EQ(file["Locale"], "fr_FR") << path;
    EXPECT_EQ(file["Trace"], "true") << path;
    EXPECT_EQ(file["ColorEnabled"], "false") << path;
  }

  // The two files are now made to disagree, to show which one the getter follows.
  WriteVT(R"({"Locale":"de_DE"})");
  WriteCF(R"({"ConfigVersion":3,"Locale":"es_ES"})");
  // A new store is needed, because the first one has its record in memory and would still answer
  // fr_FR.
  EXPECT_EQ(Open()->Locale(), "de_DE");
}

TEST_F(CoreConfigTest, PluginRepositoriesAreFoundAndRemovedWithoutRegardToCase) {
  auto config = Open();
  config->SetPluginRepo({"Mine", "https://mine"});
  config->SetPluginRepo({"MINE", "https://second"});  // no check for an existing name
  // The default repository plus the two just added.
  ASSERT_EQ(config->PluginRepos().size(), 3u);

  // The result is a pair of the entry and a flag. Only the flag tells a miss, for which the entry
  // is an empty one. The entry found has its stored spelling, Vantle, not the one asked for.
  const auto [found, ok] = config->FindPluginRepo("vantle");
  EXPECT_TRUE(ok);
  EXPECT_EQ(found.Name, "Vantle");
  const auto [missing, missingOk] = config->FindPluginRepo("nope");
  EXPECT_FALSE(missingOk);
  EXPECT_EQ(missing, PluginRepo{});

  // Both added names match, but one call removes only the first match: Mine goes and MINE stays.
  config->UnSetPluginRepo("mine");
  EXPECT_EQ(config->PluginRepos(),
            (std::vector<PluginRepo>{{"Vantle", corvel::testing::TestHostSettings().pluginRepoURL}, {"MINE", "https://second"}}));
  EXPECT_EQ(Json(vtPath)["PluginRepos"].size(), 2u);

  // Removing an unknown name still writes the file: a file gone meanwhile is
  // written again from the record in memory.
  fs::remove(vtPath);
  config->UnSetPluginRepo("unknown");
  EXPECT_EQ(Json(vtPath)["PluginRepos"].size(), 2u);

  // Emptied, the list is written as an empty list rather than as null.
  config->UnSetPluginRepo("vantle");
  config->UnSetPluginRepo("MINE");
  EXPECT_EQ(Json(vtPath)["PluginRepos"], ordered_json::array());
}

TEST_F(CoreConfigTest, ClearingOperations) {
  // The fields checked below get a value first, so an empty answer after clearing means something.
  auto config = Open();
  config->SetAPIEndpoint("https://api");
  config->SetUAAToken("bearer uaa");
  config->SetUAARefreshToken("r");
  config->SetOrganizationFields({"o", "org", {}});
  config->SetSpaceFields({"s", "dev", false});
  config->SetAPIVersion("2.1");
  config->SetIAMToken("bearer iam");
  config->SetIAMRefreshToken("ir");
  config->SetAccount({"a", "acc", "me"});
  config->SetRegion("eu");
  config->SetRegionID("eu-de");
  config->SetConsoleEndpoint("https://console");

  // Ends the login on both sides: the tokens, account, organization and space go, while the
  // endpoint and region stay.
  config->ClearSession();
  EXPECT_EQ(config->UAAToken(), "");
  EXPECT_EQ(config->UAARefreshToken(), "");
  EXPECT_EQ(config->CurrentOrganizationFields(), OrganizationFields{});
  EXPECT_EQ(config->CurrentSpaceFields(), SpaceFields{});
  EXPECT_EQ(config->IAMToken(), "");
  EXPECT_EQ(config->IAMRefreshToken(), "");
  EXPECT_EQ(config->CurrentAccount(), Account{});
  EXPECT_EQ(config->APIEndpoint(), "https://api");
  EXPECT_EQ(config->Region(), "eu");

  // Removes the target, meaning API endpoint, region and console endpoint, but leaves the API
  // version alone.
  config->ClearAPIInfo();
  EXPECT_EQ(config->APIEndpoint(), "");
  EXPECT_EQ(config->APIVersion(), "2.1");
  EXPECT_EQ(config->Region(), "");
  EXPECT_EQ(config->RegionID(), "");
  EXPECT_EQ(config->ConsoleEndpoint(), "");

  // Shows that the cleared values were saved and not just dropped from memory.
  auto reopened = Open();
  EXPECT_EQ(reopened->UAAToken(), "");
  EXPECT_EQ(reopened->APIEndpoint(), "");
  EXPECT_EQ(reopened->Region(), "");
}

TEST_F(CoreConfigTest, TargetRulesNeedBothHalves) {
  struct Case {
    const char* name;
    const char* cf;
    bool hasAPIEndpoint, hasOrganization, hasSpace;
  };
  // An API endpoint needs both Target and APIVersion; an organization or a space needs both GUID
  // and Name. The rows give one half alone, then both.
  const Case cases[] = {
      {"empty", R"({"ConfigVersion":3})", false, false, false},
      {"target without version", R"({"ConfigVersion":3,"Target":"t"})", false, false, false},
      {"target and version", R"({"ConfigVersion":3,"Target":"t","APIVersion":"2"})", true, false, false},
      {"organisation GUID only", R"({"ConfigVersion":3,"OrganizationFields":{"GUID":"o"}})", false, false, false},
      {"organisation", R"({"ConfigVersion":3,"OrganizationFields":{"GUID":"o","Name":"n"}})", false, true, false},
      {"space GUID only", R"({"ConfigVersion":3,"SpaceFields":{"GUID":"s"}})", false, false, false},
      {"space name only", R"({"ConfigVersion":3,"SpaceFields":{"Name":"s"}})", false, false, false},
      {"space", R"({"ConfigVersion":3,"SpaceFields":{"GUID":"s","Name":"n"}})", false, false, true},
  };
  for (const Case& c : cases) {
    WriteCF(c.cf);
    // A new store for each row, since one that has loaded the file would not read it again.
    auto config = Open();
    EXPECT_EQ(config->HasAPIEndpoint(), c.hasAPIEndpoint) << c.name;
    EXPECT_EQ(config->HasOrganization(), c.hasOrganization) << c.name;
    EXPECT_EQ(config->HasSpace(), c.hasSpace) << c.name;
  }

  auto config = Open();
  EXPECT_FALSE(config->HasAccount());
  // Accounts follow a different rule from organizations and spaces: the GUID alone decides, so a
  // name without it is not enough and a GUID without a name is.
  config->SetAccount({"", "named only", ""});
  EXPECT_FALSE(config->HasAccount());
  config->SetAccount({"a-1", "", ""});
  EXPECT_TRUE(config->HasAccount());
}

TEST_F(CoreConfigTest, UserDetailsComeFromTheStoredTokens) {
  auto config = Open();
  config->SetUAAToken("bearer abcdef");  // not a token that decodes
  // Being logged in asks only whether a token is stored, not whether it can be decoded. The user's
  // details need the decoded content and stay empty.
  EXPECT_TRUE(config->IsLoggedIn());
  EXPECT_EQ(config->Username(), "");
  EXPECT_EQ(config->UserEmail(), "");
  EXPECT_EQ(config->UserGUID(), "");

  // {"user_name":"ann","email":"ann@example.com","user_id":"u-1"}
  config->SetUAAToken(
      "bearer h.eyJ1c2VyX25hbWUiOiJhbm4iLCJlbWFpbCI6ImFubkBleGFtcGxlLmNvbSIsInVzZXJfaWQiOiJ1LTEifQ.s");
  // The details come from the middle one of the token's three parts separated by dots; h and s
  // just fill the places of header and signature.
  EXPECT_EQ(config->Username(), "ann");
  EXPECT_EQ(config->UserEmail(), "ann@example.com");
  EXPECT_EQ(config->UserGUID(), "u-1");

  // {"account":{"bss":"b-1","ldx":"l-2"},"iam_id":"x"}
  config->SetIAMToken("bearer h.eyJhY2NvdW50Ijp7ImJzcyI6ImItMSIsImxkeCI6ImwtMiJ9LCJpYW1faWQiOiJ4In0.s");
  // This value is nested in the token's account object, while the user details above lie at the
  // top level.
  EXPECT_EQ(config->LDXAccountID(), "l-2");
  EXPECT_FALSE(config->HasAccount());  // the account comes from the file, never from the token

  config->SetUAAToken("");
  EXPECT_FALSE(config->IsLoggedIn());
}

TEST_F(CoreConfigTest, AnUnreadableFileIsReportedAndLeftUntouched) {
  // Root may open a file whatever its mode, so the error this test waits for would not occur.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  WriteVT(R"({"Region":"eu-de"})");
  ASSERT_EQ(::chmod(vtPath.c_str(), 0000), 0);
  auto config = Open();
  // The getter still answers, with the default, and the failure goes to the handler instead of the
  // caller.
  EXPECT_EQ(config->Region(), "");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].kind, ErrorKind::PermissionDenied);
  EXPECT_EQ(errors[0].message, "open " + vtPath.string() + ": permission denied");
  // The mode has to be restored before the test itself can read the file.
  ASSERT_EQ(::chmod(vtPath.c_str(), 0600), 0);
  // Unlike a file with broken JSON, one that cannot be opened is not replaced by defaults, so its
  // settings survive.
  EXPECT_EQ(ReadFile(vtPath), R"({"Region":"eu-de"})");
}

// A persistor that records how it is used and fails on request.
struct PersistorLog {
  // Files exist unless a test says otherwise, which means the store starts without the default
  // repository.
  bool exists = true;
  std::optional<Error> loadError;
  std::optional<Error> saveError;
  int existsCalls = 0;
  int loads = 0;
  int saves = 0;
};

// Load and Save ignore the record they are given. After a successful Load the store therefore
// still has its own defaults, and the tests see those.
class ScriptedPersistor final : public Persistor {
 public:
  // Keeps a reference because the store takes ownership of the persistor; the counts must stay
  // readable from the test, and the log must outlive the store.
  explicit ScriptedPersistor(PersistorLog& log) : log_(log) {}
  bool Exists() override {
    ++log_.existsCalls;
    return log_.exists;
  }
  Status Load(DataInterface&) override {
    // Counted before the failure is returned, so failed attempts show up in the counts too.
    ++log_.loads;
    if (log_.loadError) return std::unexpected(*log_.loadError);
    return {};
  }
  Status Save(DataInterface&) override {
    ++log_.saves;
    if (log_.saveError) return std::unexpected(*log_.saveError);
    return {};
  }

 private:
  PersistorLog& log_;
};

class CoreConfigCallbackTest : public ::testing::Test {
 protected:
  std::unique_ptr<ReadWriter> Open(ErrorHandler handler) {
    // The Cloud Foundry persistor comes first. Both arguments have the same type, so swapping them
    // would compile and merely mix up the two logs.
    return NewCoreConfigFromPersistor(std::make_unique<ScriptedPersistor>(cf),
                                      std::make_unique<ScriptedPersistor>(vt), corvel::testing::TestHostSettings(), std::move(handler));
  }
  PersistorLog cf, vt;
};

TEST_F(CoreConfigCallbackTest, CreationAsksWhetherEachFileExistsAndLoadsNothing) {
  vt.exists = false;
  // No handler is given here; neither log is set to fail, so no error has to be delivered.
  auto config = Open(nullptr);
  EXPECT_EQ(cf.existsCalls, 1);
  EXPECT_EQ(vt.existsCalls, 1);
  EXPECT_EQ(cf.loads + vt.loads, 0);

  // Whether the file existed decided the default record once and for all.
  vt.exists = true;
  // The one entry is the default repository of a file that did not exist, although the log now
  // says it does.
  EXPECT_EQ(config->PluginRepos().size(), 1u);
  EXPECT_EQ(vt.existsCalls, 1);
}

TEST_F(CoreConfigCallbackTest, EachFileIsLoadedOnceOnFirstUse) {
  auto config = Open(nullptr);
  // The first use of the VT record, which loads it; the next two calls work on the record in
  // memory.
  config->Region();
  config->SetRegion("eu");
  config->Locale();
  EXPECT_EQ(vt.loads, 1);
  EXPECT_EQ(cf.loads, 0);
  // A shared setting concerns both files, so this is the first use of the Cloud Foundry record and
  // loads it before the save.
  config->SetLocale("de");
  EXPECT_EQ(cf.loads, 1);
  // One save for the region and one for the locale. Only the locale is saved to the Cloud Foundry
  // file.
  EXPECT_EQ(vt.saves, 2);
  EXPECT_EQ(cf.saves, 1);
}

TEST_F(CoreConfigCallbackTest, ALoadErrorGoesToTheCallbackOnceAndTheDefaultsServe) {
  vt.loadError = Error("open config.json: permission denied", ErrorKind::PermissionDenied);
  std::vector<Error> errors;
  auto config = Open([&](const Error& e) { errors.push_back(e); });
  EXPECT_EQ(config->CLIInfoEndpoint(), corvel::testing::TestHostSettings().cliInfoURL);
  EXPECT_EQ(config->Region(), "");
  // Two getters ran but one error arrived, so a failed load counts as done and is not tried again.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "open config.json: permission denied");
  // A save at this point would put defaults over a file that could not be read.
  EXPECT_EQ(vt.saves, 0);
}

TEST_F(CoreConfigCallbackTest, ASaveErrorGoesToTheCallbackAndTheValueStays) {
  vt.saveError = Error("write config.json: no space left on device");
  std::vector<Error> errors;
  auto config = Open([&](const Error& e) { errors.push_back(e); });
  // This one call both loads and saves; only the save fails, which gives exactly one error.
  config->SetRegion("eu");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "write config.json: no space left on device");
  // The new value is kept in memory for this store even though it did not reach the file.
  EXPECT_EQ(config->Region(), "eu");
}

TEST_F(CoreConfigCallbackTest, ACallbackThatThrowsReleasesTheLockAndTheLoadIsNotRepeated) {
  cf.loadError = Error("broken");
  // A type known only to this test, so the exception expected below can have come only from the
  // handler.
  struct Abort {};
  auto config = Open([](const Error&) { throw Abort{}; });
  EXPECT_THROW(config->SetAPIEndpoint("https://api"), Abort);
  // A lock left held would hang here; a repeated load would throw again.
  config->SetAPIEndpoint("https://api");
  // The second call went through normally, since the load already counted as done when the handler
  // threw.
  EXPECT_EQ(config->APIEndpoint(), "https://api");
  EXPECT_EQ(cf.loads, 1);
}

}  // namespace
}  // namespace vantle::configuration
