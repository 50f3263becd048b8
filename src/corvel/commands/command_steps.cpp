/*
 * Carries a command through its opening and its failure exits. A command first calls BeginCommand
 * for its arguments, then RequireLogin, which turns the Status from CheckLogin into a FailCommand.
 * The failure helpers print before they raise, because the raise unwinds the command and nothing
 * after it in the caller runs.
 */
#include "corvel/commands/command_steps.hpp"

#include "corvel/i18n/translate.hpp"
#include "hostlib/cli/application.hpp"
#include "hostlib/common/exit_request.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::commands {

using vantle::terminal::CommandColor;

std::vector<std::string> BeginCommand(const vantle::cli::Context& cliContext) {
  const std::vector<std::string>& args = cliContext.Args();
  // Only a lone word counts: `sdk list help` shows the help, while `sdk list help x` returns both
  // words as arguments.
  if (args.size() == 1 && (args[0] == "help" || args[0] == "Help" || args[0] == "HELP")) {
    cliContext.App().ShowCommandHelp(cliContext.CurrentCommand().Name);
    vantle::RaiseEndOfRun();
  }
  return args;
}

void FailWithUsage(const vantle::cli::Context& cliContext, vantle::terminal::UI& ui,
                   const std::vector<std::string>& messages) {
  ui.Say("%s", vantle::terminal::FailureColor(i18n::T("FAILED")));
  ui.Say("%s", i18n::T("IncorrectUsage"));
  for (const std::string& message : messages) ui.Say("%s", message);
  cliContext.App().ShowCommandHelp(cliContext.CurrentCommand().Name);
  vantle::RaiseOrderlyFailure();
}

void FailCommand(vantle::terminal::UI& ui, const std::string& message) {
  ui.Failed("%s", message);
  vantle::RaiseOrderlyFailure();
}

// A user who is not logged in gets two lines, the login hint and the target hint. One who is
// logged in but lacks a space or either token gets the target hint alone.
vantle::Status CheckLogin(vantle::plugin::PluginContext& context) {
  const std::string target = i18n::T("target-org", {{"CMD", CommandColor("vt target -o ORG -s SPACE")}});
  if (!context.IsLoggedIn()) {
    return vantle::Fail(i18n::T("not-logged-in", {{"CMD", CommandColor("vt login")}}) + "\n" + target);
  }
  if (!context.CurrentSpace().GUID.empty() && !context.UAAToken().empty() && !context.IAMToken().empty()) {
    return {};
  }
  return vantle::Fail(target);
}

void RequireLogin(vantle::terminal::UI& ui, vantle::plugin::PluginContext& context) {
  if (const vantle::Status loggedIn = CheckLogin(context); !loggedIn) FailCommand(ui, loggedIn.error().message);
}

void Progress(vantle::terminal::UI& ui, std::string_view message) {
  // Written to the UI's stream rather than through Say: a progress line is not
  // part of the trace.
  ui.Writer() << vantle::terminal::HeaderColor(std::string(message) + "...") << '\n';
  ui.Writer().flush();
}

}  // namespace corvel::commands
