// The two vocabularies of the command line: the SDK platforms and the kinds of
// document location. Each is one ordered table that the command table, the help,
// the metadata and the commands all read, so adding a platform is one row.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "hostlib/cli/context.hpp"

namespace corvel::commands {

struct Platform {
  std::string_view flag;         // the command-line switch, "ios"
  std::string_view name;         // the developer service's platform name, "ios_swift"
  std::string_view displayName;  // what progress lines show, "iOS Swift"
  const char* usageMessage;      // catalogue identifier of the switch's help; null: a single space
  int precedence;                // when several switches are set, the lowest wins
};

// In the order the switches are listed in help.
inline constexpr std::array<Platform, 5> kPlatforms = {{
    {"android", "android", "Android", "AndroidFlag", 1},
    {"ios", "ios_swift", "iOS Swift", "iOSFlag", 0},
    {"swift", "server_swift", "Swift Server", "SwiftServerFlag", 2},
    {"js", "js", "Javascript", "JavascriptFlag", 3},
    {"go", "go", "Go", nullptr, 4},
}};

enum class LocationKind { AppName, File, LocalHost, Remote };

struct Location {
  std::string_view flag;  // the command-line switch, "f"
  LocationKind kind;
  std::string_view name;     // the kind's name, "file"
  const char* usageMessage;  // catalogue identifier of the switch's help
};

// In the order the switches are listed in help, which is also the order they
// are asked in when several are set.
inline constexpr std::array<Location, 4> kLocations = {{
    {"a", LocationKind::AppName, "appName", "AppNameFlag"},
    {"f", LocationKind::File, "file", "FileFlag"},
    {"l", LocationKind::LocalHost, "localhost", "LocalHostFlag"},
    {"r", LocationKind::Remote, "remote", "RemoteURLFlag"},
}};

// The platform of the set switch with the lowest precedence; one run makes one
// SDK, so further switches are ignored. None when no platform switch is set.
const Platform* ChosenPlatform(const vantle::cli::Context& cliContext);

// The kind of the first location switch set; none when no location switch is set.
std::optional<LocationKind> ChosenLocation(const vantle::cli::Context& cliContext);

}  // namespace corvel::commands
