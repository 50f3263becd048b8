// The SDK platforms the developer service generates for, by their identifiers
// in request paths ("ios_swift", "server_swift", "android", "go", "js").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvel::devservice {

enum class Platform { IosSwift, ServerSwift, Android, Go, Js };

std::optional<Platform> ParsePlatform(std::string_view identifier);
std::string_view PlatformIdentifier(Platform platform);
std::string_view PlatformDisplayName(Platform platform);
// Every identifier, in the table's order: "ios_swift, server_swift, android, go, js".
std::string PlatformIdentifiers();

}  // namespace corvel::devservice
