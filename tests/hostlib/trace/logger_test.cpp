/*
 * Checks where trace entries go for each setting: nowhere, to standard error, or to a file that is
 * added to. Tests create a logger, write entries and compare the text that arrived. StderrCapture
 * sends descriptor 2 to a temporary file and must exist before a logger writes there. WriteEntries
 * and kEntries belong together, the second being the exact text of the first. The last test
 * follows the program-wide logger through replacing and closing.
 */
#include "hostlib/trace/logger.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "hostlib/i18n/host_catalogue.hpp"
#include "hostlib/trace/null_logger.hpp"
#include "hostlib/trace/program_logger.hpp"
#include "support/temp_dir.hpp"

namespace vantle::trace {
namespace {

using corvel::testing::ReadFile;
using corvel::testing::TempDir;

// Sends descriptor 2 to a file for the guard's lifetime.
class StderrCapture {
 public:
  StderrCapture() : file_(dir_ / "stderr") {
    // Text still buffered belongs to the old target, so it goes out before the descriptor changes.
    std::fflush(stderr);
    // The copy keeps the original target open, so that the destructor can put it back.
    saved_ = dup(STDERR_FILENO);
    const int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~StderrCapture() {
    // Text buffered during the capture must reach the file before descriptor 2 is restored.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  // A copied guard would restore and close the same saved descriptor twice.
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  std::string Text() const { return ReadFile(file_); }

 private:
  // Declared before the path because the path is built from it.
  TempDir dir_;
  std::filesystem::path file_;
  int saved_ = -1;
};

void WriteEntries(Printer& logger) {
  // Print puts a space only between two values that are both not strings, which gives "a1 2b".
  logger.Print("a", 1, 2, "b");
  logger.Printf("value %d", 7);
  // Printf adds a line break when the text has none, as in the line above, but does not double
  // this one.
  logger.Printf("ends with a line break\n");
  logger.Println("x", 3);
}

constexpr const char* kEntries = "a1 2b\nvalue 7\nends with a line break\nx 3\n";

TEST(NewLoggerTest, SettingWords) {
  struct Case {
    std::string setting;
    bool writesToStderr;
  };
  const Case cases[] = {
      {"", false}, {"false", false}, {"FALSE", false}, {"False", false},
      {"true", true}, {"True", true}, {"TRUE", true},
  };
  for (const Case& c : cases) {
    StderrCapture capture;
    auto logger = NewLogger(c.setting);
    WriteEntries(*logger);
    // The type is checked as well as the text, since a logger that merely wrote nothing would also
    // leave the file empty.
    EXPECT_EQ(dynamic_cast<NullLogger*>(logger.get()) == nullptr, c.writesToStderr) << c.setting;
    EXPECT_EQ(capture.Text(), c.writesToStderr ? kEntries : "") << c.setting;
  }
}

TEST(NewLoggerTest, FileIsAppendedToAcrossRuns) {
  TempDir dir;
  // The path keeps its case although the setting words do not count case.
  const std::string path = (dir / "Trace.LOG").string();
  // Each run opens the same path with a new logger. The second must add to the file, not empty it.
  for (int run = 1; run <= 2; ++run) {
    auto logger = NewLogger(path);
    auto* closer = dynamic_cast<PrinterCloser*>(logger.get());
    ASSERT_NE(closer, nullptr);
    closer->Printf("run %d", run);
    ASSERT_TRUE(closer->Close());
  }
  EXPECT_EQ(ReadFile(path), "run 1\nrun 2\n");

  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  // With a mask of 022, for example, the file's mode is 0644.
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(NewLoggerTest, FileLoggerWritesEntriesWhole) {
  TempDir dir;
  auto logger = NewFileLogger((dir / "t.log").string());
  WriteEntries(*logger);
  ASSERT_TRUE(logger->Close());
  // Closed: later entries go nowhere and a second close says so.
  logger->Print("late");
  EXPECT_FALSE(logger->Close());
  EXPECT_EQ(ReadFile(dir / "t.log"), kEntries);
}

// The parent directory does not exist, so opening fails and the logger writes to standard error
// instead, after reporting the reason. The "%d" in the path shows that a path is not read as a
// format.
TEST(NewLoggerTest, MissingDirectoryFallsBackToStandardError) {
  ASSERT_TRUE(i18n::InitHostTranslations());
  TempDir dir;
  const std::string path = (dir / "missing" / "100%d.log").string();
  StderrCapture capture;
  auto logger = NewLogger(path);
  ASSERT_NE(dynamic_cast<loggerImpl*>(logger.get()), nullptr);
  logger->Print("after");
  EXPECT_EQ(capture.Text(), "An error occurred when creating log file '" + path + "':\nopen " + path +
                                ": no such file or directory\n\nafter\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(ProgramLoggerTest, DiscardsUntilReplacedAndIsClosedAtTheEnd) {
  InitLogger();
  EXPECT_NE(dynamic_cast<NullLogger*>(&Logger()), nullptr);
  CloseLogger();  // nothing to close
  EXPECT_NE(dynamic_cast<NullLogger*>(&Logger()), nullptr);

  TempDir dir;
  const std::string path = (dir / "t.log").string();
  SetLoggerForTesting(NewFileLogger(path));
  Logger().Print("before close");
  // Closing also ends the file's use by later entries, so "after close" must not appear in it.
  CloseLogger();
  Logger().Print("after close");
  EXPECT_EQ(ReadFile(path), "before close\n");
  InitLogger();
}

}  // namespace
}  // namespace vantle::trace
