/*
 * Lays out the help of one command as plain text. TranslatedHeadings fixes the wording and colour
 * of the headings, and RenderCommandHelp combines them with a command's own texts, leaving out
 * sections that have no content.
 */
#include "corvel/commands/help_template.hpp"

#include "corvel/i18n/translate.hpp"
#include "hostlib/cli/help.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::commands {

HelpHeadings TranslatedHeadings() {
  using vantle::terminal::BoldBlue;
  return HelpHeadings{
      .name = BoldBlue(i18n::T("NAME:")),
      .alias = i18n::T("ALIAS:"),
      .usage = BoldBlue(i18n::T("USAGE:")),
      .options = BoldBlue(i18n::T("OPTIONS:")),
  };
}

std::string RenderCommandHelp(const HelpHeadings& headings, const vantle::cli::Command& command) {
  std::string help = headings.name + "\n   " + command.Name + " - " + command.Description + "\n";
  // Only the first alias is shown, even when a command has several.
  if (!command.Aliases.empty()) help += "\n" + headings.alias + "\n   " + command.Aliases.front();
  help += "\n\n" + headings.usage + "\n   " + command.Usage + "\n";
  if (!command.UsageText.empty()) help += "\n" + command.UsageText;
  help += "\n\n";
  if (!command.Flags.empty()) {
    help += "\n" + headings.options + "\n";
    for (const vantle::cli::Flag& flag : command.Flags) help += "   " + vantle::cli::FlagHelpLine(flag) + "\n";
    help += "   \n";
  }
  return help;
}

}  // namespace corvel::commands
