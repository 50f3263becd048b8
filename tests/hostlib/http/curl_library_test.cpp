/*
 * Exercises a run-time table of libcurl functions, once with the system's library and once with a
 * library name that must fail to load. The first test makes a handle, sets options and reads a
 * value without sending a request. The second checks the error text a user would see.
 */
#include "hostlib/http/curl_library.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vantle::http {
namespace {

TEST(CurlLibrary, TheSystemsLibraryTakesOptionsThroughTheTable) {
  const Result<CurlLibrary>& curl = SystemCurl();
  ASSERT_TRUE(curl) << curl.error().message;
  // The variadic functions are called through pointers of their own type.
  CURL* handle = curl->easy_init();
  ASSERT_NE(handle, nullptr);
  // The L matters: a variadic call converts nothing, and libcurl reads this option as a long.
  EXPECT_EQ(curl->easy_setopt(handle, CURLOPT_MAXREDIRS, 3L), CURLE_OK);
  EXPECT_EQ(curl->easy_setopt(handle, CURLOPT_URL, "http://127.0.0.1:1/"), CURLE_OK);
  // Starts at -1 so that the 0 expected below proves the call wrote through the pointer.
  long status = -1;
  EXPECT_EQ(curl->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status), CURLE_OK);
  EXPECT_EQ(status, 0);
  curl->easy_cleanup(handle);
}

TEST(CurlLibrary, AMissingLibraryNamesItsDebianPackage) {
  const Result<CurlLibrary> missing = LoadSymbolTable<CurlLibrary>("libcurl-corvel-absent.so.4", kCurlPackage);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message.rfind("Unable to load the system library libcurl-corvel-absent.so.4 (", 0), 0u)
      << missing.error().message;
  EXPECT_NE(missing.error().message.find("Install the Debian package libcurl4,"), std::string::npos);
}

}  // namespace
}  // namespace vantle::http
