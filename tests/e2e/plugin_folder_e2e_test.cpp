// corvel-local as the host installs a plugin: the executable alone, copied into
// <VANTLE_HOME>/.vantle/plugins/corvel/, runs from there with nothing beside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/example_world.hpp"
#include "support/test_paths.hpp"

namespace corvel::e2e {
namespace {

using corvel::testing::ReadFile;
namespace fs = std::filesystem;

class PluginFolderE2ETest : public E2ETest {
 protected:
  void SetUp() override {
    E2ETest::SetUp();
    // The base SetUp has to run first, since the paths below are built from Home().
    CopyExampleDocuments();
    const fs::path folder = Home() / ".vantle" / "plugins" / "corvel";
    // copy_file does not create missing parents, so the whole chain is made first; a failed copy
    // throws and stops the test here.
    fs::create_directories(folder);
    fs::copy_file(corvel::testing::PathFromEnvironment("CORVEL_LOCAL_BINARY"), folder / "corvel-local");
    // From here on program_ names the copy, and the test's last check takes the folder to list
    // from it.
    program_ = (folder / "corvel-local").string();
  }
};

TEST_F(PluginFolderE2ETest, TheLoneExecutableGeneratesUnzipsAndLists) {
  fs::create_directory(Work() / "sdk");
  const ProcessOutcome generated = Corvel({"generate", "petstore.yaml", "PetStore", "-f", "--go", "--unzip", "--output", "sdk"});
  EXPECT_EQ(generated.status, 0) << generated.out << generated.err;
  // Compared whole, so one extra or missing progress line fails the test.
  EXPECT_EQ(generated.out,
            "Generating the 'PetStore' SDK for the Go platform...\n"
            "Unzipping the SDK into sdk...\n"
            "The 'PetStore' SDK has been successfully generated into `sdk`\n"
            "OK\n");
  // The unpacked document must equal the input byte for byte.
  EXPECT_EQ(ReadFile(Work() / "sdk" / "PetStore" / "openapi.yaml"), ReadFile(Work() / "petstore.yaml"));
  // With --unzip the archive must not remain beside the unpacked tree.
  EXPECT_FALSE(fs::exists(Work() / "sdk" / "PetStore.zip"));

  const ProcessOutcome listed = Corvel({"list"});
  EXPECT_EQ(listed.status, 0) << listed.out << listed.err;
  EXPECT_NE(listed.out.find("Here are the apps in dev:\n"), std::string::npos) << listed.out;
  // The padding is part of the match, so a changed column width fails it.
  EXPECT_NE(listed.out.find("petstore-java    STARTED   Java           ✓   \n"), std::string::npos) << listed.out;
  // Nothing was put beside the executable.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(program_).parent_path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace corvel::e2e
