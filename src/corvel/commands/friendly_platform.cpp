/*
 * Holds the display names in a map built on the first call and shared by reference afterwards.
 */
#include "corvel/commands/friendly_platform.hpp"

namespace corvel::commands {

const std::map<std::string, std::string, std::less<>>& ToFriendlyPlatform() {
  static const std::map<std::string, std::string, std::less<>> names = {
      {"js", "Javascript"}, {"ios_swift", "iOS Swift"}, {"server_swift", "Swift Server"},
      {"android", "Android"}, {"go", "Go"},
  };
  return names;
}

}  // namespace corvel::commands
