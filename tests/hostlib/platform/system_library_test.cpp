/*
 * Checks opening a shared library by name, looking up functions in it, and the messages when
 * either fails. Those must name the library or function and the Debian package to install.
 */
#include "hostlib/platform/system_library.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace vantle {
namespace {

// A C library every system we build for has: glibc, or Windows' own C runtime.
const char* const kCLibrary = std::filesystem::path::preferred_separator == '\\' ? "msvcrt.dll" : "libc.so.6";

TEST(SystemLibrary, OpensBySonameAndResolvesFunctions) {
  auto libc = SystemLibrary::Open(kCLibrary, "libc6");
  ASSERT_TRUE(libc) << libc.error().message;
  // Resolve fills in the pointer, whose declared type must match the real function, as a symbol
  // lookup cannot check it.
  std::size_t (*length)(const char*) = nullptr;
  ASSERT_TRUE(libc->Resolve(length, "strlen"));
  EXPECT_EQ(length("four"), 4u);
}

TEST(SystemLibrary, AMissingLibraryOrFunctionNamesTheLibraryAndItsPackage) {
  // The loader's own reason stands between the parentheses and differs between systems, so only
  // the message's fixed start and end are compared.
  const std::string install =
      ").\nInstall the Debian package libcorvel-absent9, for example with: sudo apt-get install libcorvel-absent9";
  auto absent = SystemLibrary::Open("libcorvel-absent.so.9", "libcorvel-absent9");
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().message.rfind("Unable to load the system library libcorvel-absent.so.9 (", 0), 0u)
      << absent.error().message;
  EXPECT_TRUE(absent.error().message.ends_with(install.substr(1))) << absent.error().message;

  auto libc = SystemLibrary::Open(kCLibrary, "libc6");
  ASSERT_TRUE(libc);
  void (*nothing)() = nullptr;
  const Status resolved = libc->Resolve(nothing, "corvel_no_such_function");
  ASSERT_FALSE(resolved);
  EXPECT_NE(resolved.error().message.find("corvel_no_such_function"), std::string::npos) << resolved.error().message;
  EXPECT_NE(resolved.error().message.find("the Debian package libc6"), std::string::npos);
  // A failed lookup leaves the pointer null.
  EXPECT_EQ(nothing, nullptr);
}

}  // namespace
}  // namespace vantle
