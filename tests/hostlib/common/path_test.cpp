#include "hostlib/common/path.hpp"

#include <gtest/gtest.h>

namespace vantle::path {
namespace {

TEST(Clean, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "."},          {"a//b/./c", "a/b/c"}, {"a/b/../c", "a/c"}, {"../a", "../a"},
      {"/../a", "/a"},    {"out/", "out"},       {"./MyApi.zip", "MyApi.zip"}, {"a/..", "."},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(Clean(in), want) << in;
}

TEST(Join, SkipsEmptyParts) {
  EXPECT_EQ(Join({"", ".vantle"}), ".vantle");
  EXPECT_EQ(Join({"/home/u", ".vantle", "config.json"}), "/home/u/.vantle/config.json");
  EXPECT_EQ(Join({"out", "MyApi.zip"}), "out/MyApi.zip");
  EXPECT_EQ(Join({"", ""}), "");
}

TEST(IsStrictlyInside, Table) {
  EXPECT_TRUE(IsStrictlyInside(".", "MyApi"));
  EXPECT_TRUE(IsStrictlyInside("out", "out/MyApi"));
  EXPECT_FALSE(IsStrictlyInside("out", "out"));
  EXPECT_FALSE(IsStrictlyInside("out", "out/.."));
  EXPECT_FALSE(IsStrictlyInside("out", "outer/x"));
  EXPECT_FALSE(IsStrictlyInside(".", ".."));
  EXPECT_FALSE(IsStrictlyInside(".", "/etc"));
}

}  // namespace
}  // namespace vantle::path
