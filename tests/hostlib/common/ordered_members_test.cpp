// Objects built member by member: key order and repeated keys as the ordered
// tree's own insertion keeps them, on both sides of the switch to hashing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "hostlib/common/ordered_members.hpp"

namespace vantle::json {
namespace {

using Object = OrderedMembers::Object;
using Members = std::vector<std::pair<std::string, int>>;

// The same members inserted one by one through the tree's own operator[].
Object Inserted(const Members& members) {
  Object object = Object::object();
  for (const auto& [key, value] : members) object[key] = value;
  return object;
}

Members Numbered(int count) {
  Members members;
  for (int i = 0; i < count; ++i) members.emplace_back("key" + std::to_string(i % 13) + "_" + std::to_string(i % 7), i);
  return members;
}

TEST(OrderedMembers, BuildWhatTheTreesOwnInsertionBuilds) {
  struct Case {
    const char* name;
    Members members;
  };
  const Case cases[] = {
      {"empty", {}},
      {"order kept, not sorted", {{"b", 1}, {"a", 2}, {"c", 3}}},
      {"a repeated key keeps its first place and its last value", {{"x", 1}, {"y", 2}, {"x", 3}, {"x", 4}}},
      {"many members, none repeated", Numbered(13)},  // above the linear search
      {"many members, repeated keys", Numbered(200)},
  };
  for (const Case& c : cases) {
    OrderedMembers builder;
    for (const auto& [key, value] : c.members) builder.Add(key, value);
    const Object built = builder.Take();
    const Object expected = Inserted(c.members);
    EXPECT_EQ(built.dump(), expected.dump()) << c.name;
    EXPECT_TRUE(built.is_object()) << c.name;
  }
}

TEST(OrderedMembers, NestedValuesAreMovedIn) {
  OrderedMembers builder;
  builder.Add("inner", Object{{"a", Object::array({1, 2})}});
  builder.Add("text", "value");
  OrderedMembers reused;
  reused.Add("k", 1);
  EXPECT_EQ(reused.Take().dump(), R"({"k":1})");
  EXPECT_EQ(reused.Take().dump(), "{}");  // taken once, empty after
  EXPECT_EQ(builder.Take().dump(), R"({"inner":{"a":[1,2]},"text":"value"})");
}

TEST(OrderedMembers, AppendAfterReserveKeepsOrder) {
  Object object = Object{{"first", 1}};
  ReserveMembers(object, 2);
  AppendMember(object, "second", 2);
  AppendMember(object, "third", Object::array());
  EXPECT_EQ(object.dump(), R"({"first":1,"second":2,"third":[]})");
  EXPECT_EQ(object["second"], 2);
}

}  // namespace
}  // namespace vantle::json
