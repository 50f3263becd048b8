#include "hostlib/configuration/locations.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace vantle::configuration {
namespace {

using corvel::testing::ScopedEnv;
using corvel::testing::TempDir;

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

struct HomeCase {
  const char* name;
  std::optional<std::string> vantleHome, home, homeDrive, homePath, userProfile;
  std::string configDir;
};

class HomeDirectory : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeDirectory, ChoosesTheConfigurationDirectory) {
  const HomeCase& c = GetParam();
  ScopedEnv vantleHome("VANTLE_HOME", c.vantleHome);
  ScopedEnv home("HOME", c.home);
  ScopedEnv homeDrive("HOMEDRIVE", c.homeDrive);
  ScopedEnv homePath("HOMEPATH", c.homePath);
  ScopedEnv userProfile("USERPROFILE", c.userProfile);

  EXPECT_EQ(ConfigDir(), c.configDir);
  EXPECT_EQ(CFHome(), c.configDir);
}

INSTANTIATE_TEST_SUITE_P(
    Environment, HomeDirectory,
    ::testing::Values(
        HomeCase{"VantleHomeWins", "/srv/alice", "/home/bob", "C:", "\\bob", "/profile", "/srv/alice/.vantle"},
        HomeCase{"RelativeVantleHomeStaysRelative", "rel/dir/", "/home/bob", {}, {}, {}, "rel/dir/.vantle"},
        HomeCase{"EmptyVantleHomeUsesHome", "", "/home/bob", {}, {}, {}, "/home/bob/.vantle"},
        HomeCase{"HomeIsCleaned", {}, "/home//bob/./x/..", {}, {}, {}, "/home/bob/.vantle"},
        HomeCase{"DriveAndPathWithoutHome", {}, "", "/mnt", "/users/bob", "/profile", "/mnt/users/bob/.vantle"},
        HomeCase{"PathAloneWithoutHome", {}, {}, {}, "/users/bob", "/profile", "/users/bob/.vantle"},
        HomeCase{"UserProfileLast", {}, {}, "", "", "/profile", "/profile/.vantle"},
        HomeCase{"NothingGivesARelativeDirectory", {}, {}, {}, {}, {}, ".vantle"}),
    [](const ::testing::TestParamInfo<HomeCase>& info) { return std::string(info.param.name); });

TEST(Locations, EveryPathHangsOffTheConfigurationDirectory) {
  ScopedEnv vantleHome("VANTLE_HOME", "/srv/alice");
  EXPECT_EQ(ConfigFilePath(), "/srv/alice/.vantle/config.json");
  EXPECT_EQ(PluginRepoDir(), "/srv/alice/.vantle/plugins");
  EXPECT_EQ(PluginDir("corvel"), "/srv/alice/.vantle/plugins/corvel");
  EXPECT_EQ(CFConfigDir(), "/srv/alice/.vantle/.cf");
  EXPECT_EQ(CFConfigFilePath(), "/srv/alice/.vantle/.cf/config.json");
}

TEST(Locations, PathsFollowTheEnvironmentAtEachCall) {
  std::optional<ScopedEnv> vantleHome;
  vantleHome.emplace("VANTLE_HOME", "/first");
  EXPECT_EQ(ConfigFilePath(), "/first/.vantle/config.json");
  vantleHome.reset();
  vantleHome.emplace("VANTLE_HOME", "/second");
  EXPECT_EQ(ConfigFilePath(), "/second/.vantle/config.json");
}

TEST(Locations, ScratchDirectoryIsCreatedWithItsParents) {
  TempDir dir;
  ScopedEnv vantleHome("VANTLE_HOME", dir.str());
  InitVantleTmpDir();

  const std::string expected = dir.str() + "/.vantle/tmp";
  EXPECT_EQ(VantleTmpDir(), expected);
  struct stat info {};
  ASSERT_EQ(::stat(expected.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0755u & ~CurrentUmask());
}

TEST(Locations, ScratchDirectoryThatCannotBeMadeIsIgnored) {
  TempDir dir;
  corvel::testing::WriteFile(dir / "file", "x");  // a file where a directory would have to be
  ScopedEnv vantleHome("VANTLE_HOME", (dir / "file").string());
  InitVantleTmpDir();
  EXPECT_EQ(VantleTmpDir(), (dir / "file").string() + "/.vantle/tmp");
  EXPECT_FALSE(std::filesystem::exists(VantleTmpDir()));
}

}  // namespace
}  // namespace vantle::configuration
