// Colour control: SGR escape sequences around texts, on or off for the whole run
// by one start-up decision, and their removal for measuring visible widths.
#pragma once

#include <string>
#include <string_view>

namespace vantle::terminal {

using Color = unsigned;

inline constexpr Color Red = 31;
inline constexpr Color Green = 32;
inline constexpr Color Yellow = 33;
inline constexpr Color Blue = 34;
inline constexpr Color Magenta = 35;
inline constexpr Color Cyan = 36;
inline constexpr Color White = 37;
inline constexpr Color Grey = 38;  // written as the bare parameter 38: the header colour

// Whether descriptor 1 was a terminal when colour support was initialised.
bool TerminalSupportsColors();

// The start-up decision from VANTLE_COLOR ("false" off, "true" on, else the terminal test).
bool ColorsEnabled();

// Fixes colour on or off for the rest of the run. Called once at start-up.
void InitColorSupport();
// For tests: force the decision without looking at the environment.
void SetColorsForTesting(bool enabled);

std::string Colorize(std::string_view message, Color color);
std::string ColorizeBold(std::string_view message, Color color);
// Bold blue: how messages set off the names and values they mention.
inline std::string BoldBlue(std::string_view message) { return ColorizeBold(message, Blue); }

std::string HeaderColor(std::string_view message);              // bold 38
std::string CommandColor(std::string_view message);             // bold 33
std::string FailureColor(std::string_view message);             // bold 31
std::string SuccessColor(std::string_view message);             // bold 32
std::string PromptColor(std::string_view message);              // bold 36
std::string TableContentHeaderColor(std::string_view message);  // bold 36
std::string WarningColor(std::string_view message);             // bold 35

// Removes colour and erase sequences: ESC [ (d{1,2}(;d{1,2})?)? followed by m, | or K.
std::string Decolorize(std::string_view message);

}  // namespace vantle::terminal
