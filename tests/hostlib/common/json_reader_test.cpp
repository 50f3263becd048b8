/*
 * Checks parsing JSON text under a memory bound and filling a record's fields from the parsed
 * object. Decode shows the intended path: parse, read the fields through one FieldReader, then ask
 * that reader for the status.
 */
#include "hostlib/common/json_reader.hpp"

#include <gtest/gtest.h>

namespace vantle::json {
namespace {

// The non-empty defaults let a test tell a field that was left alone from one that was emptied.
struct Sample {
  std::string name = "keep";
  std::int64_t count = 5;
  bool flag = false;
  std::vector<std::string> tags{"old"};
};

Status Decode(std::string_view text, Sample& out) {
  auto parsed = Parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  // Read's outcome is not looked at line by line; the reader gathers errors until status() is
  // asked. That is why a bad name does not keep count and tags from being filled.
  FieldReader r(*parsed, "Sample");
  r.Read("name", out.name);
  r.Read("count", out.count);
  r.Read("flag", out.flag);
  r.Read("tags", out.tags);
  return r.status();
}

// An array of `count` empty objects: three bytes of text and some 70 bytes
// of parsed tree each.
std::string EmptyObjects(std::size_t count) {
  // The text has 3 * count + 1 bytes for a count above zero: 2 for an object, 1 for a comma or the
  // closing bracket, and 1 for the opening one.
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "{}" : ",{}";
  return text + "]";
}

TEST(Parse, ATextWhoseTreeWouldOutgrowItIsRefused) {
  // 64 bytes each: 64 MB for 3 MB of text, past its 3 MB and 32 MiB.
  const auto refused = Parse(EmptyObjects(1'000'000));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::Decode);
  // 36554433 is the 3000001 bytes of text plus 33554432, which is 32 MiB.
  EXPECT_EQ(refused.error().message,
            "the JSON text holds too many values for its 3000001 bytes: read, it would take more than 36554433 bytes");

  // At 64 bytes each this is 19.2 MB, below the 32 MiB allowed on top of the text.
  const auto parsed = Parse(EmptyObjects(300'000));
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->size(), 300'000u);
  // Records of the kind answers hold pass in numbers far beyond any answer's.
  std::string records = "[";
  for (int i = 0; i < 20'000; ++i) {
    records += std::string(i == 0 ? "" : ",") + R"({"name":"application-)" + std::to_string(i) +
               R"(","state":"STARTED","instances":2,"memory":1024,"routes":["app-)" + std::to_string(i) +
               R"(.example.com"]})";
  }
  EXPECT_TRUE(Parse(records + "]"));
}

TEST(FieldReader, KeysMatchInAnyCaseAndAbsentKeysKeepValues) {
  Sample s;
  ASSERT_TRUE(Decode(R"({"NAME":"x","Flag":true})", s));
  EXPECT_EQ(s.name, "x");
  EXPECT_EQ(s.count, 5);
  EXPECT_TRUE(s.flag);
  EXPECT_EQ(s.tags, std::vector<std::string>{"old"});
}

TEST(FieldReader, NullLeavesScalarsAndEmptiesLists) {
  Sample s;
  ASSERT_TRUE(Decode(R"({"name":null,"tags":null})", s));
  EXPECT_EQ(s.name, "keep");
  EXPECT_TRUE(s.tags.empty());
}

TEST(FieldReader, WrongTypeIsReportedWhileOtherFieldsFill) {
  Sample s;
  auto status = Decode(R"({"name":7,"count":9,"tags":["a",1,"c"]})", s);
  ASSERT_FALSE(status);
  EXPECT_NE(status.error().message.find("Sample.name"), std::string::npos);
  EXPECT_EQ(s.name, "keep");
  EXPECT_EQ(s.count, 9);
  // The element of the wrong type leaves an empty string in its place, so "c" keeps index 2.
  EXPECT_EQ(s.tags, (std::vector<std::string>{"a", "", "c"}));
}

TEST(FieldReader, FractionIntoIntegerAndNonObjectAreErrors) {
  Sample s;
  EXPECT_FALSE(Decode(R"({"count":1.5})", s));
  EXPECT_FALSE(Decode(R"([1,2])", s));
  EXPECT_FALSE(Decode("not json", s));
}

}  // namespace
}  // namespace vantle::json
