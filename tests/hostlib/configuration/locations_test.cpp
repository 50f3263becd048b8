/*
 * Checks which directory the configuration lives in and how the paths below it are built. The
 * tests set environment variables through ScopedEnv objects, which must outlive the calls they are
 * meant for. A table of cases covers the choice of the base directory; the later tests fix
 * VANTLE_HOME and look at what hangs below it, the last two on a real temporary directory. Literal
 * parts of the expected paths are written with '/' and pass through Native.
 */
#include "hostlib/configuration/locations.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "hostlib/platform/path_rules.hpp"
#include "support/temp_dir.hpp"

namespace vantle::configuration {
namespace {

using corvel::testing::ScopedEnv;
using corvel::testing::TempDir;

mode_t CurrentUmask() {
  // umask() reports the old mask only while setting a new one, so the mask goes to 0 and the next
  // call puts it back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Windows writes its own separator, and takes the home from HOMEDRIVE and
// HOMEPATH, else USERPROFILE, never from HOME.
bool OnWindows() { return platform::PathSeparator() == '\\'; }

// With a '\\' separator "/first/.vantle" becomes "\first\.vantle"; with '/' the text comes back
// unchanged.
std::string Native(std::string path) {
  for (char& c : path) {
    if (c == '/') c = platform::PathSeparator();
  }
  return path;
}

struct HomeCase {
  const char* name;
  // The optionals keep {} apart from "", since the two are different inputs to the choice.
  std::optional<std::string> vantleHome, home, homeDrive, homePath, userProfile;
  std::string configDir;
  std::optional<std::string> windowsConfigDir = std::nullopt;  // when Windows' rule gives another
};

class HomeDirectory : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeDirectory, ChoosesTheConfigurationDirectory) {
  const HomeCase& c = GetParam();
  ScopedEnv vantleHome("VANTLE_HOME", c.vantleHome);
  ScopedEnv home("HOME", c.home);
  ScopedEnv homeDrive("HOMEDRIVE", c.homeDrive);
  ScopedEnv homePath("HOMEPATH", c.homePath);
  ScopedEnv userProfile("USERPROFILE", c.userProfile);

  // The Windows value counts only there and only if the case has one: "EmptyVantleHomeUsesHome"
  // expects /home/bob/.vantle elsewhere, but plain .vantle on Windows, where HOME is not
  // consulted.
  const std::string expected = Native(OnWindows() && c.windowsConfigDir ? *c.windowsConfigDir : c.configDir);
  EXPECT_EQ(ConfigDir(), expected);
  EXPECT_EQ(CFHome(), expected);
}

// Away from Windows the order is VANTLE_HOME, HOME, HOMEDRIVE joined to HOMEPATH, USERPROFILE,
// then a relative .vantle; an empty value counts as none. So "/mnt" and "/users/bob" give
// /mnt/users/bob/.vantle, and /profile is passed over.
INSTANTIATE_TEST_SUITE_P(
    Environment, HomeDirectory,
    ::testing::Values(
        HomeCase{"VantleHomeWins", "/srv/alice", "/home/bob", "C:", "\\bob", "/profile", "/srv/alice/.vantle"},
        HomeCase{"RelativeVantleHomeStaysRelative", "rel/dir/", "/home/bob", {}, {}, {}, "rel/dir/.vantle"},
        HomeCase{"EmptyVantleHomeUsesHome", "", "/home/bob", {}, {}, {}, "/home/bob/.vantle", ".vantle"},
        HomeCase{"HomeIsCleaned", {}, "/home//bob/./x/..", {}, {}, {}, "/home/bob/.vantle", ".vantle"},
        HomeCase{"DriveAndPathWithoutHome", {}, "", "/mnt", "/users/bob", "/profile", "/mnt/users/bob/.vantle"},
        HomeCase{"DriveAndPathBeforeHomeOnWindows", {}, "/home/bob", "C:", "\\Users\\bob", "/profile",
                 "/home/bob/.vantle", "C:/Users/bob/.vantle"},
        HomeCase{"UserProfileBeforeHomeOnWindows", {}, "/home/bob", "", "", "C:\\Users\\bob", "/home/bob/.vantle",
                 "C:/Users/bob/.vantle"},
        HomeCase{"PathAloneWithoutHome", {}, {}, {}, "/users/bob", "/profile", "/users/bob/.vantle"},
        HomeCase{"UserProfileLast", {}, {}, "", "", "/profile", "/profile/.vantle"},
        HomeCase{"NothingGivesARelativeDirectory", {}, {}, {}, {}, {}, ".vantle"}),
    [](const ::testing::TestParamInfo<HomeCase>& info) { return std::string(info.param.name); });

TEST(Locations, EveryPathHangsOffTheConfigurationDirectory) {
  // VANTLE_HOME comes before the other variables, so they need not be set here.
  ScopedEnv vantleHome("VANTLE_HOME", "/srv/alice");
  EXPECT_EQ(ConfigFilePath(), Native("/srv/alice/.vantle/config.json"));
  EXPECT_EQ(PluginRepoDir(), Native("/srv/alice/.vantle/plugins"));
  EXPECT_EQ(PluginDir("corvel"), Native("/srv/alice/.vantle/plugins/corvel"));
  EXPECT_EQ(CFConfigDir(), Native("/srv/alice/.vantle/.cf"));
  EXPECT_EQ(CFConfigFilePath(), Native("/srv/alice/.vantle/.cf/config.json"));
}

TEST(Locations, PathsFollowTheEnvironmentAtEachCall) {
  std::optional<ScopedEnv> vantleHome;
  vantleHome.emplace("VANTLE_HOME", "/first");
  EXPECT_EQ(ConfigFilePath(), Native("/first/.vantle/config.json"));
  vantleHome.reset();
  vantleHome.emplace("VANTLE_HOME", "/second");
  // A path remembered from the first call would still begin with /first.
  EXPECT_EQ(ConfigFilePath(), Native("/second/.vantle/config.json"));
}

TEST(Locations, ScratchDirectoryIsCreatedWithItsParents) {
  TempDir dir;
  ScopedEnv vantleHome("VANTLE_HOME", dir.str());
  InitVantleTmpDir();

  const std::string expected = dir.str() + Native("/.vantle/tmp");
  EXPECT_EQ(VantleTmpDir(), expected);
  struct stat info {};
  ASSERT_EQ(::stat(expected.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  if (!OnWindows()) {  // Windows keeps no such modes
    // The umask takes bits away from the requested 0755: 022 leaves 0755, 077 leaves 0700. The
    // 0777 drops the file type bits.
    EXPECT_EQ(info.st_mode & 0777, 0755u & ~CurrentUmask());
  }
}

TEST(Locations, ScratchDirectoryThatCannotBeMadeIsIgnored) {
  TempDir dir;
  corvel::testing::WriteFile(dir / "file", "x");  // a file where a directory would have to be
  ScopedEnv vantleHome("VANTLE_HOME", (dir / "file").string());
  InitVantleTmpDir();
  EXPECT_EQ(VantleTmpDir(), (dir / "file").string() + Native("/.vantle/tmp"));
  // exists() gives false here instead of throwing, because a path that runs through a regular file
  // counts as not found.
  EXPECT_FALSE(std::filesystem::exists(VantleTmpDir()));
}

}  // namespace
}  // namespace vantle::configuration
