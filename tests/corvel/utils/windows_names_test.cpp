/*
 * Checks which names Windows would read as something other than the plain path they spell.
 */
#include "corvel/utils/windows_names.hpp"

#include <gtest/gtest.h>

namespace corvel::utils {
namespace {

TEST(WindowsNameProblemTest, RefusesNamesWindowsReadsAnotherWay) {
  // One bad element is enough, even a folder as in "sdk./file". The bytes C2 B9 are a superscript
  // one in UTF-8, which Windows accepts as a device digit.
  for (const char* name : {
           "CON", "con.txt", "sdk/Nul", "sdk/nul.tar.gz", "aux", "PRN.md", "COM1", "com9.log", "LPT1", "lpt5.txt",
           "sdk/COM\xc2\xb9", "nul .txt",                   // devices, any case, with or without extension
           "file.go:stream", "a:b", "sdk/x:$DATA",          // alternate data streams
           "C:evil", "c:/windows/x", "\\\\server\\share\\x", "//server/share/x", "\\rooted",  // drives and UNC
           "..\\outside", "sdk\\..\\..\\x", "sdk/..\\x",    // climbing with backslashes
           "name.", "name ", "sdk./file", "dir /file",      // trailing dots and spaces
       }) {
    EXPECT_TRUE(WindowsNameProblem(name).has_value()) << name;
  }
}

TEST(WindowsNameProblemTest, AcceptsOrdinaryNames) {
  // These are near misses: device digits run from 1 to 9, so COM10 and lpt0 are ordinary, and ".."
  // between forward slashes is not refused here.
  for (const char* name : {"sdk/client.go", "console.go", "nullable/x.go", "COM10", "lpt0.txt", "com", "aux_test.go",
                           "sdk/", "./sdk/a.go", "sdk\\models\\pet.go", "a..b", ".hidden", "sdk/../sdk/a.go",
                           "docs/README.md"}) {
    EXPECT_EQ(WindowsNameProblem(name), std::nullopt) << name;
  }
}

}  // namespace
}  // namespace corvel::utils
