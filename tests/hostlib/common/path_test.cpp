/*
 * Checks path cleaning, joining and containment. These work on the text alone, so the paths need
 * not exist. The Slashed variants treat "/" as the only separator on any system, as URLs need; the
 * others use the system's separators, so expected values go through SystemPath.
 */
#include "hostlib/common/path.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace vantle::path {
namespace {

using corvel::testing::SystemPath;

TEST(Clean, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "."},          {"a//b/./c", "a/b/c"}, {"a/b/../c", "a/c"}, {"../a", "../a"},
      {"/../a", "/a"},    {"out/", "out"},       {"./MyApi.zip", "MyApi.zip"}, {"a/..", "."},
  };
  for (const auto& [in, want] : cases) {
    EXPECT_EQ(Clean(in), SystemPath(want)) << in;
    EXPECT_EQ(CleanSlashed(in), want) << in;  // a URL's path, on every system
  }
}

TEST(Join, SkipsEmptyParts) {
  EXPECT_EQ(Join({"", ".vantle"}), ".vantle");
  EXPECT_EQ(Join({"/home/u", ".vantle", "config.json"}), SystemPath("/home/u/.vantle/config.json"));
  EXPECT_EQ(Join({"out", "MyApi.zip"}), SystemPath("out/MyApi.zip"));
  EXPECT_EQ(Join({"", ""}), "");
}

TEST(IsStrictlyInside, Table) {
  EXPECT_TRUE(IsStrictlyInside(".", "MyApi"));
  EXPECT_TRUE(IsStrictlyInside("out", "out/MyApi"));
  EXPECT_FALSE(IsStrictlyInside("out", "out"));
  // "out/.." cleans to ".", which lies above out.
  EXPECT_FALSE(IsStrictlyInside("out", "out/.."));
  // "outer" begins with the same letters as "out" but is another directory, so comparing text
  // prefixes would not do.
  EXPECT_FALSE(IsStrictlyInside("out", "outer/x"));
  EXPECT_FALSE(IsStrictlyInside(".", ".."));
  EXPECT_FALSE(IsStrictlyInside(".", "/etc"));
  EXPECT_TRUE(IsStrictlyInsideSlashed("/api", "/api/schemas/pet.yaml"));
  EXPECT_FALSE(IsStrictlyInsideSlashed("/api", "/api/../etc/passwd"));
  EXPECT_FALSE(IsStrictlyInsideSlashed("/api", "/api\\..\\x"));  // a backslash is no separator in a URL
}

}  // namespace
}  // namespace vantle::path
