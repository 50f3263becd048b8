// JSON texts on inputs the service-record harness found: a NUL byte after a
// complete value, which the JSON library takes for the end of the text.
#include <string>

#include <gtest/gtest.h>

#include "corvel/api/error_text.hpp"
#include "corvel/utils/format_sniffing.hpp"
#include "hostlib/common/json_encoder.hpp"
#include "hostlib/common/json_reader.hpp"

namespace {

using namespace std::string_literals;

// Found: re-indenting "{}" NUL "]]" closed more brackets than it opened and
// asked for a negative indentation, which ended the program.
TEST(FuzzRegressions, TextWithANulByteIsNotOneJSONValue) {
  const std::string texts[] = {
      "{}\0]]"s,
      "{\"status\":\"FAIL\"}\0\"tails\":z'errors\":[]}"s,
      "[1]\0"s,
      "\0{}"s,
  };
  for (const auto& text : texts) {
    std::string out = "untouched";
    EXPECT_FALSE(vantle::json::Reindent(text, 4, out));
    EXPECT_EQ(corvel::api::PrintFormattedJSON(text), text);
    EXPECT_FALSE(vantle::json::Parse(text).has_value());
    EXPECT_FALSE(corvel::utils::IsJSON(text));
  }
}

// The same texts without what follows the NUL are JSON, and stay so.
TEST(FuzzRegressions, CompleteValuesStillReindent) {
  std::string out;
  ASSERT_TRUE(vantle::json::Reindent("{\"a\":[1,{}]}", 4, out));
  EXPECT_EQ(out, "{\n    \"a\": [\n        1,\n        {}\n    ]\n}");
  EXPECT_TRUE(corvel::utils::IsJSON(" [1] "));
  EXPECT_TRUE(vantle::json::Parse("{\"a\":1}").has_value());
}

}  // namespace
