// The display names of the SDK platforms, as progress lines show them.
#pragma once

#include <map>
#include <string>

namespace corvel::commands {

// Platform name ("ios_swift") -> display name ("iOS Swift").
const std::map<std::string, std::string, std::less<>>& ToFriendlyPlatform();

}  // namespace corvel::commands
