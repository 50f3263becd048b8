/*
 * Parses one argument list in a single pass from left to right and files each result under the
 * flag's main name, whichever alias was written. ReorderArgs is a separate step that a caller runs
 * first when flags may follow positional arguments. The first error ends the parse and no partial
 * result is returned.
 */
#include "hostlib/cli/flag_parser.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "hostlib/common/bool_word.hpp"

namespace vantle::cli {
namespace {

const Flag* FindFlag(const std::vector<Flag>& flags, std::string_view name) {
  const auto it = std::ranges::find_if(flags, [name](const Flag& f) { return FlagHasName(f, name); });
  return it == flags.end() ? nullptr : &*it;
}

}  // namespace

std::vector<std::string> ReorderArgs(const std::vector<std::string>& args) {
  std::optional<std::size_t> firstFlag;
  std::size_t terminator = args.size();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      terminator = i;
      break;
    }
    if (!firstFlag && arg.size() > 1 && arg[0] == '-') firstFlag = i;
  }
  if (!firstFlag) return args;

  // Three pieces are joined: flags up to the terminator, the leading arguments, then the
  // terminator and its tail. "a -f x -- b" has its first flag at 1 and the terminator at 3, and
  // becomes "-f x a -- b".
  std::vector<std::string> reordered(args.begin() + static_cast<std::ptrdiff_t>(*firstFlag),
                                     args.begin() + static_cast<std::ptrdiff_t>(terminator));
  reordered.insert(reordered.end(), args.begin(), args.begin() + static_cast<std::ptrdiff_t>(*firstFlag));
  reordered.insert(reordered.end(), args.begin() + static_cast<std::ptrdiff_t>(terminator), args.end());
  return reordered;
}

Result<ParsedFlags> ParseFlags(const std::vector<Flag>& flags, const std::vector<std::string>& args) {
  ParsedFlags parsed;
  // Every declared flag gets a value before parsing, so a lookup by main name always finds one;
  // whether the flag was written shows only in the present set.
  for (const Flag& flag : flags) {
    if (const auto* text = std::get_if<StringFlag>(&flag)) parsed.values[text->Name] = text->Value;
    else parsed.values[FlagName(flag)] = "false";
  }

  std::size_t i = 0;
  while (i < args.size()) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') break;
    std::size_t dashes = 1;
    if (arg[1] == '-') {
      dashes = 2;
      if (arg.size() == 2) {  // "--" ends the flags and is dropped
        ++i;
        break;
      }
    }
    std::string name = arg.substr(dashes);
    // Rejects forms such as "---x", which leaves "-x" here, and "--=v", which leaves "=v".
    if (name.empty() || name[0] == '-' || name[0] == '=') return Fail("bad flag syntax: " + arg);
    ++i;

    std::optional<std::string> value;
    // Only the first "=" splits: "-o=a=b" gives "o" the value "a=b". "-o=" gives an empty value,
    // which is not the same as a missing one.
    if (const auto eq = name.find('=', 1); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }

    const Flag* flag = FindFlag(flags, name);
    if (!flag) return Fail("flag provided but not defined: -" + name);
    const std::string& mainName = FlagName(*flag);

    if (IsSwitch(*flag)) {
      // A switch never takes the next argument: in "-x false" the switch is on and "false" is
      // positional. Turning it off needs "-x=false".
      bool on = true;
      if (value) {
        const auto word = ParseBool(*value);
        if (!word) return Fail("invalid boolean value \"" + *value + "\" for -" + name + ": parse error");
        on = *word;
      }
      parsed.values[mainName] = on ? "true" : "false";
    } else {
      if (!value) {
        if (i == args.size()) return Fail("flag needs an argument: -" + name);
        // The next argument is taken whatever it looks like, even "-y" or "--".
        value = args[i++];
      }
      // A repeated flag overwrites the earlier value, so the last one counts.
      parsed.values[mainName] = *value;
    }
    parsed.present.insert(mainName);
  }

  parsed.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return parsed;
}

}  // namespace vantle::cli
