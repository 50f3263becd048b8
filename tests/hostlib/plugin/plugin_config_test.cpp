/*
 * Checks a plugin's JSON settings file, from its creation on first use through typed reading to
 * saving. The object from NewPluginConfig loads the file when first used, then answers from memory
 * and writes the whole map on each successful change. Typed getters return a value together with
 * an optional error, so a failed conversion still yields a usable default. The later tests cover
 * files that cannot be decoded, opened or replaced.
 */
#include "hostlib/plugin/plugin_config.hpp"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "hostlib/common/exit_request.hpp"
#include "support/temp_dir.hpp"

namespace vantle::plugin {
namespace {

namespace fs = std::filesystem;
using corvel::testing::ReadFile;
using corvel::testing::TempDir;
using corvel::testing::WriteFile;
using nlohmann::json;

// Every kind of value a settings file can hold, one per key.
constexpr const char* kValues = R"({
  "text": "hello", "hex": "0x1F", "octal": "012", "decimal": "-42", "floatText": "2.5e3", "infText": "-Infinity",
  "nanText": "NaN", "trueWord": "True", "falseWord": "f", "hundred": 100, "oneAndAHalf": 1.5, "big": 1e21,
  "long": 12345678901234567890, "pos": 3.9, "neg": -3.9, "one": 1, "yes": true, "no": false, "list": [1, "a"], "object": {"a": 1}, "null": null,
  "huge": 1e300, "overflowText": "9223372036854775808"
})";

class PluginConfigTest : public ::testing::Test {
 protected:
  // The content is on disk before the object exists, though it is read only when a test first asks
  // for a key.
  std::unique_ptr<pluginConfigImpl> OpenWith(const std::string& content) {
    fs::create_directories(file.parent_path());
    WriteFile(file, content);
    return NewPluginConfig(file.string());
  }

  TempDir dir;
  // Initialised from dir, so it has to be declared after it. The parent directories do not exist
  // until OpenWith or the config creates them.
  fs::path file = dir / "plugins" / "corvel" / "config.json";
};

TEST_F(PluginConfigTest, TheFirstUseCreatesTheDirectoryAndAnEmptyFile) {
  auto config = NewPluginConfig(file.string());
  // Making the object touches nothing on disk; the Get that follows loads the settings and thereby
  // creates directory and file.
  EXPECT_FALSE(fs::exists(file.parent_path()));
  EXPECT_EQ(config->Get("anything"), std::nullopt);
  EXPECT_EQ(ReadFile(file), "{}");
  struct stat info {};
  ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: the owner alone may enter the
  // directory or read the file.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// One key with the value expected from a getter. Where fails is set, expected is the default
// passed to the getter, because that is what comes back beside the error.
template <class T>
struct ScalarCase {
  const char* key;
  T expected;
  bool fails;
};

template <class T>
void ExpectConverted(const Converted<T>& got, const ScalarCase<T>& c, const char* expectedType) {
  EXPECT_EQ(got.value, c.expected) << c.key;
  // Stops before the error is dereferenced. A fatal assertion returns only from this helper, so
  // the caller's loop goes on with the next case.
  ASSERT_EQ(got.error.has_value(), c.fails) << c.key;
  if (c.fails) {
    EXPECT_EQ(got.error->Key, c.key);
    EXPECT_EQ(got.error->ExpectedType, expectedType);
  }
}

TEST_F(PluginConfigTest, StringConversions) {
  auto config = OpenWith(kValues);
  // Numbers are held as doubles and written without an exponent, so 1e21 appears in full.
  // 12345678901234567890 does not fit a double exactly: its shortest distinguishing digits are
  // 12345678901234567, and zeros fill the rest. Missing and null keys give the default without an
  // error, lists and objects give it with one.
  const ScalarCase<std::string> cases[] = {
      {"text", "hello", false},
      {"hundred", "100", false},
      {"oneAndAHalf", "1.5", false},
      {"big", "1000000000000000000000", false},
      {"long", "12345678901234567000", false},
      {"neg", "-3.9", false},
      {"yes", "true", false},
      {"no", "false", false},
      {"absent", "default", false},
      {"null", "default", false},
      {"list", "default", true},
      {"object", "default", true},
  };
  for (const auto& c : cases) {
    ExpectConverted(config->GetStringWithDefault(c.key, "default"), c, "string");
  }
  EXPECT_EQ(config->GetString("absent").value, "");
}

TEST_F(PluginConfigTest, BoolConversions) {
  auto config = OpenWith(kValues);
  // The default is true, so the false results must come from real conversions. The number 1 is not
  // taken as a boolean: its true is the default, returned with an error.
  const ScalarCase<bool> cases[] = {
      {"yes", true, false},
      {"no", false, false},
      {"trueWord", true, false},
      {"falseWord", false, false},
      {"absent", true, false},
      {"null", true, false},
      {"one", true, true},
      {"text", true, true},
      {"list", true, true},
  };
  for (const auto& c : cases) {
    ExpectConverted(config->GetBoolWithDefault(c.key, true), c, "bool");
  }
  EXPECT_FALSE(config->GetBool("absent").value);
}

TEST_F(PluginConfigTest, IntConversions) {
  auto config = OpenWith(kValues);
  // Text may carry a base prefix: "0x1F" is 16 + 15 = 31 and "012" is 8 + 2 = 10. Numbers lose
  // their fraction towards zero, so -3.9 gives -3, but text with a fraction or exponent is
  // refused. 1e300 and "9223372036854775808", one above the largest 64-bit value, fail instead of
  // wrapping round.
  const ScalarCase<std::int64_t> cases[] = {
      {"hex", 31, false},
      {"octal", 10, false},
      {"decimal", -42, false},
      {"hundred", 100, false},
      {"pos", 3, false},
      {"neg", -3, false},
      {"absent", 7, false},
      {"null", 7, false},
      {"yes", 7, true},
      {"list", 7, true},
      {"text", 7, true},
      {"floatText", 7, true},
      {"huge", 7, true},
      {"overflowText", 7, true},
  };
  for (const auto& c : cases) {
    ExpectConverted(config->GetIntWithDefault(c.key, 7), c, "int");
  }
  // Without a default of the caller's own, a failed conversion gives zero.
  const auto boolean = config->GetInt("yes");
  EXPECT_EQ(boolean.value, 0);
  ASSERT_TRUE(boolean.error);
  EXPECT_EQ(boolean.error->Error(), "plugin config: yes - unable to convert value to type int.");
}

TEST_F(PluginConfigTest, FloatConversions) {
  auto config = OpenWith(kValues);
  // Unlike the integer getter, this one refuses hexadecimal text, while exponents and infinity are
  // accepted.
  const ScalarCase<double> cases[] = {
      {"oneAndAHalf", 1.5, false},
      {"hundred", 100, false},
      {"floatText", 2500, false},
      {"decimal", -42, false},
      {"hex", -1, true},
      {"infText", -std::numeric_limits<double>::infinity(), false},
      {"absent", -1, false},
      {"null", -1, false},
      {"yes", -1, true},
      {"object", -1, true},
      {"text", -1, true},
  };
  for (const auto& c : cases) {
    ExpectConverted(config->GetFloatWithDefault(c.key, -1), c, "float64");
  }
  // NaN compares unequal to itself, so it cannot go through the table above.
  EXPECT_TRUE(std::isnan(config->GetFloat("nanText").value));
  EXPECT_EQ(config->GetFloat("absent").value, 0);
}

TEST_F(PluginConfigTest, ListConversionsFailWhole) {
  auto config = OpenWith(R"({"mixed": [1.5, "a", true, null], "numbers": ["0x10", 2.7, "-3", -0.5],
                             "floats": ["1e3", 2, "inf"], "text": "abc", "empty": []})");
  using Strings = std::vector<std::string>;
  const auto strings = config->GetStringSlice("mixed");
  EXPECT_EQ(strings.value, (Strings{"1.5", "a", "true", ""}));
  EXPECT_FALSE(strings.error);

  // One element that cannot be converted empties the whole result: "a" is no number, so not even
  // the 1 from 1.5 is returned.
  const auto ints = config->GetIntSlice("mixed");
  EXPECT_TRUE(ints.value.empty());
  ASSERT_TRUE(ints.error);
  EXPECT_EQ(ints.error->ExpectedType, "[]int");
  // Elements follow the scalar rules: "0x10" is 16, 2.7 becomes 2 and -0.5 becomes 0.
  EXPECT_EQ(config->GetIntSlice("numbers").value, (std::vector<std::int64_t>{16, 2, -3, 0}));

  const auto floats = config->GetFloatSlice("floats");
  EXPECT_EQ(floats.value, (std::vector<double>{1000, 2, std::numeric_limits<double>::infinity()}));
  EXPECT_EQ(config->GetFloatSlice("mixed").error->ExpectedType, "[]float64");

  // A single text is not wrapped into a list of one; it is an error.
  const auto notAList = config->GetStringSlice("text");
  EXPECT_TRUE(notAList.value.empty());
  EXPECT_EQ(notAList.error->ExpectedType, "[]string");

  EXPECT_EQ(config->GetSlice("mixed").value.size(), 4u);
  EXPECT_EQ(config->GetSlice("text").error->ExpectedType, "[]interface{}");

  for (const char* key : {"absent", "empty"}) {
    EXPECT_TRUE(config->GetStringSlice(key).value.empty()) << key;
    EXPECT_FALSE(config->GetStringSlice(key).error) << key;
    EXPECT_FALSE(config->GetIntSlice(key).error) << key;
    EXPECT_FALSE(config->GetSlice(key).error) << key;
  }
}

TEST_F(PluginConfigTest, MapConversions) {
  auto config = OpenWith(R"({"flat": {"a": 1, "b": true, "c": null, "d": "x"}, "deep": {"a": {"b": 1}}, "list": [1]})");
  const auto strings = config->GetStringMapString("flat");
  EXPECT_EQ(strings.value, (std::map<std::string, std::string>{{"a", "1"}, {"b", "true"}, {"c", ""}, {"d", "x"}}));
  EXPECT_FALSE(strings.error);

  // The nested object has no string form, so the whole map fails, whereas GetStringMap below hands
  // such values on as JSON.
  const auto deep = config->GetStringMapString("deep");
  EXPECT_TRUE(deep.value.empty());
  EXPECT_EQ(deep.error->ExpectedType, "map[string]string");

  const auto any = config->GetStringMap("deep");
  EXPECT_FALSE(any.error);
  EXPECT_EQ(any.value.at("a"), json::parse(R"({"b": 1.0})"));

  const auto notAMap = config->GetStringMap("list");
  EXPECT_TRUE(notAMap.value.empty());
  EXPECT_EQ(notAMap.error->ExpectedType, "map[string]interface{}");
  EXPECT_FALSE(config->GetStringMap("absent").error);
  EXPECT_FALSE(config->GetStringMapString("absent").error);
}

TEST_F(PluginConfigTest, NullCountsAsMissing) {
  auto config = OpenWith(R"({"null": null, "zero": 0})");
  EXPECT_FALSE(config->Exists("null"));
  EXPECT_FALSE(config->Exists("absent"));
  EXPECT_TRUE(config->Exists("zero"));
  EXPECT_EQ(config->Get("null"), std::nullopt);
  EXPECT_EQ(config->GetWithDefault("null", "fallback"), "fallback");
  // Zero is a stored value, so the fallback is not used; only null or a missing key brings it in.
  EXPECT_EQ(config->GetWithDefault("zero", "fallback"), 0.0);
}

TEST_F(PluginConfigTest, SetWritesTheWholeMapInKeyOrderAtOnce) {
  auto config = NewPluginConfig(file.string());
  ASSERT_TRUE(config->Set("b", 3));
  ASSERT_TRUE(config->Set("a", "<x>"));
  ASSERT_TRUE(config->Set("B", json::parse(R"({"z": [1, 0.25], "y": {}})")));
  EXPECT_EQ(ReadFile(file), R"({
  "B": {
    "y": {},
    "z": [
      1,
      0.25
    ]
  },
  "a": "\u003cx\u003e",
  "b": 3
})");

  // Read back by a later run, numbers are floating-point values.
  auto later = NewPluginConfig(file.string());
  const auto b = later->Get("b");
  ASSERT_TRUE(b);
  // The file holds a plain 3, yet reading turns it into a double, so code must not expect an
  // integer type after a reload.
  EXPECT_TRUE(b->is_number_float());
  EXPECT_EQ(later->GetFloat("b").value, 3.0);
}

TEST_F(PluginConfigTest, EraseRewritesTheFileEvenWhenTheKeyIsMissing) {
  auto config = OpenWith(R"({"keep":"x","drop":1})");
  ASSERT_TRUE(config->Erase("drop"));
  EXPECT_EQ(ReadFile(file), "{\n  \"keep\": \"x\"\n}");

  // Erasing a missing key still saves. The map in memory is written without reading the file
  // again, so a change made outside is overwritten.
  WriteFile(file, "changed behind our back");
  ASSERT_TRUE(config->Erase("not there"));
  EXPECT_EQ(ReadFile(file), "{\n  \"keep\": \"x\"\n}");
}

// The content is valid JSON but not an object, which counts as undecodable. The old bytes must be
// kept in the .bak file, as the original is replaced by "{}".
TEST_F(PluginConfigTest, AnUndecodableFileIsBackedUpAndReplacedByTheEmptyMap) {
  auto config = OpenWith(R"(["not", "an", "object"])");
  EXPECT_FALSE(config->Exists("not"));
  EXPECT_EQ(ReadFile(file), "{}");
  EXPECT_EQ(ReadFile(file.string() + ".bak"), R"(["not", "an", "object"])");
}

TEST_F(PluginConfigTest, AFileThatCannotBeLoadedEndsTheCommand) {
  // A plain file takes the place of a parent directory, so neither the directory nor the settings
  // file can be created.
  WriteFile(dir / "plugins", "a file where the directory should be");
  auto config = NewPluginConfig(file.string());
  // Making the object succeeded; the failure comes with the first read, as an ExitRequest that
  // carries the exit status and the text.
  try {
    config->GetString("anything");
    FAIL() << "expected the orderly failure";
  } catch (const ExitRequest& exit) {
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.text, "open " + file.string() + ": not a directory");
  }
}

TEST_F(PluginConfigTest, AFailedSaveIsReportedAndTheChangeStaysInMemory) {
  auto config = OpenWith("{}");
  // This loads and saves once while the path is still good, so the failure below belongs to the
  // save and not to the load.
  ASSERT_TRUE(config->Set("a", 1));
  fs::remove(file);
  fs::create_directory(file);  // nothing can replace a directory

  const Status saved = config->Set("b", "two");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, "Unable to save plugin config: rename " + file.string() + ": is a directory");
  // The map is changed before the save is tried and is not rolled back, so memory and disk differ
  // after a failure.
  EXPECT_EQ(config->GetString("b").value, "two");

  fs::remove(file);
  // JSON has no NaN. Encoding fails before anything is written, which is why no file exists
  // afterwards.
  const Status unsupported = config->Set("c", std::numeric_limits<double>::quiet_NaN());
  ASSERT_FALSE(unsupported);
  EXPECT_EQ(unsupported.error().message, "Unable to save plugin config: json: unsupported value: NaN");
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace vantle::plugin
