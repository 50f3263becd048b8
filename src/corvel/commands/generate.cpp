#include "corvel/commands/generate.hpp"

#include <array>
#include <string_view>

#include "corvel/commands/location_flag.hpp"
#include "corvel/i18n/translate.hpp"
#include "corvel/utils/command_outcome.hpp"
#include "corvel/utils/sdk_name.hpp"

namespace corvel::commands {
namespace {

// The platform of the first platform switch present, asked in this order; one
// run makes one SDK, so further switches are ignored.
std::optional<std::string> PlatformName(const vantle::cli::Context& cliContext, const FlagTable& platforms) {
  static constexpr std::array<std::string_view, 5> order = {"ios", "android", "swift", "js", "go"};
  for (const std::string_view flag : order) {
    if (!cliContext.IsSet(flag)) continue;
    if (const auto it = platforms.find(flag); it != platforms.end()) return it->second;
  }
  return std::nullopt;
}

}  // namespace

void Generate::Run(const vantle::cli::Context& cliContext) {
  const std::vector<std::string> args = utils::BeginCommand(cliContext, ui, "generate");

  if (const vantle::Status loggedIn = utils::FailIfUserisNotLoggedIn(context); !loggedIn) {
    utils::FailedOnError(ui, loggedIn.error().message, loggedIn.error());
  }

  if (args.empty()) utils::FailWithUsage(cliContext, ui);

  // A second argument names the SDK; further arguments are ignored.
  const std::string documentLocation = args[0];
  const std::string sdkName = args.size() >= 2 ? args[1] : utils::SDKNameForLocation(documentLocation);

  const std::optional<std::string> locationKind = LocationKind(cliContext, location);
  if (!locationKind) utils::FailWithUsage(cliContext, ui, {i18n::T("NoLocationFlagSet")});

  const std::optional<std::string> platform = PlatformName(cliContext, platforms);
  if (!platform) utils::FailWithUsage(cliContext, ui, {i18n::T("PlatformFail")});

  const std::string outputDirectory = cliContext.String("output");
  const bool unzip = cliContext.Bool("unzip");

  // ---- Service work -------------------------------------------------------
  // Next: the progress line, the generator and validator clients built from the
  // context, the submit by location kind, the wait, the download and the unzip.
  (void)sdkName;
  (void)outputDirectory;
  (void)unzip;
}

}  // namespace corvel::commands
