/*
 * Tests the bundler from end to end. A test writes a set of small documents into a temporary
 * folder, makes that folder or one below it the working directory, and bundles a root file by its
 * relative path. The result has three outcomes the tests tell apart: an error with an exact
 * message, success without a value when the document is left alone, and success with the bundled
 * text. Table-driven cases cover the trees and the refusals, while separate tests cover key order,
 * numbers, size, depth and links. The depth tests also call the YAML reader directly.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "corvel/bundle/bundle_document.hpp"
#include "corvel/bundle/bundle_files.hpp"
#include "corvel/bundle/yaml_reader.hpp"
#include "hostlib/common/json_reader.hpp"
#include "support/temp_dir.hpp"

namespace corvel::bundle {
namespace {

using corvel::testing::TempDir;

// Whole trees compared without regard to key order.
nlohmann::json Unordered(const Tree& tree) { return nlohmann::json::parse(tree.dump()); }

// Reads a bundle back into a tree so that a test can compare content instead of layout. The caller
// says which format to expect, so a YAML root whose bundle came out as something the YAML reader
// rejects fails here, with the whole text in the message.
Tree ParseOutput(const std::string& text, bool json) {
  auto tree = json ? vantle::json::Parse(text) : ReadYaml(text);
  // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so only compiles in
  // a void function. The streamed part runs only on failure, which is when there is an error to
  // read.
  EXPECT_TRUE(tree) << tree.error().message << "\n" << text;
  // After a failed parse the caller still gets a tree, an empty one, so a comparison that follows
  // reports a second failure next to the parse error.
  return tree ? *tree : Tree();
}

// One bundling that has to succeed. The name becomes part of the gtest test name, so it must be
// unique in the suite and hold only letters, digits and underscores. The root is a key of the
// files, given relative to the temporary folder, and its extension decides how the output is read
// back.
struct BundleCase {
  const char* name;
  Files files;
  const char* root;
  const char* expected;  // the bundled tree, as JSON
};

class BundleCases : public ::testing::TestWithParam<BundleCase> {};

TEST_P(BundleCases, BundledTreeIsTheExpectedOne) {
  const BundleCase& c = GetParam();
  TempDir dir;
  WriteAll(dir, c.files);
  // Entered only after the files are written, and declared after the temporary folder: locals are
  // destroyed in reverse order, so the old working directory is restored before the folder object
  // goes away.
  ScopedWorkingDirectory inside(dir.path());

  auto bundled = BundleFile(c.root);
  // Two checks for two layers: the first fails when bundling was refused, the second when it
  // succeeded but found nothing to bundle. Both must hold before the double dereference below,
  // which takes the text out of the optional inside the result.
  ASSERT_TRUE(bundled) << bundled.error().message;
  ASSERT_TRUE(bundled->has_value()) << "the document was left as it is";
  // The bundle keeps the format of its root, whatever the formats of the files it pulls in. In the
  // Swagger case a swagger.json takes parts from common.yaml, and the output still has to parse as
  // JSON.
  const bool json = std::string_view(c.root).ends_with(".json");
  const Tree output = ParseOutput(**bundled, json);
  // Key order is dropped on both sides, so the expected JSON may list members in any order. The
  // order of array elements still counts, as for parameters or oneOf.
  EXPECT_EQ(Unordered(output), nlohmann::json::parse(c.expected)) << **bundled;
}

// The expected names show how a placed part is called. A whole file gives its stem, so
// schemas/pet.yaml becomes pet; a fragment gives its last key, or for an array index the key
// before it too, so common.yaml#/list/1 becomes list_1. When pet is taken, whole files get pet_2
// and pet_3, while c.yaml#/pet becomes c_pet. A component that is itself just a reference takes
// the content in place and becomes its home: in the cycle case Tree holds node.yaml, so Child
// points at Tree and no node component appears.
INSTANTIATE_TEST_SUITE_P(
    Bundler, BundleCases,
    ::testing::Values(
        BundleCase{"NestedReferences",
                   {{"openapi.yaml", "openapi: 3.0.3\ninfo: {title: t, version: '1'}\npaths:\n  /pets:\n    get:\n"
                                     "      responses:\n        '200':\n          description: ok\n"
                                     "          content:\n            application/json:\n"
                                     "              schema: {$ref: 'schemas/pet.yaml'}\n"},
                    {"schemas/pet.yaml", "type: object\nproperties:\n  tag: {$ref: 'tag.yaml'}\n"},
                    {"schemas/tag.yaml", "type: string\nenum: [a, b]\n"}},
                   "openapi.yaml",
                   R"({"openapi":"3.0.3","info":{"title":"t","version":"1"},
                       "paths":{"/pets":{"get":{"responses":{"200":{"description":"ok","content":{
                         "application/json":{"schema":{"$ref":"#/components/schemas/pet"}}}}}}}},
                       "components":{"schemas":{
                         "pet":{"type":"object","properties":{"tag":{"$ref":"#/components/schemas/tag"}}},
                         "tag":{"type":"string","enum":["a","b"]}}}})"},
        BundleCase{"CycleAcrossFiles",
                   {{"openapi.yaml", "openapi: 3.1.0\ninfo: {title: t, version: '1'}\ncomponents:\n  schemas:\n"
                                     "    Tree: {$ref: 'node.yaml'}\n"},
                    {"node.yaml", "type: object\nproperties:\n  children:\n    type: array\n"
                                  "    items: {$ref: 'children.yaml#/Child'}\n"},
                    {"children.yaml", "Child:\n  $ref: node.yaml\n"}},
                   "openapi.yaml",
                   R"({"openapi":"3.1.0","info":{"title":"t","version":"1"},"components":{"schemas":{
                       "Tree":{"type":"object","properties":{"children":{"type":"array",
                         "items":{"$ref":"#/components/schemas/Child"}}}},
                       "Child":{"$ref":"#/components/schemas/Tree"}}}})"},
        BundleCase{"SameFileByTwoPathsIsPlacedOnce",
                   {{"openapi.yaml", "openapi: 3.0.3\ninfo: {title: t, version: '1'}\npaths: {}\ncomponents:\n"
                                     "  schemas:\n    A: {properties: {x: {$ref: 'schemas/pet.yaml'}}}\n"
                                     "    B: {properties: {y: {$ref: './schemas/../schemas/pet.yaml'}}}\n"},
                    {"schemas/pet.yaml", "type: string\n"}},
                   "openapi.yaml",
                   R"({"openapi":"3.0.3","info":{"title":"t","version":"1"},"paths":{},"components":{"schemas":{
                       "A":{"properties":{"x":{"$ref":"#/components/schemas/pet"}}},
                       "B":{"properties":{"y":{"$ref":"#/components/schemas/pet"}}},
                       "pet":{"type":"string"}}}})"},
        BundleCase{"FragmentIntoAnArrayAndPathItemInline",
                   {{"openapi.yaml", "openapi: 3.0.3\ninfo: {title: t, version: '1'}\npaths:\n"
                                     "  /a: {$ref: 'paths.yaml#/~1a'}\n"},
                    {"paths.yaml", "/a:\n  get:\n    parameters:\n      - $ref: 'common.yaml#/list/1'\n"
                                   "    responses: {'204': {description: none}}\n"},
                    {"common.yaml", "list:\n  - {name: a, in: query}\n  - {name: b%20c, in: header}\n"}},
                   "openapi.yaml",
                   R"({"openapi":"3.0.3","info":{"title":"t","version":"1"},"paths":{"/a":{"get":{
                       "parameters":[{"$ref":"#/components/parameters/list_1"}],
                       "responses":{"204":{"description":"none"}}}}},
                       "components":{"parameters":{"list_1":{"name":"b%20c","in":"header"}}}})"},
        BundleCase{"SiblingsOfAnInlinedReferenceStayThroughAChain",
                   {{"openapi.yaml", "openapi: 3.0.3\ninfo: {title: t, version: '1'}\npaths:\n"
                                     "  /a: {$ref: 'paths.yaml#/a', summary: mine}\n"
                                     "  /b: {$ref: 'paths.yaml#/c', summary: mine too}\n"},
                    {"paths.yaml", "a: {$ref: '#/b'}\nb: {$ref: '#/c'}\nc: {get: {responses: {'204': {description: none}}}}\n"}},
                   "openapi.yaml",
                   R"({"openapi":"3.0.3","info":{"title":"t","version":"1"},"paths":{
                       "/a":{"get":{"responses":{"204":{"description":"none"}}},"summary":"mine"},
                       "/b":{"get":{"responses":{"204":{"description":"none"}}},"summary":"mine too"}}})"},
        BundleCase{"ClashingNamesGetDistinctNames",
                   {{"openapi.yaml", "openapi: 3.0.3\ninfo: {title: t, version: '1'}\npaths: {}\ncomponents:\n"
                                     "  schemas:\n    pet: {type: integer}\n"
                                     "    A: {items: {$ref: 'a/pet.yaml'}}\n    B: {items: {$ref: 'b/pet.yaml'}}\n"
                                     "    C: {items: {$ref: 'c.yaml#/pet'}}\n"},
                    {"a/pet.yaml", "type: string\n"},
                    {"b/pet.yaml", "type: boolean\n"},
                    {"c.yaml", "pet: {type: number}\n"}},
                   "openapi.yaml",
                   R"({"openapi":"3.0.3","info":{"title":"t","version":"1"},"paths":{},"components":{"schemas":{
                       "pet":{"type":"integer"},
                       "A":{"items":{"$ref":"#/components/schemas/pet_2"}},
                       "B":{"items":{"$ref":"#/components/schemas/pet_3"}},
                       "C":{"items":{"$ref":"#/components/schemas/c_pet"}},
                       "pet_2":{"type":"string"},"pet_3":{"type":"boolean"},"c_pet":{"type":"number"}}}})"},
        BundleCase{"Swagger2UsesDefinitionsParametersResponses",
                   {{"swagger.json", R"({"swagger":"2.0","info":{"title":"t","version":"1"},"paths":{"/p":{"get":{
                       "parameters":[{"$ref":"common.yaml#/Limit"}],
                       "responses":{"200":{"$ref":"common.yaml#/Ok"}}}}}})"},
                    {"common.yaml", "Limit: {name: limit, in: query, type: integer}\n"
                                    "Ok:\n  description: ok\n  schema: {$ref: '#/Thing'}\n"
                                    "Thing: {type: object, x-url: {$ref: 'https://example.com/x.yaml'}}\n"}},
                   "swagger.json",
                   R"({"swagger":"2.0","info":{"title":"t","version":"1"},"paths":{"/p":{"get":{
                       "parameters":[{"$ref":"#/parameters/Limit"}],
                       "responses":{"200":{"$ref":"#/responses/Ok"}}}}},
                       "parameters":{"Limit":{"name":"limit","in":"query","type":"integer"}},
                       "responses":{"Ok":{"description":"ok","schema":{"$ref":"#/definitions/Thing"}}},
                       "definitions":{"Thing":{"type":"object","x-url":{"$ref":"https://example.com/x.yaml"}}}})"},
        BundleCase{"ReferencesBackIntoTheRootAndInsideTheRootStay",
                   {{"openapi.yaml", "openapi: 3.0.3\ninfo: {title: t, version: '1'}\npaths:\n"
                                     "  /a: {$ref: 'paths/a.yaml'}\ncomponents:\n  responses:\n"
                                     "    Err: {description: err, content: {text/plain: {schema: {$ref: '#/x-s'}}}}\n"
                                     "x-s: {type: string}\n"},
                    {"paths/a.yaml", "get:\n  responses:\n    default: {$ref: '../openapi.yaml#/components/responses/Err'}\n"}},
                   "openapi.yaml",
                   R"({"openapi":"3.0.3","info":{"title":"t","version":"1"},"paths":{"/a":{"get":{"responses":{
                       "default":{"$ref":"#/components/responses/Err"}}}}},
                       "components":{"responses":{"Err":{"description":"err","content":{"text/plain":{
                         "schema":{"$ref":"#/x-s"}}}}}},"x-s":{"type":"string"}})"},
        // The usual multi-file layout: long descriptions and code samples in
        // files of their own, whose text takes the place of the reference.
        BundleCase{"TextFilesBecomeTheirText",
                   {{"openapi.yaml", "openapi: 3.0.3\ninfo: {title: t, version: '1', description: {$ref: docs/intro.md}}\n"
                                     "paths:\n  /a: {$ref: 'paths/a.yaml'}\n"},
                    {"docs/intro.md", "# Intro\n\nTwo lines, caf\xc3\xa9.\n"},
                    {"paths/a.yaml", "get:\n  x-codeSamples:\n    - {lang: C#, source: {$ref: '../code/get.cs'}}\n"
                                     "  responses: {'200': {$ref: 'Ok.YAML'}}\n"},
                    {"paths/Ok.YAML", "description: ok\n"},
                    {"code/get.cs", "var pets = client.Get();\n"}},
                   "openapi.yaml",
                   R"({"openapi":"3.0.3","info":{"title":"t","version":"1","description":"# Intro\n\nTwo lines, caf\u00e9.\n"},
                       "paths":{"/a":{"get":{"x-codeSamples":[{"lang":"C#","source":"var pets = client.Get();\n"}],
                         "responses":{"200":{"$ref":"#/components/responses/Ok"}}}}},
                       "components":{"responses":{"Ok":{"description":"ok"}}}})"},
        // An example kept in a file of its own is inlined as its data; a
        // reference inside the same document stays data as it is written.
        BundleCase{"ExamplesInOtherFilesAreInlined",
                   {{"openapi.yaml", "openapi: 3.0.3\ninfo: {title: t, version: '1'}\npaths: {}\ncomponents:\n"
                                     "  schemas:\n    Pet: {type: object, example: {$ref: 'examples/pet.json'}}\n"
                                     "  examples:\n    One: {value: {$ref: 'examples/pet.json'}}\n"
                                     "    Two: {value: {$ref: '#/components/examples/One'}}\n"},
                    {"examples/pet.json", R"({"name":"Rex","owner":{"$ref":"owner.yaml"},"self":{"$ref":"#/name"}})"},
                    {"examples/owner.yaml", "name: Ann\n"}},
                   "openapi.yaml",
                   R"({"openapi":"3.0.3","info":{"title":"t","version":"1"},"paths":{},"components":{
                       "schemas":{"Pet":{"type":"object","example":{"name":"Rex","owner":{"name":"Ann"},
                         "self":{"$ref":"#/name"}}}},
                       "examples":{"One":{"value":{"name":"Rex","owner":{"name":"Ann"},"self":{"$ref":"#/name"}}},
                         "Two":{"value":{"$ref":"#/components/examples/One"}}}}})"},
        // YAML merge keys are applied as the service's reader would: the
        // mapping's own keys win, then the merged mappings in order.
        BundleCase{"MergeKeysAreApplied",
                   {{"openapi.yaml", "openapi: 3.0.3\ninfo: {title: t, version: '1'}\npaths: {}\ncomponents:\n"
                                     "  schemas:\n    A: {$ref: 'a.yaml#/A'}\n    B: {$ref: 'a.yaml#/B'}\n"},
                    {"a.yaml", "base: &base {type: object, description: base, x-a: 1}\n"
                               "more: &more {description: more, x-b: 2, x-a: 3}\n"
                               "A:\n  description: mine\n  <<: *base\n"
                               "B:\n  <<: [*more, *base]\n  \"<<\": quoted\n"}},
                   "openapi.yaml",
                   R"({"openapi":"3.0.3","info":{"title":"t","version":"1"},"paths":{},"components":{"schemas":{
                       "A":{"description":"mine","type":"object","x-a":1},
                       "B":{"description":"more","x-b":2,"x-a":3,"type":"object","<<":"quoted"}}}})"},
        // A discriminator's mapping names schemas by reference: in one file,
        // each must point into it. A schema's name and a pointer into the
        // root stay as they are.
        BundleCase{"DiscriminatorMappingPointsIntoTheBundle",
                   {{"openapi.yaml", "openapi: 3.0.3\ninfo: {title: t, version: '1'}\npaths: {}\ncomponents:\n"
                                     "  schemas:\n    Pet: {$ref: 'pet.yaml'}\n    Bird: {type: object}\n"},
                    {"pet.yaml", "oneOf:\n  - $ref: 'Cat.yaml'\n  - $ref: 'pets.yaml#/Dog'\n"
                                 "discriminator:\n  propertyName: kind\n  mapping:\n    cat: Cat.yaml\n"
                                 "    dog: 'pets.yaml#/Dog'\n    fish: 'pets.yaml#/Fish'\n"
                                 "    bird: '#/components/schemas/Bird'\n    lizard: Lizard\n"},
                    {"Cat.yaml", "type: object\n"},
                    {"pets.yaml", "Dog: {type: object}\nFish: {type: object, x-fins: 2}\n"}},
                   "openapi.yaml",
                   R"({"openapi":"3.0.3","info":{"title":"t","version":"1"},"paths":{},"components":{"schemas":{
                       "Pet":{"oneOf":[{"$ref":"#/components/schemas/Cat"},{"$ref":"#/components/schemas/Dog"}],
                         "discriminator":{"propertyName":"kind","mapping":{"cat":"#/components/schemas/Cat",
                           "dog":"#/components/schemas/Dog","fish":"#/components/schemas/Fish",
                           "bird":"#/components/schemas/Bird","lizard":"Lizard"}}},
                       "Bird":{"type":"object"},"Cat":{"type":"object"},"Dog":{"type":"object"},
                       "Fish":{"type":"object","x-fins":2}}}})"},
        BundleCase{"EmptyStringsAndAWholeFileFragment",
                   {{"openapi.yaml", "openapi: 3.0.3\ninfo: {title: t, version: '1', description: \"\"}\npaths: {}\n"
                                     "components:\n  schemas:\n    A: {$ref: 'a.yaml#'}\n"
                                     "    B: {type: string, default: '', enum: [\"\", x], x-empty: {\"\": ''}}\n"},
                    {"a.yaml", "type: string\ndescription: ''\n"}},
                   "openapi.yaml",
                   R"({"openapi":"3.0.3","info":{"title":"t","version":"1","description":""},"paths":{},
                       "components":{"schemas":{"A":{"type":"string","description":""},
                         "B":{"type":"string","default":"","enum":["","x"],"x-empty":{"":""}}}}})"}),
    [](const ::testing::TestParamInfo<BundleCase>& info) { return std::string(info.param.name); });

// The table cases ignore order and style, so this one compares the exact text. Keys stay as
// written, version before title, and the part from z.json comes out as block YAML because the root
// is YAML.
TEST(Bundler, KeepsTheKeyOrderAndFormatOfAYamlRoot) {
  TempDir dir;
  WriteAll(dir, {{"openapi.yaml", "openapi: 3.0.3\ninfo:\n  version: '1.0'\n  title: zeta\npaths: {}\n"
                                  "components:\n  schemas:\n    Z: {$ref: 'z.json'}\n"},
                 {"z.json", R"({"type":"string","example":"yes","description":"line one\nline two"})"}});
  ScopedWorkingDirectory inside(dir.path());
  auto bundled = BundleFile("openapi.yaml");
  ASSERT_TRUE(bundled && bundled->has_value());
  // The quotes carry meaning. Some YAML readers take a plain yes for a boolean and 1.0 for a
  // number, so these strings are quoted, while zeta needs no quotes. The two-line description
  // becomes a literal block with |-, where the minus says that the text has no line feed at its
  // end.
  EXPECT_EQ(**bundled,
            "openapi: \"3.0.3\"\ninfo:\n  version: \"1.0\"\n  title: zeta\npaths: {}\ncomponents:\n  schemas:\n"
            "    Z:\n      type: string\n      example: \"yes\"\n      description: |-\n        line one\n"
            "        line two\n");
}

// Leaving a document alone is a success without a value, not an error. The same broken text, a: b:
// c, is refused when it stands in a referenced file, as the refusal cases below show; in the root
// it only means that there is nothing to bundle.
TEST(Bundler, ADocumentWithoutReferencesToOtherFilesIsLeftAsItIs) {
  TempDir dir;
  // No other.yaml is written. If the broken document or the list were searched for references
  // after all, the lookup would end in a missing-file error and fail the test, so the absence is
  // part of the check.
  WriteAll(dir, {{"internal.yaml", "openapi: 3.0.3\npaths: {}\nx: {$ref: '#/paths'}\ny: {$ref: 'https://e.com/a.yaml'}\n"},
                 {"broken.yaml", "a: b: c\n$ref: other.yaml\n"},
                 {"list.yaml", "- $ref: other.yaml\n"},
                 {"example.yaml", "components:\n  examples:\n    E:\n      value: {$ref: '#/components'}\n"}});
  ScopedWorkingDirectory inside(dir.path());
  // Five reasons to leave a document alone: its references are internal or web addresses, it does
  // not parse, its top level is a list and not a mapping, it does not exist and so reaches the
  // bundler as empty text, or its one reference sits in an example and points into the same
  // document.
  for (const char* name : {"internal.yaml", "broken.yaml", "list.yaml", "missing.yaml", "example.yaml"}) {
    auto bundled = BundleFile(name);
    ASSERT_TRUE(bundled) << name << ": " << bundled.error().message;
    EXPECT_FALSE(bundled->has_value()) << name;
  }
}

// A key is a reference by its decoded value, not its spelling. Neither root contains the
// characters $ref in its raw text, so a quick search of the bytes would wrongly conclude that
// there is nothing to bundle.
TEST(Bundler, FindsAReferenceWrittenWithEscapes) {
  TempDir dir;
  WriteAll(dir, {{"openapi.json", R"({"openapi":"3.0.3","paths":{},"components":{"schemas":{"A":{"\u0024ref":"a.yaml"}}}})"},
                 {"openapi.yaml", "openapi: 3.0.3\npaths: {}\ncomponents: {schemas: {A: {\"\\x24ref\": a.yaml}}}\n"},
                 {"a.yaml", "type: string\n"}});
  ScopedWorkingDirectory inside(dir.path());
  for (const char* root : {"openapi.json", "openapi.yaml"}) {
    auto bundled = BundleFile(root);
    ASSERT_TRUE(bundled && bundled->has_value()) << root;
    const Tree output = ParseOutput(**bundled, std::string_view(root).ends_with(".json"));
    // Only the schemas are compared, so one expectation serves both formats. A is the content of
    // a.yaml itself, since a component that is only a reference is filled in place.
    EXPECT_EQ(Unordered(output["components"]["schemas"]),
              nlohmann::json::parse(R"({"A":{"type":"string"}})"))
        << root;
  }
}

// One bundling that has to fail. The message is compared whole, not searched, so any change to the
// bundler's wording shows up here. It may hold the placeholder LEAVES, because the full text names
// a temporary folder that is not known until the test runs.
struct RefusalCase {
  const char* name;
  Files files;
  std::string message;
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// `message` with "LEAVES" replaced by the refusal of a reference that leaves `folder`.
std::string Leaves(std::string message, const std::filesystem::path& folder) {
  // The rule's wording is kept in this one place, for the table cases and for the test of a root
  // outside the working directory. The folder must be passed in the form the bundler prints it.
  const std::string rule = "leaves the folder of the document, " + folder.string() +
                           " (references stay below the working directory when the document is below it, otherwise "
                           "below the document's own folder; run from a folder that holds both files to let it through)";
  // The 6 is the length of the placeholder. A message without it comes back unchanged, so the test
  // can pass every case through here; only the first occurrence is replaced.
  if (const std::size_t at = message.find("LEAVES"); at != std::string::npos) message.replace(at, 6, rule);
  return message;
}

TEST_P(Refusals, EndWithAMessageNamingTheFileAndTheReference) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  WriteAll(dir, c.files);
  // Made for every case, though only NotARegularFile refers to it. The table of files can describe
  // only regular files, so a folder whose name ends in .yaml has to be created here.
  std::filesystem::create_directories(dir.path() / "project" / "folder.yaml");
  // A link cannot be described in the table either, so this case is picked out by its name;
  // renaming the case means changing this string too. The string_view makes the comparison one of
  // characters, not of pointers.
  if (std::string_view(c.name) == "LinkLeadingOutside") {
    if (const auto& why = corvel::testing::WhySymbolicLinksCannotBeMade()) GTEST_SKIP() << *why;
    // The link lies inside project and its name looks harmless, but its target is the outside.yaml
    // one level up. The case therefore passes only if the bundler judges where a path really leads
    // and not just how it is spelled.
    std::filesystem::create_symlink(dir.path() / "outside.yaml", dir.path() / "project" / "link.yaml");
  }
  // The working directory is project, not the temporary folder above it. From one level up,
  // outside.yaml would be below the working directory and the references to it would be allowed.
  ScopedWorkingDirectory inside(dir.path() / "project");

  auto bundled = BundleFile("openapi.yaml");
  ASSERT_FALSE(bundled);
  // The folder appears in the message with its links resolved. The system's temporary folder can
  // itself be reached through a link, and then the plain path would not match, so the expected
  // text uses the canonical one.
  EXPECT_EQ(bundled.error().message, Leaves(c.message, std::filesystem::canonical(dir.path() / "project")));
}

// Puts the reference into a single-quoted YAML string, where backslashes stay as they are, so it
// must not contain a single quote. Cases that need a NUL or a line feed write their own root with
// double quotes. The file outside.yaml does exist, so a refusal to read it cannot be mistaken for
// a missing file.
Files Root(const std::string& ref) {
  return {{"project/openapi.yaml", "openapi: 3.0.3\npaths: {}\ncomponents:\n  schemas:\n    A: {$ref: '" + ref + "'}\n"},
          {"outside.yaml", "type: string\n"}};
}

// Adds one file, or replaces it if the name is already there. The map is taken by value, so the
// caller's set is not changed and the call can wrap Root directly.
Files With(Files files, const std::string& name, const std::string& content) {
  files[name] = content;
  return files;
}

INSTANTIATE_TEST_SUITE_P(
    Bundler, Refusals,
    ::testing::Values(
        RefusalCase{"LeavesTheFolder", Root("../../.docker/config.json"),
                    "openapi.yaml: $ref '../../.docker/config.json' LEAVES"},
        RefusalCase{"AbsolutePathOutside", Root("/etc/passwd.yaml"),
                    "openapi.yaml: $ref '/etc/passwd.yaml' LEAVES"},
        RefusalCase{"LinkLeadingOutside", Root("link.yaml"),
                    "openapi.yaml: $ref 'link.yaml' LEAVES"},
        RefusalCase{"HiddenFolder", With(Root(".secret/a.yaml"), "project/.secret/a.yaml", "a: 1\n"),
                    "openapi.yaml: $ref '.secret/a.yaml' names a hidden file or folder"},
        RefusalCase{"FragmentOfATextFile", With(Root("notes.md#/a"), "project/notes.md", "a: 1\n"),
                    "openapi.yaml: $ref 'notes.md#/a' names a fragment of a file that is not YAML or JSON"},
        RefusalCase{"TextFileThatIsNotUtf8", With(Root("notes.txt"), "project/notes.txt", "caf\xe9\n"),
                    "openapi.yaml: $ref 'notes.txt' names a file that is not UTF-8 text"},
        RefusalCase{"MissingFile", Root("missing.yaml"), "openapi.yaml: $ref 'missing.yaml' names a missing file"},
        RefusalCase{"NotARegularFile", Root("folder.yaml"),
                    "openapi.yaml: $ref 'folder.yaml' names something that is not a regular file"},
        RefusalCase{"MissingFragment", With(Root("a.yaml#/Nope"), "project/a.yaml", "Yes: 1\n"),
                    "openapi.yaml: $ref 'a.yaml#/Nope' names a fragment that does not exist"},
        RefusalCase{"FileThatDoesNotParse", With(Root("a.yaml"), "project/a.yaml", "a: b: c\n"),
                    "openapi.yaml: $ref 'a.yaml' names a file that does not parse: line 1, column 5: mapping values "
                    "are not allowed in this context"},
        RefusalCase{"ContentThatIsNoMapping", With(Root("a.json"), "project/a.json", "[1, 2]"),
                    "openapi.yaml: $ref 'a.json' names a file that does not hold a mapping"},
        // The rule and the open must read the same bytes: a NUL ends a file
        // name, so this one would pass as YAML and open secret.txt.
        RefusalCase{"NulInsideTheReference",
                    {{"project/openapi.yaml", "openapi: 3.0.3\npaths: {}\ncomponents:\n  schemas:\n"
                                              "    A: {$ref: \"secret.txt\\0.yaml#/S\"}\n"},
                     {"project/secret.txt", "S: 1\n"}},
                    "openapi.yaml: $ref 'secret.txt\\x00.yaml#/S' holds a control character"},
        RefusalCase{"EscapedControlInsideTheReference", Root("a%01.yaml"),
                    "openapi.yaml: $ref 'a%01.yaml' holds a control character"},
        // A quoted reference stays on its line, whatever it holds.
        RefusalCase{"LineFeedInsideTheReference",
                    {{"project/openapi.yaml", "openapi: 3.0.3\npaths: {}\ncomponents:\n  schemas:\n"
                                              "    A: {$ref: \"../x.yaml\\nOK\"}\n"}},
                    "openapi.yaml: $ref '../x.yaml\\nOK' holds a control character"},
        RefusalCase{"NestedFileNamesItsOwnReference",
                    With(Root("sub/a.yaml"), "project/sub/a.yaml", "x: {$ref: '../../outside.yaml'}\n"),
                    corvel::testing::SystemPath("sub/a.yaml") +
                        ": $ref '../../outside.yaml' LEAVES"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A sibling of `$ref` that replaces a member of the inlined value moves the
// members after it; the references found in them are still checked for cycles
// that hold no content, and the bundle still names its placed components.
Files PathItemWithAReplacedMember(const std::string& schemas) {
  // Both paths inline the same item. /a brings its own get, which replaces the item's first
  // member, so post follows a changed one; /b only adds a summary and keeps both operations. The
  // text of s.yaml is a parameter, so the same layout serves a run that bundles and one that is
  // refused.
  return {{"openapi.yaml",
           "openapi: 3.0.3\ninfo: {title: t, version: '1'}\npaths:\n"
           "  /a:\n    $ref: 'p.yaml#/item'\n    get: {responses: {'200': {description: replaced}}}\n"
           "  /b:\n    $ref: 'p.yaml#/item'\n    summary: kept\n"},
          {"p.yaml",
           "item:\n  get:\n    responses:\n"
           "      '200': {description: old, content: {application/json: {schema: {$ref: 's.yaml#/S1'}}}}\n"
           "      '201': {description: old2, content: {application/json: {schema: {$ref: 's.yaml#/S2'}}}}\n"
           "  post:\n    parameters: [{$ref: 'params.yaml#/P'}]\n"
           "    responses: {'200': {description: p, content: {application/json: {schema: {$ref: 's.yaml#/S2'}}}}}\n"},
          {"params.yaml", "P: {name: q, in: query, schema: {type: string}}\n"},
          {"s.yaml", schemas}};
}

TEST(Bundler, SiblingsThatReplaceMembersKeepTheMembersAfterThem) {
  TempDir dir;
  // S2 points to S1 with #/S1, which is local to s.yaml. In the bundle it has to become
  // #/components/schemas/S1, because s.yaml no longer exists as a document of its own there.
  WriteAll(dir, PathItemWithAReplacedMember("S1: {type: string}\nS2: {type: object, properties: {x: {$ref: '#/S1'}}}\n"));
  ScopedWorkingDirectory inside(dir.path());
  auto bundled = BundleFile("openapi.yaml");
  ASSERT_TRUE(bundled) << bundled.error().message;
  ASSERT_TRUE(bundled->has_value());
  // Expected under both paths, so it is written once. It is the part at risk under /a: its
  // references to P and S2 come after the replaced get and must still point at the placed
  // components.
  const char* post = R"({"parameters": [{"$ref": "#/components/parameters/P"}],
      "responses": {"200": {"description": "p",
        "content": {"application/json": {"schema": {"$ref": "#/components/schemas/S2"}}}}}})";
  // Under /a the replaced get has lost its 200 and 201 with their schemas, and only the sibling's
  // description is left. S1 is still placed, since /b keeps the reference to it and S2 uses it as
  // well.
  const std::string expected = std::string(R"({"openapi": "3.0.3", "info": {"title": "t", "version": "1"},
    "paths": {
      "/a": {"get": {"responses": {"200": {"description": "replaced"}}}, "post": )") + post + R"(},
      "/b": {"get": {"responses": {
          "200": {"description": "old", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/S1"}}}},
          "201": {"description": "old2", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/S2"}}}}}},
        "post": )" + post + R"(, "summary": "kept"}},
    "components": {
      "schemas": {"S1": {"type": "string"},
                  "S2": {"type": "object", "properties": {"x": {"$ref": "#/components/schemas/S1"}}}},
      "parameters": {"P": {"name": "q", "in": "query", "schema": {"type": "string"}}}}})";
  EXPECT_EQ(Unordered(ParseOutput(**bundled, false)), nlohmann::json::parse(expected)) << **bundled;

  TempDir cyclic;
  // S1 and S3 consist of nothing but references to each other, so following them never reaches a
  // schema. That differs from the allowed cycle in CycleAcrossFiles, where Tree has a type and
  // properties of its own on the way round.
  WriteAll(cyclic, PathItemWithAReplacedMember("S1: {$ref: '#/S3'}\nS3: {$ref: '#/S1'}\n"
                                               "S2: {type: object, properties: {x: {$ref: '#/S1'}}}\n"));
  // The second change of directory nests inside the first. At the end of the test it is undone
  // first, back to the first folder, and then the first one restores the original directory.
  ScopedWorkingDirectory insideCyclic(cyclic.path());
  auto refused = BundleFile("openapi.yaml");
  ASSERT_FALSE(refused);
  // The message names p.yaml and the reference written there, the point where the cycle is
  // entered, and not one of the two links inside s.yaml that form it.
  EXPECT_EQ(refused.error().message, "p.yaml: $ref 's.yaml#/S1' leads to a cycle of references that holds no content");
}

TEST(Bundler, RefusesFilesLargerThan64MiBInAll) {
  TempDir dir;
  WriteAll(dir, {{"openapi.yaml", "openapi: 3.0.3\npaths: {}\ncomponents: {schemas: {A: {$ref: 'big.yaml'}}}\n"},
                 {"big.yaml", ""}});
  // The file is written empty first because resize_file needs an existing one. Growing it to 64 *
  // 1048576 + 1 = 67108865 bytes fills it with zeros without building that text in memory. The
  // refusal speaks of size and not of parsing, although a file of zeros is no YAML, so the size is
  // checked first.
  std::filesystem::resize_file(dir.path() / "big.yaml", (std::uintmax_t{64} << 20) + 1);
  ScopedWorkingDirectory inside(dir.path());
  auto bundled = BundleFile("openapi.yaml");
  ASSERT_FALSE(bundled);
  EXPECT_EQ(bundled.error().message,
            "openapi.yaml: $ref 'big.yaml' makes the files of the document larger than 64 MiB");
}

// The same two files are bundled from two working directories. From work the root is not below the
// working directory, so its own folder api is the limit and ../common.yaml is refused. From the
// folder above, both files are below the working directory and the same reference passes.
TEST(Bundler, RootOutsideTheWorkingDirectoryReadsOnlyBelowItsOwnFolder) {
  TempDir dir;
  // The readme has no content that matters; it is there so that the folder work exists to be
  // entered.
  WriteAll(dir, {{"api/openapi.yaml", "openapi: 3.0.3\npaths: {}\ncomponents: {schemas: {A: {$ref: '../common.yaml'}}}\n"},
                 {"common.yaml", "type: string\n"},
                 {"work/readme.txt", ""}});
  {
    ScopedWorkingDirectory inside(dir.path() / "work");
    auto bundled = BundleFile("../api/openapi.yaml");
    ASSERT_FALSE(bundled);
    // The message starts with the root's path as it was passed in, ../api/openapi.yaml, while the
    // folder in the rule is the resolved path of api.
    EXPECT_EQ(bundled.error().message,
              Leaves("../api/openapi.yaml: $ref '../common.yaml' LEAVES", std::filesystem::canonical(dir.path() / "api")));
  }
  ScopedWorkingDirectory inside(dir.path());
  // value_or turns an error into an empty optional, so one check covers both a refusal and a
  // document left as it is.
  EXPECT_TRUE(BundleFile("api/openapi.yaml").value_or(std::nullopt).has_value());
}

// Numbers go into the bundle as they were written: no double on the way to
// round a fraction or turn 1e400 into infinity, YAML's special floats as
// such. A JSON bundle writes YAML's numbers in JSON's form, and refuses the
// ones JSON has none for.
TEST(Bundler, NumbersKeepTheirText) {
  // Three roots are needed because JSON has no infinity or NaN. The YAML root takes numbers.yaml
  // with the special floats, the JSON root takes finite.yaml instead, and inf.json exists to be
  // refused. The huge value is 1e400 in the YAML files and 1E400 in the JSON file, so the checks
  // can tell which source a line came from.
  TempDir dir;
  WriteAll(dir, {{"openapi.yaml", "openapi: 3.0.3\npaths: {}\ncomponents: {schemas: {N: {$ref: 'numbers.yaml'}, "
                                  "J: {$ref: 'numbers.json'}}}\n"},
                 {"openapi.json", R"({"openapi":"3.0.3","paths":{},"components":{"schemas":{"N":{"$ref":"finite.yaml"},)"
                                  R"("J":{"$ref":"numbers.json"}}}})"},
                 {"inf.json", R"({"openapi":"3.0.3","paths":{},"x":{"$ref":"numbers.yaml"}})"},
                 {"numbers.yaml", "huge: 1e400\nfine: 0.10000000000000000000001\ninf: .Inf\nninf: -.INF\nnan: .NaN\n"
                                  "plus: +.5\ntext: '.inf'\n"},
                 {"finite.yaml", "huge: 1e400\nplus: +.5\nzeros: 007.50\npoint: 5.\nexp: 1.5E+3\n"},
                 {"numbers.json", R"({"huge": 1E400, "fine": 0.10000000000000000000001, "tiny": -2.5e-400})"}});
  ScopedWorkingDirectory inside(dir.path());

  const auto yaml = BundleFile("openapi.yaml");
  ASSERT_TRUE(yaml && yaml->has_value()) << (yaml ? "not bundled" : yaml.error().message);
  // Ordinary numbers come back letter for letter, even +.5, which YAML allows. Only the special
  // floats change, to lower case: .Inf becomes .inf. The string '.inf' must keep its quotes, or a
  // reader would take it for infinity.
  for (const char* line : {"huge: 1e400\n", "fine: 0.10000000000000000000001\n", "inf: .inf\n", "ninf: -.inf\n",
                           "nan: .nan\n", "plus: +.5\n", "text: \".inf\"\n", "huge: 1E400\n", "tiny: -2.5e-400\n"}) {
    EXPECT_NE((*yaml)->find(line), std::string::npos) << line << " in\n" << **yaml;
  }

  const auto json = BundleFile("openapi.json");
  ASSERT_TRUE(json && json->has_value()) << (json ? "not bundled" : json.error().message);
  // Only what JSON forbids is changed: +.5 loses its sign and gains a zero, 007.50 loses its
  // leading zeros but keeps the last one, and 5. loses its point. The comma after 5 in the search
  // text proves that nothing follows the digit. 1.5E+3 is valid JSON already and stays.
  for (const char* member : {"\"huge\": 1e400", "\"plus\": 0.5", "\"zeros\": 7.50", "\"point\": 5,", "\"exp\": 1.5E+3",
                             "\"huge\": 1E400", "\"fine\": 0.10000000000000000000001", "\"tiny\": -2.5e-400"}) {
    EXPECT_NE((*json)->find(member), std::string::npos) << member << " in\n" << **json;
  }

  const auto refused = BundleFile("inf.json");
  ASSERT_FALSE(refused);
  // The message names numbers.yaml, where the number stands, not the root being bundled. Its .inf
  // is the first of the file's three special floats, shown in lower case though the file has .Inf.
  EXPECT_EQ(refused.error().message,
            "numbers.yaml: the number .inf cannot be written in JSON, the format of the bundled document");
}

// models/ is a link to vendor/lib/models: "../common/error.yaml" written in
// models/pet.yaml means common/error.yaml, where the file seems to be, not
// vendor/lib/common/error.yaml beside the link's target.
TEST(Bundler, ReferencesInAFileReachedThroughALinkedFolderResolveAsWritten) {
  if (const auto& why = corvel::testing::WhySymbolicLinksCannotBeMade()) GTEST_SKIP() << *why;
  TempDir dir;
  // Two files named error.yaml are written, one for each way to resolve the reference. Either
  // choice would bundle without an error, so their descriptions are what shows which one was read.
  WriteAll(dir, {{"openapi.yaml", "openapi: 3.0.3\npaths: {}\ncomponents: {schemas: {Pet: {$ref: 'models/pet.yaml'}}}\n"},
                 {"vendor/lib/models/pet.yaml", "properties: {error: {$ref: '../common/error.yaml'}}\n"},
                 {"common/error.yaml", "description: as written\n"},
                 {"vendor/lib/common/error.yaml", "description: beside the target\n"}});
  std::filesystem::create_directory_symlink(dir.path() / "vendor" / "lib" / "models", dir.path() / "models");
  ScopedWorkingDirectory inside(dir.path());

  auto bundled = BundleFile("openapi.yaml");

  ASSERT_TRUE(bundled && bundled->has_value()) << (bundled ? "not bundled" : bundled.error().message);
  const Tree output = ParseOutput(**bundled, false);
  // The text is searched for in the whole tree, so the test does not depend on the name or place
  // the bundler gives the part. The second check makes sure the other file was not taken in as
  // well.
  EXPECT_NE(output.dump().find("as written"), std::string::npos) << output.dump();
  EXPECT_EQ(output.dump().find("beside the target"), std::string::npos) << output.dump();
}

// At the nesting bound, a collection that stands where a key should is refused
// as a key; one in any other place as nesting too deep.
TEST(Bundler, CollectionPastTheBoundIsRefusedAsAKeyFirst) {
  // With the bound at 1000, outer opens 999 levels, the mapping after it is the 1000th, and a list
  // inside that mapping would be the 1001st. The two refused texts are never closed, so their
  // errors must be raised on the way in, before the reader meets the end of the input.
  const std::string outer(kMaxDepth - 1, '[');
  const auto asKey = ReadYaml(outer + "{[x]: y}");
  ASSERT_FALSE(asKey);
  EXPECT_EQ(asKey.error().message, "a mapping key is not a scalar");
  const auto asValue = ReadYaml(outer + "{x: [y]}");
  ASSERT_FALSE(asValue);
  EXPECT_EQ(asValue.error().message, "nested deeper than 1000 levels");
  // The counterpart to the refusals: exactly 1000 levels, with the 999 lists closed again, are
  // still accepted. Without it a bound that is one too low could go unnoticed.
  EXPECT_TRUE(ReadYaml(outer + "{x: y}" + std::string(kMaxDepth - 1, ']')));
}

// A reader or tree walk that recursed once per bracket could use up the stack at 300000 levels and
// end the process, so the input is far past the bound, not just over it.
TEST(Bundler, DeepNestingIsRefusedNotFollowed) {
  const std::string deep = std::string(300000, '[');
  EXPECT_FALSE(ReadYaml(deep));
  TempDir dir;
  // The same depth is now reached through a referenced file. The reader's own message has to come
  // back behind the name of the root and the reference, as an ordinary refusal.
  WriteAll(dir, {{"openapi.yaml", "openapi: 3.0.3\npaths: {}\ncomponents: {schemas: {A: {$ref: 'deep.yaml'}}}\n"},
                 {"deep.yaml", "a: " + deep}});
  ScopedWorkingDirectory inside(dir.path());
  auto bundled = BundleFile("openapi.yaml");
  ASSERT_FALSE(bundled);
  EXPECT_EQ(bundled.error().message,
            "openapi.yaml: $ref 'deep.yaml' names a file that does not parse: nested deeper than 1000 levels");
}

}  // namespace
}  // namespace corvel::bundle
