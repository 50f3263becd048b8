/*
 * Picks one row when several switches are set: platforms by lowest precedence, locations by table
 * order.
 */
#include "corvel/commands/vocabulary.hpp"

namespace corvel::commands {

const Platform* ChosenPlatform(const vantle::cli::Context& cliContext) {
  const Platform* chosen = nullptr;
  for (const Platform& platform : kPlatforms) {
    if (!cliContext.IsSet(platform.flag)) continue;
    // With `android` (1) and `ios` (0) both set, `android` is taken first and `ios` then replaces
    // it.
    if (chosen == nullptr || platform.precedence < chosen->precedence) chosen = &platform;
  }
  return chosen;
}

std::optional<LocationKind> ChosenLocation(const vantle::cli::Context& cliContext) {
  for (const Location& location : kLocations) {
    if (cliContext.IsSet(location.flag)) return location.kind;
  }
  return std::nullopt;
}

}  // namespace corvel::commands
