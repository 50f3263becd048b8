/*
 * Checks Base64 encoding and decoding in the standard and the URL alphabet, including refused
 * input.
 */
#include "hostlib/common/base64.hpp"

#include <gtest/gtest.h>

namespace vantle::base64 {
namespace {

TEST(Base64, StandardRoundTrip) {
  EXPECT_EQ(StdEncode("cf:"), "Y2Y6");
  EXPECT_EQ(StdEncode("vt:vt"), "dnQ6dnQ=");
  EXPECT_EQ(StdEncode("a"), "YQ==");
  EXPECT_EQ(*StdDecode("dnQ6dnQ="), "vt:vt");
}

TEST(Base64, URLAlphabetAndErrors) {
  // The digits 62, 63 and 60 give the bytes FB and FF.
  EXPECT_EQ(*URLDecode("-_8="), "\xfb\xff");
  EXPECT_FALSE(URLDecode("+/8="));
  EXPECT_FALSE(URLDecode("abc"));
  EXPECT_FALSE(StdDecode("a=bc"));
}

}  // namespace
}  // namespace vantle::base64
