// Parsing OpenAPI texts and checking their structure.
#include <gtest/gtest.h>

#include <set>

#include "document_parser.hpp"
#include "json_text.hpp"
#include "openapi_validator.hpp"

namespace corvel::devservice {
namespace {

using Issues = std::set<std::pair<std::string, std::string>>;  // (path, keyword)

// Reduces the report to a set of places and keywords, so a case does not depend on the order or
// wording of the errors, and a pair reported twice counts once. Warnings are left out.
Issues ErrorsOf(const std::string& text) {
  auto parsed = ParseDocument(text);
  EXPECT_TRUE(parsed) << text;
  Issues issues;
  // The EXPECT above only records the failure and goes on, so this return keeps the code from
  // reading a tree that is not there.
  if (!parsed) return issues;
  for (const auto& error : ValidateOpenAPI(parsed->tree).errors) issues.insert({error.path, error.keyword});
  return issues;
}

TEST(OpenAPIValidator, FindsStructuralErrors) {
  // The version is quoted to make it a string. Unquoted, 1.0 would be a number, which a case below
  // expects to be reported as a type error at /info/version.
  const std::string info = "info: {title: T, version: '1'}\n";
  const std::string ok = "paths: {/a: {get: {responses: {'200': {description: ok}}}}}\n";
  struct Case {
    std::string text;
    Issues errors;
  };
  // Places are JSON Pointers, where an empty one means the whole document and a slash inside a key
  // is written ~1, so the path /a/b under "paths" becomes /paths/~1a~1b. The scalar types of YAML
  // decide some keywords: an unquoted 3.0 is a number and fails on "type", while 2.5.0 cannot be a
  // number, stays a string and fails on "pattern".
  const Case cases[] = {
      {"openapi: 3.0.3\n" + info + ok, {}},
      {"swagger: '2.0'\n" + info + ok, {}},
      // An unquoted 2.0 reads as a number in YAML and still names the version.
      {"swagger: 2.0\n" + info + ok, {}},
      {R"({"openapi": "3.1.0", "info": {"title": "T", "version": "1"}, "webhooks": {}})", {}},
      {info + ok, {{"", "required"}}},
      {"openapi: 3.0.3\nswagger: '2.0'\n" + info + ok, {{"", "oneOf"}}},
      {"openapi: 2.5.0\n" + info + ok, {{"/openapi", "pattern"}}},
      {"openapi: 3.0\n" + info + ok, {{"/openapi", "type"}}},
      {"swagger: '1.2'\n" + info + ok, {{"/swagger", "enum"}}},
      {"openapi: 3.0.3\n" + ok, {{"", "required"}}},
      {"openapi: 3.0.3\ninfo: {version: 1.0}\n" + ok, {{"/info", "required"}, {"/info/version", "type"}}},
      {"openapi: 3.0.3\n" + info, {{"", "required"}}},
      {"openapi: 3.0.3\n" + info + "paths: []\n", {{"/paths", "type"}}},
      {"openapi: 3.0.3\n" + info + "paths: {a: {}}\n", {{"/paths/a", "pattern"}}},
      {"openapi: 3.0.3\n" + info + "paths: {/a/b: {get: {}}}\n", {{"/paths/~1a~1b/get", "required"}}},
      {"openapi: 3.0.3\n" + info + "paths: {/a: {get: {responses: {}}}}\n", {{"/paths/~1a/get/responses", "minProperties"}}},
      {"openapi: 3.0.3\n" + info + "paths: {/a: {get: {responses: {'200': {}}}}}\n",
       {{"/paths/~1a/get/responses/200", "required"}}},
      {"openapi: 3.0.3\n" + info + "paths: {/a: {get: {responses: {'600': {description: x}}}}}\n",
       {{"/paths/~1a/get/responses/600", "pattern"}}},
      {"openapi: 3.0.3\n" + info +
           "paths: {/a: {get: {parameters: [{name: q}, {name: r, in: body}], responses: {default: {description: x}}}}}\n",
       {{"/paths/~1a/get/parameters/0", "required"}, {"/paths/~1a/get/parameters/1/in", "enum"}}},
      {"openapi: 3.0.3\n" + info +
           "paths: {/a: {get: {operationId: x, responses: {default: {description: d}}},"
           " put: {operationId: x, responses: {default: {description: d}}}}}\n",
       {{"/paths/~1a/put/operationId", "unique"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorsOf(c.text), c.errors) << c.text;
}

// A missing operationId is a warning only, so the report still passes. The shared good paths of
// the test above lack one too and expect no errors.
TEST(OpenAPIValidator, WarnsAboutOperationsWithoutId) {
  auto parsed = ParseDocument("openapi: 3.0.3\ninfo: {title: T, version: '1'}\npaths: {/a: {get: {responses: {'200': {description: ok}}}}}\n");
  ASSERT_TRUE(parsed);
  const auto report = ValidateOpenAPI(parsed->tree);
  EXPECT_TRUE(report.Passed());
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_EQ(report.warnings[0].path, "/paths/~1a/get");
}

TEST(DocumentParser, ReadsJsonAndYamlAndRefusesAnythingElse) {
  struct Case {
    std::string text;
    FormatHint hint;
    bool ok;
    // Compared only when the text parses; in the refused cases the value has no effect.
    DocumentFormat format;
  };
  // A hint overrules detection. The same JSON text is reported as Json without a hint and as Yaml
  // with the Yaml hint, and a YAML text under the Json hint is refused rather than tried again as
  // YAML. The root has to be a mapping, so a lone sentence and a list are refused although both
  // are valid YAML.
  const Case cases[] = {
      {R"({"openapi": "3.0.0"})", FormatHint::Unknown, true, DocumentFormat::Json},
      {"openapi: 3.0.0\n", FormatHint::Unknown, true, DocumentFormat::Yaml},
      {"{openapi: 3.0.0}", FormatHint::Unknown, true, DocumentFormat::Yaml},  // YAML flow style
      {R"({"openapi": "3.0.0"})", FormatHint::Yaml, true, DocumentFormat::Yaml},
      {"openapi: 3.0.0\n", FormatHint::Json, false, DocumentFormat::Json},
      {"{\"openapi\": ", FormatHint::Unknown, false, DocumentFormat::Json},
      {"key: [unclosed\n", FormatHint::Unknown, false, DocumentFormat::Yaml},
      {"a plain sentence", FormatHint::Unknown, false, DocumentFormat::Yaml},
      {"- a\n- list\n", FormatHint::Unknown, false, DocumentFormat::Yaml},
      {"  \n", FormatHint::Unknown, false, DocumentFormat::Yaml},
      // Nested aliases that would expand to a billion nodes.
      {"a: &a [x, x, x, x, x, x, x, x, x, x]\nb: &b [*a, *a, *a, *a, *a, *a, *a, *a, *a, *a]\n"
       "c: &c [*b, *b, *b, *b, *b, *b, *b, *b, *b, *b]\nd: &d [*c, *c, *c, *c, *c, *c, *c, *c, *c, *c]\n"
       "e: &e [*d, *d, *d, *d, *d, *d, *d, *d, *d, *d]\nf: &f [*e, *e, *e, *e, *e, *e, *e, *e, *e, *e]\n"
       "g: [*f, *f, *f, *f, *f, *f, *f, *f, *f, *f]\n",
       FormatHint::Unknown, false, DocumentFormat::Yaml},
      {"a: &a [b, *a]\n", FormatHint::Unknown, false, DocumentFormat::Yaml},  // a list inside itself
  };
  for (const auto& c : cases) {
    const auto parsed = ParseDocument(c.text, c.hint);
    EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->format, c.format) << c.text;
    } else {
      // A refusal must say something, but the wording is left open here.
      EXPECT_FALSE(parsed.error().message.empty());
    }
  }
}

TEST(DocumentParser, TypesYamlScalarsLikeJson) {
  const auto parsed = ParseDocument("a: 1\nb: 1.5\nc: true\nd: ~\ne: '1'\nf: 1.0.0\ng: no\n");
  ASSERT_TRUE(parsed);
  const Json& tree = parsed->tree;
  EXPECT_EQ(tree["a"], 1);
  EXPECT_EQ(tree["b"], 1.5);
  EXPECT_EQ(tree["c"], true);
  EXPECT_TRUE(tree["d"].is_null());
  // The quotes make this a string, while the plain 1 under "a" is a number.
  EXPECT_EQ(tree["e"], "1");
  // With its second dot this is no number, so a version written without quotes keeps its text.
  EXPECT_EQ(tree["f"], "1.0.0");
  EXPECT_EQ(tree["g"], "no");  // YAML 1.2: only true and false are booleans
  std::vector<std::string> keys;
  for (const auto& [key, value] : tree.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
}

// The stand-in reads documents with a builder of its own; what it builds, and
// what it says of a text that is no JSON, are the JSON library's own.
TEST(DocumentParser, ReadsJsonAsTheLibraryDoes) {
  // The samples include the largest unsigned 64-bit integer, which must not lose digits by
  // becoming a double, and 1e999, which is too large for a double and which the library refuses.
  const std::string texts[] = {
      R"({"b": 1, "a": [true, null, {"z": 1.5, "y": -2}], "c": {"n": 18446744073709551615}})",
      R"({"k": 1, "other": 2, "k": {"last": true}})",  // a repeated key: first place, last value
      R"({"a": 1} x)", R"({"a": )", R"({"a": 1e999})", "[1, 2,]", "",
  };
  for (const std::string& text : texts) {
    const auto read = ParseJson(text);
    // The library's own parser decides what is right: if it returns, ParseJson must give the same
    // tree, and if it throws, ParseJson must fail. Catching the base exception covers both syntax
    // errors and numbers out of range.
    try {
      const Json expected = Json::parse(text);
      ASSERT_TRUE(read) << text << ": " << read.error().message;
      // Comparing the dumps checks the order of the keys as well as the values.
      EXPECT_EQ(read->dump(), expected.dump()) << text;
    } catch (const Json::exception& error) {
      ASSERT_FALSE(read) << text;
      // The whole message has to match, including the position that the library puts into it.
      EXPECT_EQ(read.error().message, error.what()) << text;
    }
  }
}

TEST(DocumentParser, ARepeatedYamlKeyKeepsItsFirstPlaceAndItsLastValue) {
  std::string text = "k: 1\n";
  for (int i = 0; i < 20; ++i) text += "m" + std::to_string(i) + ": " + std::to_string(i) + "\n";
  // Both keys are in the text already, so these lines replace values and add nothing: k and m0 to
  // m19 make 21 keys.
  text += "k: 2\nm3: x\n";
  const auto parsed = ParseDocument(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->tree.size(), 21u);
  EXPECT_EQ(parsed->tree.begin().key(), "k");
  EXPECT_EQ(parsed->tree["k"], 2);
  EXPECT_EQ(parsed->tree["m3"], "x");
  // k is at index 0 and m0 at 1, so m3 belongs at 4. Had the repeated key been moved to the end,
  // another key would stand here.
  EXPECT_EQ(std::next(parsed->tree.begin(), 4).key(), "m3");
}

}  // namespace
}  // namespace corvel::devservice
