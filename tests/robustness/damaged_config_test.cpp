// Damaged state: what truncated, foreign, mistyped, huge or unreachable
// configuration files and a disk that fills up during a save do to the host
// configuration store and the per-plugin store. Whatever happens, the user's
// login state must survive whole, in its file or in the file's backup copy.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hostlib/common/exit_request.hpp"
#include "hostlib/configuration/core_config.hpp"
#include "hostlib/plugin/plugin_config.hpp"
#include "robustness/child_process.hpp"
#include "support/host_settings.hpp"
#include "support/temp_dir.hpp"

namespace corvel::testing {
namespace {

namespace fs = std::filesystem;
using vantle::configuration::NewCoreConfigFromPath;
using vantle::configuration::ReadWriter;

constexpr std::size_t kMiB = 1024 * 1024;

// One of the two host files, with a logged-in content and how to reach its token.
struct HostFile {
  std::string label;
  std::string loggedIn;  // a file holding a login
  std::string token;     // the access token that file holds
  // The same login after a field the record does not expect in that type.
  std::string loginAfterMistypedField;
  std::function<std::string(ReadWriter&)> readToken;
  std::function<void(ReadWriter&, const std::string&)> writeToken;
  std::string tokenKey;  // the token's key in the file
};

const std::vector<HostFile>& HostFiles() {
  static const std::vector<HostFile> files = {
      {"VT",
       R"({"Region": "us-south", "IAMToken": "Bearer iam-access", "IAMRefreshToken": "iam-refresh",)"
       R"( "Account": {"GUID": "acct-1", "Name": "Mine", "Owner": "me"}})",
       "Bearer iam-access",
       R"({"HTTPTimeout": "thirty", "IAMToken": "Bearer iam-access", "IAMRefreshToken": "iam-refresh"})",
       [](ReadWriter& store) { return store.IAMToken(); },
       [](ReadWriter& store, const std::string& token) { store.SetIAMToken(token); }, "IAMToken"},
      {"CF",
       R"({"ConfigVersion": 3, "Target": "https://api.example.test", "APIVersion": "2.1",)"
       R"( "AccessToken": "bearer uaa-access", "RefreshToken": "uaa-refresh",)"
       R"( "OrganizationFields": {"GUID": "org-1", "Name": "org"}, "SpaceFields": {"GUID": "sp-1", "Name": "dev"}})",
       "bearer uaa-access",
       R"({"ConfigVersion": 3, "SSLDisabled": "no", "AccessToken": "bearer uaa-access", "RefreshToken": "uaa-refresh"})",
       [](ReadWriter& store) { return store.UAAToken(); },
       [](ReadWriter& store, const std::string& token) { store.SetUAAToken(token); }, "AccessToken"},
  };
  return files;
}

class DamagedConfigTest : public ::testing::Test {
 protected:
  DamagedConfigTest() { fs::create_directories(configDir()); }

  fs::path configDir() const { return dir / "home"; }
  fs::path PathOf(const HostFile& file) const { return configDir() / (file.label == "VT" ? "config.json" : "cf.json"); }
  fs::path BackupOf(const HostFile& file) const { return PathOf(file).string() + ".bak"; }

  // A store over both files whose callback collects the errors it gets.
  std::unique_ptr<ReadWriter> OpenStore(std::vector<std::string>& errors) const {
    return NewCoreConfigFromPath((configDir() / "cf.json").string(), (configDir() / "config.json").string(), corvel::testing::TestHostSettings(),
                                 [&errors](const vantle::Error& error) { errors.push_back(error.message); });
  }

  // The names in the configuration directory: a failed save must leave no temporary file.
  std::set<std::string> DirectoryEntries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(configDir())) names.insert(entry.path().filename().string());
    return names;
  }

  TempDir dir;
};

// The value under `key` of the JSON object in `path`, or "<not a JSON object>".
std::string KeyInFile(const fs::path& path, const std::string& key) {
  const auto parsed = nlohmann::json::parse(ReadFile(path), nullptr, false);
  if (!parsed.is_object()) return "<not a JSON object>";
  const auto found = parsed.find(key);
  return found == parsed.end() || !found->is_string() ? "" : found->get<std::string>();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

TEST_F(DamagedConfigTest, UndecodableFileIsKeptAsBackupAndReplacedByAValidRecord) {
  struct Damage {
    std::string name;
    std::function<std::string(const HostFile&)> content;
  };
  const std::vector<Damage> damages = {
      {"truncated", [](const HostFile& f) { return f.loggedIn.substr(0, f.loggedIn.size() / 2); }},
      {"not JSON", [](const HostFile&) { return std::string("this is not JSON at all\n\x01\xff"); }},
      {"a list instead of an object", [](const HostFile&) { return std::string("[1, 2, 3]"); }},
      {"a bare string", [](const HostFile&) { return std::string("\"logged in\""); }},
      {"the token as a number", [](const HostFile& f) { return "{\"" + f.tokenKey + "\": 12345}"; }},
      {"a million unclosed brackets", [](const HostFile&) { return std::string(kMiB, '['); }},
  };
  for (const auto& file : HostFiles()) {
    for (const auto& damage : damages) {
      SCOPED_TRACE(file.label + " file, " + damage.name);
      fs::remove_all(configDir());
      fs::create_directories(configDir());
      const std::string original = damage.content(file);
      WriteFile(PathOf(file), original);

      std::vector<std::string> errors;
      auto store = OpenStore(errors);
      EXPECT_EQ(file.readToken(*store), "");
      EXPECT_EQ(Joined(errors), "");
      // What the file held is still there to be recovered...
      ASSERT_TRUE(fs::exists(BackupOf(file)));
      EXPECT_TRUE(ReadFile(BackupOf(file)) == original);
      // ...and the file itself is a valid record again, which a later save fills.
      EXPECT_EQ(KeyInFile(PathOf(file), file.tokenKey), "");
      file.writeToken(*store, "bearer renewed");
      EXPECT_EQ(KeyInFile(PathOf(file), file.tokenKey), "bearer renewed");
      EXPECT_TRUE(ReadFile(BackupOf(file)) == original);
      EXPECT_EQ(Joined(errors), "");
    }
  }
}

TEST_F(DamagedConfigTest, MistypedFieldDoesNotCostTheLogin) {
  for (const auto& file : HostFiles()) {
    SCOPED_TRACE(file.label + " file");
    fs::remove_all(configDir());
    fs::create_directories(configDir());
    WriteFile(PathOf(file), file.loginAfterMistypedField);

    std::vector<std::string> errors;
    auto store = OpenStore(errors);
    EXPECT_EQ(file.readToken(*store), file.token);
    EXPECT_EQ(Joined(errors), "");
    // The rewritten file still holds the login; the original stays as the backup.
    EXPECT_EQ(KeyInFile(PathOf(file), file.tokenKey), file.token);
    EXPECT_EQ(ReadFile(BackupOf(file)), file.loginAfterMistypedField);
  }
}

TEST_F(DamagedConfigTest, HugeFilesAreReadWithoutHarm) {
  // 50 MB of padding around the login, and a 50 MB value under a key the record
  // does not have: both are valid files and are neither rejected nor rewritten.
  const std::string pad(25 * kMiB, ' ');
  std::string bulk = "[";
  for (int i = 0; i < 50; ++i) bulk += (i ? ",\"" : "\"") + std::string(kMiB, 'x') + "\"";
  bulk += "]";
  for (const auto& file : HostFiles()) {
    const std::vector<std::pair<std::string, std::string>> contents = {
        {"padded with white space", pad + file.loggedIn + pad},
        {"an unknown key with 50 MB", "{\"Bulk\": " + bulk + ", " + file.loggedIn.substr(1)},
    };
    for (const auto& [name, content] : contents) {
      SCOPED_TRACE(file.label + " file, " + name);
      fs::remove_all(configDir());
      fs::create_directories(configDir());
      WriteFile(PathOf(file), content);

      std::vector<std::string> errors;
      auto store = OpenStore(errors);
      EXPECT_EQ(file.readToken(*store), file.token);
      EXPECT_EQ(Joined(errors), "");
      EXPECT_EQ(fs::file_size(PathOf(file)), content.size());
      EXPECT_FALSE(fs::exists(BackupOf(file)));
    }
  }
}

// Runs `body` on a fresh store in a child process as an unprivileged user and
// returns the child's report: the token read, then each error the callback got.
std::string ReadAsUnprivileged(const fs::path& cfPath, const fs::path& vtPath, const HostFile& file,
                               const std::optional<std::string>& newToken, const ChildLimits& limits) {
  const auto outcome = RunInChild(
      [&] {
        std::vector<std::string> errors;
        auto store = NewCoreConfigFromPath(cfPath.string(), vtPath.string(), corvel::testing::TestHostSettings(),
                                           [&errors](const vantle::Error& error) { errors.push_back(error.message); });
        if (newToken) file.writeToken(*store, *newToken);
        std::string report = "token: " + file.readToken(*store) + "\n";
        for (const auto& error : errors) report += "error: " + error + "\n";
        return report;
      },
      limits);
  EXPECT_TRUE(outcome.exitedNormally);
  return outcome.output;
}

TEST_F(DamagedConfigTest, UnreadableFileIsReportedAndLeftAlone) {
  // The file itself, or the directory that holds it, without any permission.
  for (const bool lockDirectory : {false, true}) {
    for (const auto& file : HostFiles()) {
      SCOPED_TRACE(file.label + (lockDirectory ? " file in a closed directory" : " file without permissions"));
      fs::remove_all(configDir());
      fs::create_directories(configDir());
      WriteFile(PathOf(file), file.loggedIn);
      GiveToChildUser(dir.path());
      const fs::path locked = lockDirectory ? configDir() : PathOf(file);
      fs::permissions(locked, fs::perms::none);

      const std::string report =
          ReadAsUnprivileged(configDir() / "cf.json", configDir() / "config.json", file, std::nullopt, {{}, true});
      // The user sees why; the store goes on with an empty record in memory.
      EXPECT_EQ(report, "token: \nerror: open " + PathOf(file).string() + ": permission denied\n");

      fs::permissions(locked, fs::perms::owner_all);
      EXPECT_EQ(ReadFile(PathOf(file)), file.loggedIn);
      EXPECT_FALSE(fs::exists(BackupOf(file)));
    }
  }
}

TEST_F(DamagedConfigTest, SaveAfterUnreadableLoadDoesNotReplaceTheFile) {
  // FAULT (safe save): the file is replaced by renaming a new file over it, which
  // needs only a writable directory. After a load refused for lack of permission
  // the record holds only defaults, and the first setter writes them over the
  // user's unreadable, unwritable file: the login it held is gone. A plain write
  // would have been refused. Fix: WriteFileSafely refuses an existing target the
  // caller may not write (access(target, W_OK) failing with EACCES -> "open
  // <path>: permission denied"), so the callback gets the error and the file stays.
  for (const auto& file : HostFiles()) {
    SCOPED_TRACE(file.label + " file");
    fs::remove_all(configDir());
    fs::create_directories(configDir());
    WriteFile(PathOf(file), file.loggedIn);
    GiveToChildUser(dir.path());
    fs::permissions(PathOf(file), fs::perms::none);

    const std::string report =
        ReadAsUnprivileged(configDir() / "cf.json", configDir() / "config.json", file, "bearer other", {{}, true});
    EXPECT_NE(report.find("permission denied"), std::string::npos) << report;

    fs::permissions(PathOf(file), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFile(PathOf(file)), file.loggedIn);
  }
}

TEST_F(DamagedConfigTest, ReadOnlyDirectoryRefusesTheSaveAndKeepsTheFile) {
  struct Case {
    std::string name;
    bool damaged;
  };
  for (const auto& file : HostFiles()) {
    for (const Case& c : {Case{"a valid login, then a setter", false}, Case{"a damaged file", true}}) {
      SCOPED_TRACE(file.label + " file, " + c.name);
      fs::remove_all(configDir());
      fs::create_directories(configDir());
      const std::string original = c.damaged ? file.loggedIn.substr(0, 20) : file.loggedIn;
      WriteFile(PathOf(file), original);
      GiveToChildUser(dir.path());
      fs::permissions(configDir(), fs::perms::owner_read | fs::perms::owner_exec);

      const std::string report = ReadAsUnprivileged(configDir() / "cf.json", configDir() / "config.json", file,
                                                    c.damaged ? std::nullopt : std::optional<std::string>("bearer new"),
                                                    {{}, true});
      // A damaged file cannot be replaced: the load says so. A valid one loads,
      // and the setter's save is refused while the new value stays in memory.
      // Either way the lock beside the file cannot be made, which is reported
      // against the file.
      const std::string expectedToken = c.damaged ? "" : "bearer new";
      EXPECT_EQ(report, "token: " + expectedToken + "\nerror: open " + PathOf(file).string() + ": permission denied\n");

      fs::permissions(configDir(), fs::perms::owner_all);
      EXPECT_EQ(ReadFile(PathOf(file)), original);
      EXPECT_EQ(DirectoryEntries(), std::set<std::string>{PathOf(file).filename().string()});
    }
  }
}

TEST_F(DamagedConfigTest, FullDiskDuringSaveLeavesTheLoginWhole) {
  struct Case {
    std::string name;
    std::function<std::optional<std::string>(const HostFile&)> original;  // nothing: no file yet
    std::optional<std::string> newToken;
    off_t limit;
  };
  const std::vector<Case> cases = {
      // The setter's save runs out of room halfway.
      {"a setter on a logged-in file", [](const HostFile& f) { return f.loggedIn; }, "bearer new", 64},
      // The backup fits, the record written in its place does not.
      {"replacing a damaged file", [](const HostFile&) { return std::string("{\"Regi"); }, std::nullopt, 16},
      // The first load writes the default record, and cannot.
      {"a first run without files", [](const HostFile&) { return std::nullopt; }, std::nullopt, 16},
  };
  for (const auto& file : HostFiles()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(file.label + " file, " + c.name);
      fs::remove_all(configDir());
      fs::create_directories(configDir());
      const auto original = c.original(file);
      if (original) WriteFile(PathOf(file), *original);

      const std::string report = ReadAsUnprivileged(configDir() / "cf.json", configDir() / "config.json", file,
                                                    c.newToken, {c.limit, false});
      EXPECT_NE(report.find("error: write " + PathOf(file).string() + ": file too large\n"), std::string::npos)
          << report;

      // The lock file beside the file stays, empty, for the next writer.
      std::set<std::string> expected = {PathOf(file).filename().string() + ".lock"};
      if (original) {
        EXPECT_EQ(ReadFile(PathOf(file)), *original);
        expected.insert(PathOf(file).filename().string());
        if (!c.newToken) {
          EXPECT_EQ(ReadFile(BackupOf(file)), *original);
          expected.insert(BackupOf(file).filename().string());
        }
      }
      // No half-written file, and no temporary file left behind.
      EXPECT_EQ(DirectoryEntries(), expected);
    }
  }
}

// The per-plugin store, over "config.json" in a plugin directory.
class DamagedPluginConfigTest : public ::testing::Test {
 protected:
  fs::path pluginDir() const { return dir / "plugins" / "corvel"; }
  fs::path configPath() const { return pluginDir() / "config.json"; }
  std::unique_ptr<vantle::plugin::pluginConfigImpl> Open() const {
    return vantle::plugin::NewPluginConfig(configPath().string());
  }
  void Reset(const std::optional<std::string>& content) const {
    fs::remove_all(dir / "plugins");
    fs::create_directories(pluginDir());
    if (content) WriteFile(configPath(), *content);
  }

  TempDir dir;
};

TEST_F(DamagedPluginConfigTest, UndecodableFileIsKeptAsBackupAndReplaced) {
  for (const std::string& original :
       {std::string("{\"limit\": 4"), std::string("not JSON"), std::string("[\"a\", \"b\"]"), std::string("42"),
        std::string(kMiB, '{')}) {
    SCOPED_TRACE(original.substr(0, 16));
    Reset(original);
    auto config = Open();
    EXPECT_EQ(config->Get("limit"), std::nullopt);
    EXPECT_EQ(ReadFile(configPath()), "{}");
    EXPECT_TRUE(ReadFile(configPath().string() + ".bak") == original);
    EXPECT_TRUE(config->Set("limit", 5).has_value());
    EXPECT_EQ(ReadFile(configPath()), "{\n  \"limit\": 5\n}");
  }
}

TEST_F(DamagedPluginConfigTest, UnreadableFileEndsTheCommandAndIsLeftAlone) {
  Reset("{\"limit\": 4}");
  GiveToChildUser(dir.path());
  fs::permissions(configPath(), fs::perms::none);
  const auto outcome = RunInChild(
      [&]() -> std::string {
        try {
          Open()->Get("limit");
          return "no failure";
        } catch (const vantle::ExitRequest& exit) {
          return std::to_string(exit.status) + " " + exit.text;
        }
      },
      {std::nullopt, true});
  EXPECT_TRUE(outcome.exitedNormally);
  EXPECT_EQ(outcome.output, "1 open " + configPath().string() + ": permission denied");
  fs::permissions(configPath(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(configPath()), "{\"limit\": 4}");
}

TEST_F(DamagedPluginConfigTest, FailedSaveIsReportedAndKeepsTheFile) {
  struct Case {
    std::string name;
    ChildLimits limits;
    bool readOnlyDirectory;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"full disk", {off_t{8}, false}, false, "write " + configPath().string() + ": file too large"},
      {"read-only directory", {std::nullopt, true}, true, "open " + configPath().string() + ": permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset("{\"limit\": 4}");
    GiveToChildUser(dir.path());
    if (c.readOnlyDirectory) fs::permissions(pluginDir(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto outcome = RunInChild(
        [&] {
          auto config = Open();
          const auto saved = config->Set("limit", 500);
          const auto inMemory = config->GetInt("limit").value;
          return (saved ? std::string("saved") : saved.error().message) + " | " + std::to_string(inMemory);
        },
        c.limits);
    EXPECT_TRUE(outcome.exitedNormally);
    EXPECT_EQ(outcome.output, "Unable to save plugin config: " + c.reason + " | 500");
    fs::permissions(pluginDir(), fs::perms::owner_all);
    EXPECT_EQ(ReadFile(configPath()), "{\"limit\": 4}");
  }
}

}  // namespace
}  // namespace corvel::testing
