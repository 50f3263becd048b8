#include "hostlib/platform/symbol_table.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace vantle {
namespace {

// libzip: on every machine the tests run on (the program's own dependency) and
// loaded by nothing else in this test program.
constexpr const char* kLibrary = "libzip.so.4";

bool StillLoaded(const char* soname) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// A table of one function the library has, then one it lacks.
struct PartlyThereTable {
  const char* (*version)() = nullptr;
  void (*absent)() = nullptr;
  template <class Visit>
  void ForEachFunction(Visit&& visit) {
    visit(version, "zip_libzip_version");
    visit(absent, "corvel_no_such_function");
  }
};

struct CompleteTable {
  const char* (*version)() = nullptr;
  template <class Visit>
  void ForEachFunction(Visit&& visit) {
    visit(version, "zip_libzip_version");
  }
};

TEST(SymbolTable, AFunctionMissingPartWayClosesTheLibraryAgain) {
  ASSERT_FALSE(StillLoaded(kLibrary));
  const Result<PartlyThereTable> partly = LoadSymbolTable<PartlyThereTable>(kLibrary, "libzip4");
  ASSERT_FALSE(partly);
  EXPECT_NE(partly.error().message.find("corvel_no_such_function"), std::string::npos) << partly.error().message;
  EXPECT_NE(partly.error().message.find("Install the Debian package libzip4,"), std::string::npos);
  EXPECT_FALSE(StillLoaded(kLibrary));

  const Result<CompleteTable> complete = LoadSymbolTable<CompleteTable>(kLibrary, "libzip4");
  ASSERT_TRUE(complete) << complete.error().message;
  EXPECT_NE(std::string(complete->version()), "");
  EXPECT_TRUE(StillLoaded(kLibrary));
}

}  // namespace
}  // namespace vantle
