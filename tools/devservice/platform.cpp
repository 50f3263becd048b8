/*
 * Maps platforms to their identifiers and display names and back, with one table behind every
 * lookup.
 */
#include "platform.hpp"

#include <array>
#include <utility>

namespace corvel::devservice {
namespace {

struct PlatformName {
  Platform platform;
  std::string_view identifier;
  std::string_view displayName;
};

// Each Platform value needs a row here, and a new one also needs the array size raised. The row
// order is the order PlatformIdentifiers lists.
constexpr std::array<PlatformName, 5> kPlatforms = {{
    {Platform::IosSwift, "ios_swift", "iOS (Swift)"},
    {Platform::ServerSwift, "server_swift", "Swift server"},
    {Platform::Android, "android", "Android (Java)"},
    {Platform::Go, "go", "Go"},
    {Platform::Js, "js", "JavaScript"},
}};

const PlatformName& Entry(Platform platform) {
  for (const auto& entry : kPlatforms) {
    if (entry.platform == platform) return entry;
  }
  // Reaching this is undefined behaviour, so a Platform value without a row must not be passed in.
  std::unreachable();
}

}  // namespace

// The match is exact and case-sensitive: "go" is found, "Go" gives nullopt.
std::optional<Platform> ParsePlatform(std::string_view identifier) {
  for (const auto& entry : kPlatforms) {
    if (entry.identifier == identifier) return entry.platform;
  }
  return std::nullopt;
}

std::string_view PlatformIdentifier(Platform platform) { return Entry(platform).identifier; }

std::string_view PlatformDisplayName(Platform platform) { return Entry(platform).displayName; }

std::string PlatformIdentifiers() {
  std::string list;
  for (const auto& entry : kPlatforms) {
    if (!list.empty()) list += ", ";
    list += entry.identifier;
  }
  return list;
}

}  // namespace corvel::devservice
