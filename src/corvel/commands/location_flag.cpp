/*
 * Turns location switches into a kind by probing them in a fixed order: with `f` and `r` both set,
 * `f` decides.
 */
#include "corvel/commands/location_flag.hpp"

#include <array>
#include <string_view>

namespace corvel::commands {

std::optional<std::string> LocationKind(const vantle::cli::Context& cliContext, const FlagTable& location) {
  static constexpr std::array<std::string_view, 4> order = {"a", "f", "l", "r"};
  for (const std::string_view flag : order) {
    if (!cliContext.IsSet(flag)) continue;
    // A set switch that has no row is skipped, and the later ones are still asked.
    if (const auto it = location.find(flag); it != location.end()) return it->second;
  }
  return std::nullopt;
}

}  // namespace corvel::commands
