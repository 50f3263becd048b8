#include "corvel/utils/format_sniffing.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
        SniffCase{"a: *missing", false, false}));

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
}

}  // namespace
}  // namespace corvel::utils
