/*
 * Checks writing JSON trees as text, compact or indented, in insertion order. It also covers
 * numbers kept as their exact text, encoding that gives up past a size bound, and Reindent, which
 * lays out existing JSON text anew.
 */
#include "hostlib/common/json_encoder.hpp"

#include <gtest/gtest.h>

namespace vantle::json {
namespace {

TEST(Encode, CompactKeepsKeyOrderAndEscapes) {
  Ordered v;
  v["Zeta"] = "<a & b>";
  v["Alpha"] = "line\nfeed\ttab \"q\" \\ \x01";
  // U+2028 and U+2029 are legal inside JSON strings but are expected as escapes, unlike the other
  // non-ASCII text below.
  v["Sep"] = "\xE2\x80\xA8|\xE2\x80\xA9";
  v["Utf8"] = "Größe 日本";
  v["List"] = Ordered::array({1, -2, true, nullptr});
  v["Empty"] = Ordered::object();
  EXPECT_EQ(Encode(v),
            "{\"Zeta\":\"\\u003ca \\u0026 b\\u003e\",\"Alpha\":\"line\\nfeed\\ttab \\\"q\\\" \\\\ \\u0001\","
            "\"Sep\":\"\\u2028|\\u2029\",\"Utf8\":\"Größe 日本\",\"List\":[1,-2,true,null],\"Empty\":{}}");
}

TEST(Encode, IndentedHasNoTrailingNewline) {
  Ordered v;
  v["a"] = 1;
  v["b"] = Ordered::array({"x"});
  v["c"] = Ordered::array();
  v["d"] = nullptr;
  // Empty arrays stay on one line as [] even when indenting.
  EXPECT_EQ(Encode(v, EncodeOptions::Indented(2)), "{\n  \"a\": 1,\n  \"b\": [\n    \"x\"\n  ],\n  \"c\": [],\n  \"d\": null\n}");
}

TEST(Encode, FloatsInShortestForm) {
  struct Case {
    double value;
    const char* want;
  };
  // Whole numbers are written without a fraction. 1e20 is still spelled out while 1e21 takes an
  // exponent; on the small side 1e-4 is spelled out and 1e-7 is not.
  const Case cases[] = {{3.0, "3"}, {1.5, "1.5"}, {0.1, "0.1"}, {1e21, "1e+21"}, {1e20, "100000000000000000000"},
                        {1e-7, "1e-7"}, {-2.25, "-2.25"}, {0.0, "0"}, {12345678901234567890.0, "12345678901234567000"}, {1e-4, "0.0001"}};
  for (const auto& c : cases) EXPECT_EQ(Encode(Ordered(c.value)), c.want) << c.value;
}

TEST(Encode, ExactNumbersAreWrittenAsTheirText) {
  Ordered v;
  v["big"] = ExactNumber("-123456789012345678901234567890");
  // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer can hold.
  v["list"] = Ordered::array({ExactNumber("18446744073709551616"), 1});
  EXPECT_EQ(Encode(v), R"({"big":-123456789012345678901234567890,"list":[18446744073709551616,1]})");
  EXPECT_EQ(ExactNumberText(v["big"]), "-123456789012345678901234567890");
  // A string that merely looks like a number is not an exact number.
  EXPECT_FALSE(ExactNumberText(Ordered("123")));
  EXPECT_EQ(Encode(Ordered::binary({1, 2})), "null") << "other binary values are not numbers";
}

TEST(EncodeWithin, StopsOnceTheTextPassesTheBound) {
  // Twenty levels: small as a value, each level a line deeper when indented.
  Ordered deep = Ordered::array();
  for (int i = 0; i < 20; ++i) deep = Ordered::array({deep});
  const std::string whole = Encode(deep, EncodeOptions::Indented(2));
  // The bound is inclusive: a text of exactly that many bytes is returned, and one byte less gives
  // no result.
  EXPECT_EQ(EncodeWithin(deep, EncodeOptions::Indented(2), whole.size()), whole);
  EXPECT_FALSE(EncodeWithin(deep, EncodeOptions::Indented(2), whole.size() - 1));
  EXPECT_FALSE(EncodeWithin(deep, EncodeOptions::Indented(2), 10));
}

TEST(Reindent, FourSpacesKeepingNumbersAndOrder) {
  std::string out;
  // 1.50 must keep its last zero, which would be lost if the number went through a double.
  ASSERT_TRUE(Reindent(R"({"b":[1.50,{}],"a":{"x":null},"e":[]})", 4, out));
  EXPECT_EQ(out, "{\n    \"b\": [\n        1.50,\n        {}\n    ],\n    \"a\": {\n        \"x\": null\n    },\n    \"e\": []\n}");
  EXPECT_FALSE(Reindent("{not json", 4, out));
}

}  // namespace
}  // namespace vantle::json
