/*
 * Derives the configuration paths by joining fixed names onto ConfigDir, so a change of
 * VANTLE_HOME moves them together. These paths are worked out again on each call. The scratch
 * directory is the exception: InitVantleTmpDir stores it, and later calls return the stored value.
 */
#include "hostlib/configuration/locations.hpp"

#include "hostlib/common/path.hpp"
#include "hostlib/configuration/file_system.hpp"
#include "hostlib/platform/environment.hpp"

namespace vantle::configuration {
namespace {

std::string Env(const char* name) { return platform::EnvironmentValue(name); }

// The local static is constructed on first use, so it does not depend on the initialization order
// of other globals.
std::string& TmpDirSetting() {
  static std::string dir;
  return dir;
}

}  // namespace

std::string UserHomeDir() { return platform::UserHomeDir(); }

std::string ConfigDir() {
  const std::string vantleHome = Env("VANTLE_HOME");
  // A VANTLE_HOME of "/opt/x" gives "/opt/x/.vantle"; an empty value counts as unset.
  return path::Join({vantleHome.empty() ? UserHomeDir() : vantleHome, ".vantle"});
}

std::string ConfigFilePath() { return path::Join({ConfigDir(), "config.json"}); }

std::string PluginRepoDir() { return path::Join({ConfigDir(), "plugins"}); }

std::string PluginDir(const std::string& pluginName) { return path::Join({PluginRepoDir(), pluginName}); }

std::string CFHome() { return ConfigDir(); }

std::string CFConfigDir() { return path::Join({CFHome(), ".cf"}); }

std::string CFConfigFilePath() { return path::Join({CFConfigDir(), "config.json"}); }

const std::string& VantleTmpDir() { return TmpDirSetting(); }

void InitVantleTmpDir() {
  // Stored before the directory is made, so the path is set even when creation fails.
  TmpDirSetting() = path::Join({ConfigDir(), "tmp"});
  (void)MakeDirectories(TmpDirSetting(), 0755);
}

}  // namespace vantle::configuration
