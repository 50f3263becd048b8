/*
 * Checks the translation of ANSI colour sequences into console attribute bits. ApplySgr is tested
 * alone, as a function from the current attributes to the new ones. ColourAdapterBuffer is tested
 * through a std::ostream: text goes on to the wrapped buffer, and colour sequences become calls of
 * the attribute setter. Those calls must come after the text that precedes the sequence, so the
 * tests record both together.
 */
#include "hostlib/platform/colour_adapter.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <vector>

namespace vantle::platform {
namespace {

constexpr std::uint16_t kGrey = kAttributeRed | kAttributeGreen | kAttributeBlue;  // the console's usual 7

TEST(ApplySgrTest, ColoursAndBrightnessAsTheColourFunctionsWriteThem) {
  // The parameters are what stands between "ESC [" and "m". They apply from left to right to the
  // attributes in from, with kGrey as the default that a reset returns to.
  struct Case {
    const char* parameters;
    std::uint16_t from;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"0;31", kGrey, kAttributeRed},                      // Colorize red
      {"1;32", kGrey, kAttributeGreen | kAttributeBright},  // ColorizeBold green
      {"1;34", kGrey, kAttributeBlue | kAttributeBright},
      {"1;33", kGrey, kAttributeRed | kAttributeGreen | kAttributeBright},
      {"1;36", kGrey, kAttributeGreen | kAttributeBlue | kAttributeBright},
      {"0", kAttributeRed | kAttributeBright, kGrey},  // the reset
      {"", kAttributeRed, kGrey},                      // "ESC [ m" resets too
      {"1;38", kGrey, kGrey | kAttributeBright},       // the bare 38 changes no colour
      {"39", kAttributeRed | kAttributeBright, kGrey},
      {"22", kGrey | kAttributeBright, kGrey},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplySgr(c.parameters, c.from, kGrey), c.expected) << c.parameters;
  }
}

TEST(ApplySgrTest, KeepsTheBackgroundBits) {
  // The bit is in the default as well as in the current attributes, because the 0 goes back to the
  // default before 31 replaces the foreground.
  constexpr std::uint16_t blueBackground = 0x10;
  EXPECT_EQ(ApplySgr("0;31", kGrey | blueBackground, kGrey | blueBackground), kAttributeRed | blueBackground);
}

// What reaches the console: the text, and the attributes set between its pieces.
struct Console {
  std::ostringstream text;
  std::vector<std::string> events;
};

// The setter stores the text that has arrived so far next to the new attributes, so an event shows
// where in the output the colour changed. The adapter is declared before the stream because
// std::ostream does not own its buffer.
std::string Written(std::string_view input, Console& console) {
  ColourAdapterBuffer adapter(console.text.rdbuf(), kGrey, [&console](std::uint16_t attributes) {
    console.events.push_back(console.text.str() + "|" + std::to_string(attributes));
  });
  std::ostream out(&adapter);
  out << input;
  out.flush();
  return console.text.str();
}

TEST(ColourAdapterBufferTest, TurnsSequencesIntoAttributesAtTheirPlace) {
  Console console;
  EXPECT_EQ(Written("OK \x1b[1;32mdone\x1b[0m.\n", console), "OK done.\n");
  // 10 is green (2) plus bright (8), set when only "OK " had been written; 7 is the grey that the
  // reset brings back.
  EXPECT_EQ(console.events, (std::vector<std::string>{"OK |10", "OK done|7"}));
}

TEST(ColourAdapterBufferTest, PassesTextThatOnlyLooksLikeASequence) {
  // The literals are split because a hex escape takes in every hex digit that follows: "\x1bb"
  // would be one character.
  for (std::string_view text : {"a\x1b" "b", "\x1b[12x", "\x1b", "\x1b[38;5;196;1;1;1;1;1m", "\x1b\x1b[0mz"}) {
    Console console;
    const std::string written = Written(text, console);
    if (text == "\x1b\x1b[0mz") {
      EXPECT_EQ(written, "\x1b" "z");  // the first escape is text, the second starts a sequence
    } else if (text == "\x1b") {
      // Even the flush in Written does not release an unfinished sequence.
      EXPECT_EQ(written, "");  // an escape at the very end waits for what follows
    } else {
      EXPECT_EQ(written, text);
    }
  }
}

TEST(ColourAdapterBufferTest, DropsEraseSequencesWithoutChangingColour) {
  Console console;
  EXPECT_EQ(Written("a\x1b[Kb", console), "ab");
  EXPECT_TRUE(console.events.empty());
}

}  // namespace
}  // namespace vantle::platform
