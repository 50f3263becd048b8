// Format sniffing on inputs the sniffing harness found breaking its property
// that white space around a text never changes whether it is JSON.
#include <string>

#include <gtest/gtest.h>

#include "corvel/utils/format_sniffing.hpp"

namespace corvel::utils {
namespace {

// Found: EF BB BF 30 was JSON alone but not behind a space. A byte order mark
// is no white space, so neither form is JSON.
TEST(FuzzRegressions, AByteOrderMarkIsNotWhiteSpaceAroundJSON) {
  for (const std::string text : {"\xEF\xBB\xBF" "0", "\xEF\xBB\xBF{}", "\xEF\xBB\xBF\"a\""}) {
    EXPECT_FALSE(IsJSON(text));
    EXPECT_EQ(IsJSON(" \n\t" + text + "\r\n "), IsJSON(text));
  }
}

}  // namespace
}  // namespace corvel::utils
