/*
 * Checks that libzip works through its table of loaded functions and that a failed load gives a
 * helpful message.
 */
#include "corvel/utils/zip_library.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.hpp"

namespace corvel::utils {
namespace {

TEST(ZipLibrary, TheSystemsLibraryReportsThroughTheTable) {
  const vantle::Result<ZipLibrary>& libzip = SystemZip();
  ASSERT_TRUE(libzip) << libzip.error().message;
  corvel::testing::TempDir dir;
  int error = 0;
  // A failed open returns null and gives its reason through the last argument.
  EXPECT_EQ(libzip->open((dir / "absent.zip").string().c_str(), ZIP_RDONLY, &error), nullptr);
  EXPECT_EQ(error, ZIP_ER_NOENT);
}

TEST(ZipLibrary, AMissingLibraryNamesItsDebianPackage) {
  // The invented library name makes loading fail even where libzip is installed.
  const vantle::Result<ZipLibrary> missing = vantle::LoadSymbolTable<ZipLibrary>("libzip-corvel-absent.so.4", kZipPackage);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message.rfind("Unable to load the system library libzip-corvel-absent.so.4 (", 0), 0u)
      << missing.error().message;
  EXPECT_NE(missing.error().message.find("Install the Debian package libzip4,"), std::string::npos);
}

}  // namespace
}  // namespace corvel::utils
