// generate on bad days, run as a user runs it: a download that is no archive,
// an unpacking that fails at its last entry, two runs for the same SDK at once,
// Ctrl-C and SIGTERM half-way, a process killed outright. The SDK that was
// there before either stays as it was or is replaced whole, and the run's own
// temporary files never outlive it (those of a killed run go with the next run).
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvel/utils/archive_fixtures.hpp"
#include "e2e/background_process.hpp"
#include "e2e/directory_watch.hpp"
#include "e2e/example_world.hpp"

namespace corvel::e2e {
namespace {

namespace fs = std::filesystem;
namespace fixtures = corvel::utils::fixtures;
using corvel::devservice::DownloadFault;
using corvel::devservice::DownloadFaults;

const std::string kGenerating = "Generating the 'Pets' SDK for the Go platform...\n";
const std::string kUnzipping = "Unzipping the SDK into ....\n";
const std::string kUnzipped = "The 'Pets' SDK has been successfully generated into the current directory.\nOK\n";

bool IsPartialDownload(const std::string& name) { return name.starts_with(".Pets.zip.") && name.ends_with(".part"); }
bool IsScratchFolder(const std::string& name) { return name.starts_with(".Pets.") && name.ends_with(".unpack"); }

class SdkReplacementE2ETest : public E2ETest {
 protected:
  void SetUp() override {
    E2ETest::SetUp();
    CopyExampleDocuments();
    fs::copy_file(ExampleWorld::Examples() / "petstore.json", Work() / "petstore.json");
    // What an earlier run left: the unpacked SDK and its archive.
    fixtures::PutFile(Work() / "Pets" / "README.md", "earlier readme\n");
    fixtures::PutFile(Work() / "Pets" / "src" / "client.go", "package earlier\n");
    fixtures::PutFile(Work() / "Pets.zip", "earlier archive\n");
  }
  void TearDown() override { Faults().Release(); }

  static DownloadFaults& Faults() { return StandIn().downloadFaults(); }

  static std::vector<std::string> Generate(const std::string& document, bool unzip) {
    std::vector<std::string> args{"generate", document, "Pets", "-f", "--go"};
    if (unzip) args.push_back("--unzip");
    return args;
  }

  std::unique_ptr<BackgroundProcess> Start(const std::vector<std::string>& args) {
    auto process = std::make_unique<BackgroundProcess>(program_, args, Environment(), Work().string());
    EXPECT_EQ(process->failure(), "");
    return process;
  }

  // A run of `args` that gets `signal` as soon as a temporary name that `made`
  // accepts appears: that name (none when none appeared) and how the run ended.
  struct Interrupted {
    std::optional<std::string> made;
    Ending ending;
  };
  Interrupted SignalOnceMade(const std::vector<std::string>& args, bool (*made)(const std::string&), int signal) {
    DirectoryWatch watch(Work());
    const auto run = Start(args);
    Interrupted interrupted;
    interrupted.made = watch.WaitFor(made);
    run->Signal(signal);
    interrupted.ending = run->Wait();
    return interrupted;
  }

  // Everything in the working directory, hidden names included.
  std::map<std::string, std::string> Tree() const { return fixtures::Snapshot(Work()); }

  // The temporary files and folders of the SDK in the working directory.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Work())) {
      const std::string name = entry.path().filename();
      if (IsPartialDownload(name) || IsScratchFolder(name)) names.push_back(name);
    }
    return names;
  }

  // An archive of the SDK with enough entries that unpacking it takes a while.
  static std::string ManyEntries() {
    corvel::testing::TempDir scratch;
    std::vector<fixtures::Entry> entries{fixtures::Directory("Pets/")};
    for (int i = 0; i < 20000; ++i) entries.push_back(fixtures::Stored(fixtures::File("Pets/f" + std::to_string(i), "x")));
    EXPECT_TRUE(fixtures::WriteZip(scratch / "many.zip", entries));
    return fixtures::ReadBytes(scratch / "many.zip");
  }
};

TEST_F(SdkReplacementE2ETest, ADownloadThatIsNoCompleteArchiveLeavesEverythingAsItWas) {
  const std::string page = "<html><body>Sign in to the hotel network</body></html>\n";
  const std::string start = "FAILED\nThe download of 'Pets.zip' is not a complete zip archive (";
  struct Case {
    std::string title;
    DownloadFault fault;
    std::string failure;  // the whole text after the progress lines, or its start
  };
  const Case cases[] = {
      {"a page", DownloadFault::Body(page, "text/html"),
       start + std::to_string(page.size()) + " bytes, Content-Type text/html): not a zip archive\n\n"},
      {"an empty body", DownloadFault::Body(""), start + "0 bytes, Content-Type application/zip): it is empty\n\n"},
      {"an archive cut short", DownloadFault::CutAfter(100), start + "100 of "},
  };
  for (const Case& c : cases) {
    for (const bool unzip : {false, true}) {
      SCOPED_TRACE(c.title + (unzip ? " with --unzip" : ""));
      const auto before = Tree();
      Faults().Add(c.fault);

      const ProcessOutcome outcome = Corvel(Generate("petstore.yaml", unzip));

      EXPECT_EQ(outcome.status, 1) << outcome.err;
      // With --unzip the download's check comes first: no unpacking starts.
      if (c.fault.cutAfter) {
        EXPECT_TRUE(outcome.out.starts_with(kGenerating + c.failure)) << outcome.out;
        EXPECT_NE(outcome.out.find(" bytes, Content-Type application/zip): the transfer broke off: Get \""),
                  std::string::npos)
            << outcome.out;
        EXPECT_TRUE(outcome.out.ends_with(" remaining to read\n\n")) << outcome.out;
      } else {
        EXPECT_EQ(outcome.out, kGenerating + c.failure);
      }
      EXPECT_EQ(Tree(), before);
    }
  }
}

TEST_F(SdkReplacementE2ETest, AnUnpackingThatFailsAtItsLastEntryLeavesTheEarlierSDK) {
  corvel::testing::TempDir scratch;
  const fs::path damaged = scratch / "damaged.zip";
  ASSERT_TRUE(fixtures::WriteZip(damaged, {fixtures::Directory("Pets/"), fixtures::File("Pets/README.md", "new"),
                                           fixtures::File("Pets/src/client.go", "package fresh"),
                                           fixtures::Stored(fixtures::File(
                                               "Pets/z.txt", "The quick brown fox jumps over the lazy dog"))}));
  ASSERT_TRUE(fixtures::PatchBytes(damaged, "lazy dog", "lazy cat"));
  Faults().Add(DownloadFault::Body(fixtures::ReadBytes(damaged)));
  const auto earlier = fixtures::Snapshot(Work() / "Pets");

  const ProcessOutcome outcome = Corvel(Generate("petstore.yaml", true));

  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_EQ(outcome.out, kGenerating + kUnzipping +
                             "FAILED\nThe SDK was successfully generated, but there was an error unzipping the "
                             "archived file\nUnable to unpack 'Pets/z.txt': CRC error\n\n");
  EXPECT_EQ(fixtures::Snapshot(Work() / "Pets"), earlier);
  EXPECT_EQ(fixtures::ReadBytes(Work() / "Pets.zip"), fixtures::ReadBytes(damaged));  // the archive stays
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

TEST_F(SdkReplacementE2ETest, TwoRunsForTheSameSDKAtOnceEachLeaveOneWholeTree) {
  // Both downloads are held until both have begun, so that the two runs
  // unpack and put their trees in place at the same time.
  Faults().Add(DownloadFault::StallAfter(1));
  Faults().Add(DownloadFault::StallAfter(1));
  const auto fromYaml = Start(Generate("petstore.yaml", true));
  const auto fromJson = Start(Generate("petstore.json", true));
  ASSERT_TRUE(Faults().WaitForStalled(2, std::chrono::minutes(2)));
  Faults().Release();

  for (const Ending& ending : {fromYaml->Wait(), fromJson->Wait()}) {
    EXPECT_EQ(ending.status, 0) << ending.err;
    EXPECT_EQ(ending.out, kGenerating + kUnzipping + kUnzipped);
  }
  // One run's tree: its document, and the README that names that document.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Work() / "Pets")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
  const std::string document = names[2];
  EXPECT_TRUE(document == "openapi.json" || document == "openapi.yaml") << document;
  EXPECT_EQ(names, (std::vector<std::string>{"README.md", "client.go", document}));
  EXPECT_NE(fixtures::ReadBytes(Work() / "Pets" / "README.md").find("`" + document + "`"), std::string::npos);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  // Each run unpacked the archive it downloaded under a name of its own: the
  // shared name, where the other run could have replaced or deleted it, was
  // never written.
  EXPECT_EQ(fixtures::ReadBytes(Work() / "Pets.zip"), "earlier archive\n");
}

TEST_F(SdkReplacementE2ETest, AnInterruptDuringTheDownloadEndsTheRunWithoutItsPartialFile) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const auto before = Tree();
    Faults().Add(DownloadFault::StallAfter(100));

    const Interrupted run = SignalOnceMade(Generate("petstore.yaml", false), IsPartialDownload, signal);
    Faults().Release();

    ASSERT_TRUE(run.made) << "no partial download appeared";
    EXPECT_EQ(run.ending.signal, signal) << run.ending.status << run.ending.err;
    EXPECT_EQ(run.ending.out, kGenerating);
    EXPECT_EQ(Tree(), before);
  }
}

TEST_F(SdkReplacementE2ETest, AnInterruptDuringTheUnpackingEndsTheRunWithoutItsScratchFolder) {
  const std::string many = ManyEntries();
  const auto earlier = fixtures::Snapshot(Work() / "Pets");
  Faults().Add(DownloadFault::Body(many));

  const Interrupted run = SignalOnceMade(Generate("petstore.yaml", true), IsScratchFolder, SIGINT);

  ASSERT_TRUE(run.made) << "the unpacking did not start";
  EXPECT_EQ(run.ending.signal, SIGINT) << run.ending.status << run.ending.err;
  EXPECT_EQ(run.ending.out, kGenerating + kUnzipping);
  EXPECT_EQ(fixtures::Snapshot(Work() / "Pets"), earlier);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  EXPECT_TRUE(fixtures::ReadBytes(Work() / "Pets.zip") == many);  // the download had ended: it stays
}

// SIGKILL cannot be held: a run killed while downloading leaves its partial
// file, one killed while unpacking its scratch folder. The next run for the
// same SDK removes them, since their process is gone.
TEST_F(SdkReplacementE2ETest, WhatAKilledRunLeavesTheNextRunRemoves) {
  Faults().Add(DownloadFault::StallAfter(100));
  const Interrupted downloading = SignalOnceMade(Generate("petstore.yaml", false), IsPartialDownload, SIGKILL);
  Faults().Release();
  ASSERT_TRUE(downloading.made) << "no partial download appeared";
  EXPECT_EQ(downloading.ending.signal, SIGKILL);
  const std::string partial = *downloading.made;
  EXPECT_TRUE(fs::is_regular_file(Work() / partial));
  EXPECT_EQ(fixtures::ReadBytes(Work() / "Pets.zip"), "earlier archive\n");

  Faults().Add(DownloadFault::Body(ManyEntries()));
  const Interrupted unpacking = SignalOnceMade(Generate("petstore.yaml", true), IsScratchFolder, SIGKILL);
  ASSERT_TRUE(unpacking.made) << "the unpacking did not start";
  EXPECT_EQ(unpacking.ending.signal, SIGKILL);
  const std::string scratch = *unpacking.made;
  EXPECT_TRUE(fs::is_directory(Work() / scratch));
  EXPECT_FALSE(fs::exists(Work() / partial));  // that run's download cleared it
  EXPECT_EQ(fixtures::ReadBytes(Work() / "Pets" / "README.md"), "earlier readme\n");

  const ProcessOutcome next = Corvel(Generate("petstore.yaml", true));

  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(next.out, kGenerating + kUnzipping + kUnzipped);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_regular_file(Work() / "Pets" / "openapi.yaml"));
}

}  // namespace
}  // namespace corvel::e2e
