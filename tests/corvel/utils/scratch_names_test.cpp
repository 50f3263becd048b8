/*
 * Checks the names of temporary downloads and unpacking directories, and the clean-up that relies
 * on them. A name holds the process id of its writer, so a later run can read the id back and
 * remove what a dead process left behind. The tests go from building and reading names to a real
 * directory with leftovers of dead and running processes.
 */
#include "corvel/utils/scratch_names.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "robustness/child_process.hpp"
#include "support/temp_dir.hpp"

namespace corvel::utils {
namespace {

namespace fs = std::filesystem;
using corvel::testing::DeadProcess;
using corvel::testing::ReadFile;
using corvel::testing::WriteFile;

TEST(ScratchNames, CarryTheBaseTheProcessAndTheKind) {
  const std::string pid = std::to_string(::getpid());
  EXPECT_EQ(ScratchName("MyApi.zip", kDownloadScratch), ".MyApi.zip." + pid + ".part");
  // The optional number follows the process id after a hyphen, so one process can have several
  // scratch names for the same base.
  EXPECT_EQ(ScratchName("MyApi", kUnpackScratch, 2), ".MyApi." + pid + "-2.unpack");
  EXPECT_EQ(ScratchWriter(ScratchName("MyApi", kUnpackScratch, 2), "MyApi", kUnpackScratch), ::getpid());
}

// A match needs the dot, the exact base, a positive process id that fits pid_t, optionally a
// hyphen with digits, and the kind. Looser matching would let the clean-up delete the scratch of
// another SDK.
TEST(ScratchNames, OnlyTheNamesOfTheSameBaseAndKindAreRecognised) {
  const struct {
    const char* name;
    std::optional<pid_t> writer;
  } cases[] = {
      {".MyApi.123.unpack", 123},
      {".MyApi.123-4.unpack", 123},
      {".MyApi.123.part", std::nullopt},         // another kind
      {".MyApi.5.123.unpack", std::nullopt},     // the SDK "MyApi.5"
      {".MyApi.zip.123.unpack", std::nullopt},
      {".MyApiX.123.unpack", std::nullopt},
      {"MyApi.123.unpack", std::nullopt},        // not hidden
      {".MyApi..unpack", std::nullopt},
      {".MyApi.12a.unpack", std::nullopt},
      {".MyApi.123-.unpack", std::nullopt},
      {".MyApi.-4.unpack", std::nullopt},
      {".MyApi.0.unpack", std::nullopt},
      {".MyApi.99999999999999999999.unpack", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ScratchWriter(c.name, "MyApi", kUnpackScratch), c.writer) << c.name;
}

TEST(ScratchNames, LeftoversOfDeadWritersGoOthersStay) {
  corvel::testing::TempDir dir;
  const std::string dead = std::to_string(DeadProcess());
  const std::string alive = std::to_string(::getpid());
  fs::create_directories(dir / ("." + std::string("MyApi.") + dead + ".unpack") / "tree" / "MyApi");
  WriteFile(dir / (".MyApi." + dead + ".unpack") / "tree" / "MyApi" / "half.go", "half");
  fs::create_directories(dir / (".MyApi." + dead + "-1.unpack"));
  fs::create_directories(dir / (".MyApi." + alive + ".unpack"));
  // Process 1 usually belongs to root, so this also covers a running writer that the test's user
  // may not signal.
  fs::create_directories(dir / (".MyApi.1.unpack"));  // init runs
  WriteFile(dir / (".MyApi." + dead + ".part"), "another kind");
  WriteFile(dir / (".Other." + dead + ".unpack"), "another SDK");
  // A link with a leftover's name goes, what it points at stays.
  fs::create_directories(dir / "precious");
  WriteFile(dir / "precious" / "keep.txt", "keep");
  // Removal must delete the link itself; following it would empty the directory "precious".
  fs::create_directory_symlink(dir / "precious", dir / (".MyApi." + dead + "-2.unpack"));

  RemoveDeadScratch(dir.str(), "MyApi", kUnpackScratch);

  // A set, because directory iteration has no fixed order.
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{".MyApi." + alive + ".unpack", ".MyApi.1.unpack", ".MyApi." + dead + ".part",
                                         ".Other." + dead + ".unpack", "precious"}));
  EXPECT_EQ(ReadFile(dir / "precious" / "keep.txt"), "keep");
}

TEST(ScratchNames, AMissingDirectoryIsNoError) {
  corvel::testing::TempDir dir;
  // The clean-up must neither throw nor create the directory it was asked to look through.
  RemoveDeadScratch((dir / "absent").string(), "MyApi", kUnpackScratch);
  EXPECT_FALSE(fs::exists(dir / "absent"));
}

}  // namespace
}  // namespace corvel::utils
