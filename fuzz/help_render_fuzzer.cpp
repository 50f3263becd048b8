// Help rendering: a command with names, texts and flags taken from the input,
// rendered by the plugin's help layout and the parser's own, and lined up by
// the column aligner.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corvel/commands/help_template.hpp"
#include "hostlib/cli/column_aligner.hpp"
#include "hostlib/cli/command.hpp"
#include "hostlib/cli/help.hpp"
#include "support/check.hpp"
#include "support/fuzz_input.hpp"
#include "support/service_setup.hpp"

namespace {

// A flag part: a choice byte (switch or text flag), then "name=usage".
vantle::cli::Flag FlagFrom(std::string_view part) {
  const bool isSwitch = corvel::fuzz::TakeChoice(part, 2) == 0;
  const auto equals = part.find('=');
  std::string name(part.substr(0, equals));
  std::string usage(equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1));
  if (isSwitch) return vantle::cli::BoolFlag{std::move(name), std::move(usage)};
  return vantle::cli::StringFlag{std::move(name), std::move(usage)};
}

std::string Without(std::string text, std::string_view characters) {
  std::erase_if(text, [&](char c) { return characters.find(c) != std::string_view::npos; });
  return text;
}

// Aligning only turns tabs into spaces: no other character is lost or added.
void CheckAligned(const std::string& text, const vantle::cli::AlignOptions& options) {
  const std::string aligned = vantle::cli::AlignColumns(text, options);
  FUZZ_CHECK(Without(aligned, " ") == Without(text, " \t"), "aligning changes only the white space between cells");
  if (text.find('\t') == std::string::npos) FUZZ_CHECK(aligned == text, "a text without tabs stays as it is");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvel::fuzz::PrepareServiceClients();
  return 0;
}

// Input: a choice byte (aligner options), then NUL-separated: the name, the
// description, the usage line, the usage text, an alias, and flags.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = corvel::fuzz::AsText(data, size);
  const auto choice = corvel::fuzz::TakeChoice(input, 16);
  const vantle::cli::AlignOptions options{.minWidth = choice % 4, .padding = choice / 4};
  const auto parts = corvel::fuzz::SplitParts(input, 24);
  auto part = [&](std::size_t i) { return i < parts.size() ? std::string(parts[i]) : std::string(); };

  vantle::cli::Command command{.Name = part(0), .Usage = part(2), .UsageText = part(3), .Description = part(1)};
  if (!part(4).empty()) command.Aliases.push_back(part(4));
  for (std::size_t i = 5; i < parts.size(); ++i) command.Flags.push_back(FlagFrom(parts[i]));

  for (const auto& flag : command.Flags) (void)vantle::cli::FlagHelpLine(flag);
  CheckAligned(corvel::commands::RenderCommandHelp(corvel::commands::TranslatedHeadings(), command), options);
  CheckAligned(vantle::cli::DefaultCommandHelp(command), options);
  const std::vector<vantle::cli::Command> commands{command, command};
  CheckAligned(vantle::cli::AppHelp({part(0), part(1), part(2), &commands}), options);
  CheckAligned(std::string(input), options);
  return 0;
}
