#include "corvel/utils/format_sniffing.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "corvel/utils/yaml_reading.hpp"

namespace corvel::utils {
namespace {

struct SniffCase {
  std::string text;
  bool json;
  bool yaml;
};

void PrintTo(const SniffCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.text); }

class Sniffing : public ::testing::TestWithParam<SniffCase> {};

TEST_P(Sniffing, TellsJSONAndYAML) {
  const SniffCase& c = GetParam();
  EXPECT_EQ(IsJSON(c.text), c.json);
  EXPECT_EQ(IsYaml(c.text), c.yaml);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Sniffing,
    ::testing::Values(
        // Every kind of JSON value, with white space around it.
        SniffCase{"{\"swagger\": \"2.0\", \"paths\": {}}", true, true},
        SniffCase{" \n[1, 2, {\"a\": null}]\r\n ", true, true},
        // JSON allows a tab before the value; YAML does not.
        SniffCase{"\t{\"a\": 1}", true, false},
        SniffCase{"\"text\"", true, true},
        SniffCase{"-12.5e3", true, true},
        SniffCase{"true", true, true},
        SniffCase{"null", true, true},
        // Empty: not JSON, but an empty YAML stream.
        SniffCase{"", false, true},
        SniffCase{"   \n", false, true},
        // More or less than one value.
        SniffCase{"{} {}", false, false},
        SniffCase{"{\"a\": 1", false, false},
        SniffCase{"[1, 2,]", false, true},
        SniffCase{"{'a': 1}", false, true},
        // YAML only.
        SniffCase{"swagger: '2.0'\ninfo:\n  title: Pets\n", false, true},
        SniffCase{"Not Found", false, true},
        SniffCase{"---\na: 1\n---\nb: 2\n", false, true},
        // Neither: a mapping nested in a plain value, a bad indentation, an
        // unclosed flow sequence, an undefined alias.
        SniffCase{"a: b: c", false, false},
        SniffCase{"a:\n  b: 1\n c: 2\n", false, false},
        SniffCase{"[1, 2", false, false},
        SniffCase{"a: *missing", false, false},
        // An anchor defined again: the later definition counts from there on.
        SniffCase{"a: &x 1\nb: &x [2]\nc: *x\n", false, true},
        SniffCase{"&x [*x]", false, true},
        // An alias reaches no anchor of an earlier document.
        SniffCase{"--- &x 1\n--- *x\n", false, false},
        // A byte order mark is no white space around a JSON value; YAML allows it.
        SniffCase{"\xEF\xBB\xBF{\"a\": 1}", false, true},
        SniffCase{"\xEF\xBB\xBF" "0", false, true}));

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(IsYaml, FollowsNestingUpToTheBoundOnly) {
  EXPECT_TRUE(IsYaml(Repeat("[", kMaxYamlNesting) + Repeat("]", kMaxYamlNesting)));
  EXPECT_FALSE(IsYaml(Repeat("[", kMaxYamlNesting + 1) + Repeat("]", kMaxYamlNesting + 1)));
  EXPECT_TRUE(IsYaml(Repeat("{\"a\": ", kMaxYamlNesting) + "1" + Repeat("}", kMaxYamlNesting)));
  EXPECT_FALSE(IsYaml(Repeat("- ", kMaxYamlNesting + 1) + "x\n"));
}

// A quadratic scanner took minutes on these; bounded, they are judged at once.
TEST(IsYaml, JudgesDeeplyNestedTextsOf300000Levels) {
  for (const std::string_view piece : {"[", "{\"a\":", "{a: "}) {
    const std::string text = Repeat(piece, 300000);
    EXPECT_FALSE(IsYaml(text)) << piece;
    EXPECT_FALSE(YamlNestingWithinBound(text)) << piece;
    EXPECT_EQ(ContentTypeFor("http://localhost/api", text), std::nullopt) << piece;
  }
}

TEST(YamlNestingWithinBound, AcceptsOrdinaryDocumentsAndRefusesBrokenOnes) {
  EXPECT_TRUE(YamlNestingWithinBound("openapi: 3.0.0\npaths:\n  /a: {get: {}}\n"));
  EXPECT_TRUE(YamlNestingWithinBound(""));
  EXPECT_FALSE(YamlNestingWithinBound("a: b: c"));
}

TEST(ContentTypeFor, TheLocationDecidesBeforeTheContent) {
  const std::string yaml = "openapi: 3.0.0\n";
  const std::string json = "{\"openapi\": \"3.0.0\"}";
  const std::string neither = "a: b: c";
  EXPECT_EQ(ContentTypeFor("http://localhost/spec.json", yaml), "application/json");
  EXPECT_EQ(ContentTypeFor("http://localhost/spec.json", neither), "application/json");
  EXPECT_EQ(ContentTypeFor("http://localhost/spec.yaml", json), "application/json");  // the content is JSON
  EXPECT_EQ(ContentTypeFor("http://localhost/spec.yml", neither), "text/x-yaml; charset=utf-8");
  EXPECT_EQ(ContentTypeFor("http://localhost/spec.yaml", neither), "text/x-yaml; charset=utf-8");
  EXPECT_EQ(ContentTypeFor("http://localhost/api", json), "application/json");
  EXPECT_EQ(ContentTypeFor("http://localhost/api", yaml), "text/x-yaml; charset=utf-8");
  EXPECT_EQ(ContentTypeFor("http://localhost/api", ""), "text/x-yaml; charset=utf-8");
  EXPECT_EQ(ContentTypeFor("http://localhost/api", neither), std::nullopt);
  // A JSON document behind a byte order mark goes out as YAML, which reads it.
  EXPECT_EQ(ContentTypeFor("http://localhost/api", "\xEF\xBB\xBF" + json), "text/x-yaml; charset=utf-8");
}

}  // namespace
}  // namespace corvel::utils
