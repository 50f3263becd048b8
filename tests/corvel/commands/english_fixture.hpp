// A test fixture with the plugin's English texts, colour off and the command
// table built from them, as start-up leaves them for an English user.
#pragma once

#include <gtest/gtest.h>

#include "corvel/commands/command_table.hpp"
#include "corvel/english_texts.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::testing {

class EnglishFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    UseLocale("en_US");
    vantle::terminal::SetColorsForTesting(false);
    corvel::commands::InitCommandTable();
  }
  void TearDown() override {
    vantle::terminal::SetColorsForTesting(false);
    UseLocale("en_US");
    corvel::commands::InitCommandTable();
  }
};

}  // namespace corvel::testing
