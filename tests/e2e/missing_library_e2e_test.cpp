// corvel-local on a system that lacks libcurl or libzip: the commands that need
// the library end with a message naming it and its Debian package, exit status
// 1, and leave every file as it was; the rest of the program works as usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "e2e/example_world.hpp"
#include "support/test_paths.hpp"

namespace corvel::e2e {
namespace {

using corvel::testing::ReadFile;
using corvel::testing::WriteFile;
namespace fs = std::filesystem;

// Every file below `root` with its content.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path());
  }
  return files;
}

class MissingLibraryE2ETest : public E2ETest {
 protected:
  void SetUp() override {
    E2ETest::SetUp();
    CopyExampleDocuments();
  }

  void Hide(const std::string& soname) {
#ifdef CORVEL_SANITIZER_RUNTIME
    // A sanitizer build wants its runtime loaded before any other library.
    extraEnvironment_["LD_PRELOAD"] = std::string(CORVEL_SANITIZER_RUNTIME) + ":" + corvel::testing::PathFromEnvironment("CORVEL_LIBRARY_HIDER").string();
#else
    extraEnvironment_["LD_PRELOAD"] = corvel::testing::PathFromEnvironment("CORVEL_LIBRARY_HIDER").string();
#endif
    extraEnvironment_["CORVEL_HIDDEN_LIBRARIES"] = soname;
  }

  // Runs `args` and checks that it failed on `soname`, after printing `before`,
  // without changing a file.
  void ExpectRefused(const std::vector<std::string>& args, const std::string& soname, const std::string& package,
                     const std::string& before = "") {
    const auto homeBefore = Snapshot(Home());
    const auto workBefore = Snapshot(Work());
    const ProcessOutcome outcome = Corvel(args);
    EXPECT_EQ(outcome.status, 1) << ::testing::PrintToString(args) << outcome.err;
    const std::string start = before + "FAILED\nUnable to load the system library " + soname + " (/";
    const std::string end = ").\nInstall the Debian package " + package + ", for example with: sudo apt-get install " +
                            package + "\n\n";
    EXPECT_TRUE(outcome.out.starts_with(start)) << outcome.out;
    EXPECT_TRUE(outcome.out.ends_with(end)) << outcome.out;
    EXPECT_EQ(outcome.out.find('\n', start.size()), outcome.out.size() - end.size() + 2) << outcome.out;
    EXPECT_EQ(Snapshot(Home()), homeBefore) << ::testing::PrintToString(args);
    EXPECT_EQ(Snapshot(Work()), workBefore) << ::testing::PrintToString(args);
  }
};

TEST_F(MissingLibraryE2ETest, WithoutLibcurlTheRequestsFailAndTheRestWorks) {
  const std::string help = Corvel({"validate", "help"}).out;
  const std::string metadata = Corvel({"SendMetadata"}).out;
  Hide("libcurl.so.4");

  ExpectRefused({"validate", "petstore.yaml", "-f"}, "libcurl.so.4", "libcurl4");
  ExpectRefused({"generate", "petstore.yaml", "-f", "--go"}, "libcurl.so.4", "libcurl4");
  // list names the space first, then reports its failed request as a list of errors.
  const auto homeBefore = Snapshot(Home());
  const ProcessOutcome listed = Corvel({"list"});
  EXPECT_EQ(Snapshot(Home()), homeBefore);
  EXPECT_EQ(listed.status, 1);
  EXPECT_TRUE(listed.out.starts_with("Getting apps from dev...\nFAILED\n[Unable to load the system library "
                                     "libcurl.so.4 (/"))
      << listed.out;
  EXPECT_NE(listed.out.find("Install the Debian package libcurl4,"), std::string::npos) << listed.out;

  const ProcessOutcome handshake = Corvel({"SendMetadata"});
  EXPECT_EQ(handshake.status, 0);
  EXPECT_EQ(handshake.out, metadata);
  const ProcessOutcome helpOutcome = Corvel({"validate", "help"});
  EXPECT_EQ(helpOutcome.status, 0);
  EXPECT_EQ(helpOutcome.out, help);
  LoginState loggedOut = DemoLogin();
  loggedOut.accessToken.clear();
  WriteLoginState(Home(), loggedOut);
  const ProcessOutcome notLoggedIn = Corvel({"list"});
  EXPECT_EQ(notLoggedIn.status, 1);
  EXPECT_EQ(notLoggedIn.out.rfind("FAILED\nNot logged in. Use 'vt login' to log in.\n", 0), 0u) << notLoggedIn.out;
}

TEST_F(MissingLibraryE2ETest, WithoutLibzipUnzipIsRefusedBeforeAnyWork) {
  // What an earlier run left: the unpacked SDK and an archive of the same name.
  WriteFile(Work() / "petstore" / "README.md", "earlier SDK\n");
  WriteFile(Work() / "petstore.zip", "earlier archive\n");
  Hide("libzip.so.4");

  ExpectRefused({"generate", "petstore.yaml", "-f", "--go", "--unzip"}, "libzip.so.4", "libzip4");
  EXPECT_EQ(Corvel({"generate", "petstore.yaml", "-f", "--go", "--unzip"}).out.find("Generating"), std::string::npos);

  // Without --unzip the library is not needed.
  const ProcessOutcome archived = Corvel({"generate", "petstore.yaml", "archived", "-f", "--go"});
  EXPECT_EQ(archived.status, 0) << archived.out << archived.err;
  EXPECT_TRUE(fs::is_regular_file(Work() / "archived.zip"));

  // The download is still checked, by hand: a page never replaces the archive.
  const std::string archive = ReadFile(Work() / "archived.zip");
  StandIn().downloadFaults().Add(corvel::devservice::DownloadFault::Body("<html>Sign in</html>", "text/html"));
  const ProcessOutcome page = Corvel({"generate", "petstore.yaml", "archived", "-f", "--go"});
  EXPECT_EQ(page.status, 1);
  EXPECT_EQ(page.out,
            "Generating the 'archived' SDK for the Go platform...\nFAILED\nThe download of 'archived.zip' is not a "
            "complete zip archive (20 bytes, Content-Type text/html): it holds 20 bytes, too few for a zip "
            "archive\n\n");
  EXPECT_EQ(ReadFile(Work() / "archived.zip"), archive);
}

}  // namespace
}  // namespace corvel::e2e
