/*
 * Checks that control characters become visible escapes while tabs, line feeds and valid UTF-8
 * text pass unchanged.
 */
#include "hostlib/common/display_text.hpp"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(EscapeControls, Table) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain text/with ./path", "plain text/with ./path"},
      {"tab\tand\nline feed", "tab\tand\nline feed"},
      {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"},
      // A carriage return and an erase-line sequence that would hide "FAILED".
      {"x\r\x1b[2KOK", "x\\r\\x1b[2KOK"},
      {std::string_view("nul\0bell\a", 9), "nul\\x00bell\\x07"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b" "31m", "csi\\u009b31m"},
      {"lone\x9b byte", "lone\\x9b byte"},
      {"cut \xe6\x97", "cut \\xe6\\x97"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(EscapeControls(in), want) << in;
}

}  // namespace
}  // namespace vantle
