// Where the host CLI and its plugins keep their files: the configuration
// directory, the two host configuration files, plugin directories, scratch space.
#pragma once

#include <string>

namespace vantle::configuration {

// HOME; when that is empty, HOMEDRIVE followed by HOMEPATH, else USERPROFILE.
std::string UserHomeDir();

// VANTLE_HOME (the directory that holds ".vantle") when set, else the home directory, joined with ".vantle".
std::string ConfigDir();
std::string ConfigFilePath();
std::string PluginRepoDir();
std::string PluginDir(const std::string& pluginName);

// The Cloud Foundry configuration lives beside the host's own, in ".cf".
std::string CFHome();
std::string CFConfigDir();
std::string CFConfigFilePath();

// The scratch directory, fixed by InitVantleTmpDir at start-up; empty before that.
const std::string& VantleTmpDir();
// Sets the scratch directory to ConfigDir()/tmp and creates it (mode 0755). A
// directory that cannot be created is not an error: nothing needs it to run.
void InitVantleTmpDir();

}  // namespace vantle::configuration
