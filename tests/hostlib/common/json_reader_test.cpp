#include "hostlib/common/json_reader.hpp"

#include <gtest/gtest.h>

namespace vantle::json {
namespace {

struct Sample {
  std::string name = "keep";
  std::int64_t count = 5;
  bool flag = false;
  std::vector<std::string> tags{"old"};
};

Status Decode(std::string_view text, Sample& out) {
  auto parsed = Parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  FieldReader r(*parsed, "Sample");
  r.Read("name", out.name);
  r.Read("count", out.count);
  r.Read("flag", out.flag);
  r.Read("tags", out.tags);
  return r.status();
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
