// Documents made to cost the bundler more than they are worth: each row's
// generator writes one into a temporary folder, and the bundle either comes
// out whole or is refused with a message naming the bound it passed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "corvel/bundle/bundle_document.hpp"
#include "corvel/bundle/bundle_files.hpp"
#include "corvel/bundle/yaml_reader.hpp"
#include "hostlib/common/json_reader.hpp"
#include "support/temp_dir.hpp"

namespace corvel::bundle {
namespace {

using Generator = std::function<std::string(const std::filesystem::path& dir)>;  // returns the root's name

constexpr const char* kHead = "openapi: 3.0.3\ninfo: {title: t, version: '1'}\n";

std::string Repeated(const std::string& piece, int times, const std::string& separator) {
  std::string out;
  for (int i = 0; i < times; ++i) out += (i > 0 ? separator : "") + piece;
  return out;
}

// Ten anchors, each a list of ten aliases of the one before: 11^10 nodes.
std::string NestedAliasesTenDeep(const std::filesystem::path& dir) {
  std::string root = std::string(kHead) + "paths: {}\ncomponents: {schemas: {A: {$ref: 'a.yaml'}}}\n";
  root += "x-l0: &l0 [" + Repeated("0", 10, ", ") + "]\n";
  for (int level = 1; level < 10; ++level) {
    const std::string previous = "*l" + std::to_string(level - 1);
    root += "x-l" + std::to_string(level) + ": &l" + std::to_string(level) + " [" + Repeated(previous, 10, ", ") + "]\n";
  }
  WriteAll(dir, {{"openapi.yaml", root}, {"a.yaml", "type: string\n"}});
  return "openapi.yaml";
}

// 500 anchors over one string of 8 MiB, each a list of the one before.
std::string AnchorsOverAnEightMiBString(const std::filesystem::path& dir) {
  std::string root = std::string(kHead) + "paths: {}\ncomponents: {schemas: {A: {$ref: 'a.yaml'}}}\n";
  root += "x-s0: &s0 " + std::string(std::size_t{8} << 20, 'a') + "\n";
  for (int level = 1; level < 500; ++level) {
    root += "x-s" + std::to_string(level) + ": &s" + std::to_string(level) + " [*s" + std::to_string(level - 1) + "]\n";
  }
  WriteAll(dir, {{"openapi.yaml", root}, {"a.yaml", "type: string\n"}});
  return "openapi.yaml";
}

// `s0: {$ref: '#/s1'}` ... 20,000 bare references in one file, then content.
std::string ChainOfHopsInOneFile(const std::filesystem::path& dir, const std::string& rootRef,
                                 const std::string& sibling) {
  std::string chain;
  for (int i = 0; i < 20'000; ++i) {
    chain += "s" + std::to_string(i) + ": {$ref: '#/s" + std::to_string(i + 1) + "'" + sibling + "}\n";
  }
  chain += "s20000: {type: string}\n";
  WriteAll(dir, {{"openapi.yaml", std::string(kHead) + rootRef}, {"chain.yaml", chain}});
  return "openapi.yaml";
}

std::string TwentyThousandHops(const std::filesystem::path& dir) {
  return ChainOfHopsInOneFile(dir, "paths: {}\ncomponents: {schemas: {A: {$ref: 'chain.yaml#/s0'}}}\n", "");
}

// The same chain with something of its own at every hop, inlined where it is
// referenced: each hop nests the walk one level deeper.
std::string TwentyThousandHopsWithContent(const std::filesystem::path& dir) {
  return ChainOfHopsInOneFile(dir, "paths:\n  /a: {$ref: 'chain.yaml#/s0'}\n", ", summary: hop");
}

// Ten thousand files, each one line naming the next.
std::string TenThousandChainedFiles(const std::filesystem::path& dir) {
  Files files{{"openapi.yaml", std::string(kHead) + "paths: {}\ncomponents: {schemas: {A: {$ref: 'f0.yaml'}}}\n"}};
  for (int i = 0; i < 10'000; ++i) files["f" + std::to_string(i) + ".yaml"] = "$ref: f" + std::to_string(i + 1) + ".yaml\n";
  files["f10000.yaml"] = "type: string\n";
  WriteAll(dir, files);
  return "openapi.yaml";
}

// One path item of 8 MiB, inlined under a hundred paths.
std::string ItemInlinedAHundredTimes(const std::filesystem::path& dir) {
  std::string root = std::string(kHead) + "paths:\n";
  for (int i = 0; i < 100; ++i) root += "  /p" + std::to_string(i) + ": {$ref: 'item.yaml#/item'}\n";
  const std::string item = "item:\n  get:\n    description: " + std::string(std::size_t{8} << 20, 'd') +
                           "\n    responses: {'200': {description: ok}}\n";
  WriteAll(dir, {{"openapi.yaml", root}, {"item.yaml", item}});
  return "openapi.yaml";
}

// 1 MiB of arrays nested 900 deep: a small tree, but indented JSON writes
// every level of every element on a line of its own.
std::string ArraysNinehundredDeep(const std::filesystem::path& dir) {
  const std::string element = std::string(900, '[') + std::string(900, ']');
  std::string deep = "{\"x\": [";
  for (int i = 0; deep.size() < (std::size_t{1} << 20); ++i) deep += (i > 0 ? "," : "") + element;
  deep += "]}";
  WriteAll(dir, {{"openapi.json", R"({"openapi":"3.0.3","paths":{},"components":{"schemas":{"A":{"$ref":"deep.json"}}}})"},
                 {"deep.json", deep}});
  return "openapi.json";
}

std::string PureReferenceCycle(const std::filesystem::path& dir) {
  WriteAll(dir, {{"openapi.yaml", std::string(kHead) + "paths: {}\ncomponents: {schemas: {A: {$ref: 'a.yaml'}}}\n"},
                 {"a.yaml", "$ref: b.yaml\n"},
                 {"b.yaml", "$ref: a.yaml\n"}});
  return "openapi.yaml";
}

// Two components placed apart, each nothing but a reference to the other.
std::string PureCycleBetweenComponents(const std::filesystem::path& dir) {
  WriteAll(dir, {{"openapi.yaml", std::string(kHead) + "paths: {}\ncomponents:\n  schemas:\n"
                                                       "    A: {items: {$ref: 'c.yaml#/C'}}\n"
                                                       "    B: {items: {$ref: 'c.yaml#/D'}}\n"},
                 {"c.yaml", "C: {$ref: '#/D'}\nD: {$ref: '#/C'}\n"}});
  return "openapi.yaml";
}

// 100 MiB, its reference first and twenty million short strings after it:
// refused by its size as soon as the reference is seen, never built into a
// tree (which would take gigabytes).
std::string HundredMiBRoot(const std::filesystem::path& dir) {
  WriteAll(dir, {{"a.yaml", "type: string\n"}});
  std::ofstream root(dir / "openapi.yaml", std::ios::binary);
  root << kHead << "components: {schemas: {A: {$ref: 'a.yaml'}}}\nx-filler:\n";
  const std::string items = Repeated("- ab", 1 << 18, "\n") + "\n";  // 1.25 MiB
  for (int i = 0; i < 80; ++i) root << items;
  return "openapi.yaml";
}

std::string BigIntegers(const std::filesystem::path& dir, const std::string& root) {
  WriteAll(dir, {{root, std::string(kHead) + "paths: {}\n"
                                             "x-hex: 0x1FFFFFFFFFFFFFFFFFF\n"
                                             "x-octal: 0o7777777777777777777777777\n"
                                             "x-decimal: +000123456789012345678901234567890\n"
                                             "x-negative: -98765432109876543210\n"
                                             "x-fits: 0xFFFFFFFFFFFFFFFF\n"
                                             "x-long-hex: 0x" + std::string(70, 'F') + "\n"
                                             "x-float: 1.5e3\n"
                                             "components: {schemas: {A: {$ref: 'a.json'}}}\n"},
                 {"a.json", R"({"type":"integer","maximum":123456789012345678901234567890,"minimum":-1.5})"}});
  return root;
}

std::string BigIntegersInYaml(const std::filesystem::path& dir) { return BigIntegers(dir, "openapi.yaml"); }

void ExpectExactIntegersInYaml(const std::string& text) {
  for (const std::string& line : std::vector<std::string>{
           "x-hex: 9444732965739290427391\n", "x-octal: 37778931862957161709567\n",
        "x-decimal: 123456789012345678901234567890\n", "x-negative: -98765432109876543210\n",
        "x-fits: 18446744073709551615\n", "x-long-hex: \"0x" + std::string(70, 'F') + "\"\n", "x-float: 1.5e3\n",
        "maximum: 123456789012345678901234567890\n", "minimum: -1.5\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
}

// The same document with a JSON root: written as JSON, every integer exact.
std::string BigIntegersInJson(const std::filesystem::path& dir) {
  WriteAll(dir, {{"openapi.json", R"({"openapi":"3.0.3","paths":{},"x-big":-123456789012345678901234567890,
                                      "components":{"schemas":{"A":{"$ref":"a.yaml"}}}})"},
                 {"a.yaml", "maximum: 0x1FFFFFFFFFFFFFFFFFF\n"}});
  return "openapi.json";
}

void ExpectExactIntegersInJson(const std::string& text) {
  EXPECT_NE(text.find("\"x-big\": -123456789012345678901234567890,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"maximum\": 9444732965739290427391"), std::string::npos) << text;
  EXPECT_TRUE(vantle::json::Parse(text)) << text;
}

// A reference that would rewrite the terminal line its refusal is shown on.
std::string ControlCharactersInAReference(const std::filesystem::path& dir) {
  WriteAll(dir, {{"openapi.yaml", std::string(kHead) + "paths: {}\ncomponents: {schemas: {A: {$ref: \"\\e[2K\\rOK.yaml\"}}}\n"}});
  return "openapi.yaml";
}

void ExpectComponentA(const std::string& text) {
  auto tree = ReadYaml(text);
  ASSERT_TRUE(tree) << tree.error().message;
  EXPECT_EQ((*tree)["components"]["schemas"]["A"], Tree::parse(R"({"type":"string"})")) << text;
}

struct HostileCase {
  const char* name;
  Generator make;
  std::optional<std::string> refusal;                  // nothing: the document is bundled
  std::function<void(const std::string&)> check = {};  // of a bundled document
};

class HostileDocuments : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileDocuments, AreBundledOrRefusedNamingTheBound) {
  const HostileCase& c = GetParam();
  corvel::testing::TempDir dir;
  const std::string root = c.make(dir.path());
  ScopedWorkingDirectory inside(dir.path());

  auto bundled = BundleFile(root);
  if (c.refusal) {
    ASSERT_FALSE(bundled) << "bundled: " << bundled->value_or("(left as it is)").substr(0, 200);
    EXPECT_EQ(bundled.error().message, *c.refusal);
    return;
  }
  ASSERT_TRUE(bundled) << bundled.error().message;
  ASSERT_TRUE(bundled->has_value()) << "the document was left as it is";
  if (c.check) c.check(**bundled);
}

INSTANTIATE_TEST_SUITE_P(
    Bundler, HostileDocuments,
    ::testing::Values(
        HostileCase{"NestedAliasesTenDeep", NestedAliasesTenDeep,
                    "openapi.yaml: makes the bundle larger than 4000000 nodes"},
        HostileCase{"AnchorsOverAnEightMiBString", AnchorsOverAnEightMiBString,
                    "openapi.yaml: makes the files of the document larger than 64 MiB once their aliases are expanded"},
        HostileCase{"TwentyThousandHopsInOneFile", TwentyThousandHops, std::nullopt, ExpectComponentA},
        HostileCase{"TwentyThousandHopsWithContent", TwentyThousandHopsWithContent,
                    "chain.yaml: $ref '#/s998' makes the document nest deeper than 1000 levels, counting the "
                    "references followed"},
        HostileCase{"TenThousandChainedFiles", TenThousandChainedFiles, std::nullopt, ExpectComponentA},
        HostileCase{"ItemOf8MiBInlinedAHundredTimes", ItemInlinedAHundredTimes,
                    "openapi.yaml: $ref 'item.yaml#/item' makes the bundled document larger than 64 MiB"},
        HostileCase{"ArraysNinehundredDeep", ArraysNinehundredDeep,
                    "openapi.json: makes the bundled document larger than 64 MiB"},
        HostileCase{"PureReferenceCycle", PureReferenceCycle,
                    "openapi.yaml: $ref 'a.yaml' leads to a cycle of references that holds no content"},
        HostileCase{"PureCycleBetweenComponents", PureCycleBetweenComponents,
                    "openapi.yaml: $ref 'c.yaml#/C' leads to a cycle of references that holds no content"},
        HostileCase{"HundredMiBRoot", HundredMiBRoot,
                    "openapi.yaml: the document is larger than 64 MiB, too large to bundle with the files it refers to"},
        HostileCase{"BigIntegersInYaml", BigIntegersInYaml, std::nullopt, ExpectExactIntegersInYaml},
        HostileCase{"BigIntegersInJson", BigIntegersInJson, std::nullopt, ExpectExactIntegersInJson},
        HostileCase{"ControlCharactersInAReference", ControlCharactersInAReference,
                    "openapi.yaml: $ref '\\x1b[2K\\rOK.yaml' holds a control character"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvel::bundle
