/*
 * Checks what the UI writes for plain lines, warnings, success and failure markers and tables, and
 * that a failure also reaches the program-wide trace logger. The fixture gives each test a UI over
 * string streams and puts the shared colour and logger settings back afterwards. RecordingLogger
 * notes each entry together with the method that was called. The last test works on the real
 * standard output instead, by lending std::cout another buffer.
 */
#include "hostlib/terminal/ui.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "hostlib/i18n/host_catalogue.hpp"
#include "hostlib/i18n/translate.hpp"
#include "hostlib/terminal/color.hpp"
#include "hostlib/trace/program_logger.hpp"

namespace vantle::terminal {
namespace {

// Keeps what the UI hands to the program-wide trace logger.
class RecordingLogger final : public trace::Printer {
 public:
  explicit RecordingLogger(std::vector<std::string>& entries) : entries_(entries) {}
  using Printer::Print;
  using Printer::Printf;
  using Printer::Println;
  // The method's name goes in front so that a test can tell which one was called, not only what
  // text came out.
  void Print(std::span<const fmt::Arg> values) override { entries_.push_back("Print:" + fmt::Sprint(values)); }
  void Printf(std::string_view format, std::span<const fmt::Arg> values) override {
    entries_.push_back("Printf:" + fmt::Sprintf(format, values));
  }
  void Println(std::span<const fmt::Arg> values) override { entries_.push_back("Println:" + fmt::Sprintln(values)); }

 private:
  // The vector belongs to the test, so it must still exist whenever an entry is written.
  std::vector<std::string>& entries_;
};

class UITest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(i18n::InitHostTranslations());
    SetColorsForTesting(false);
  }
  void TearDown() override {
    SetColorsForTesting(false);
    // A RecordingLogger refers to a vector of the test that has just ended, so it must not stay in
    // place for later tests.
    trace::SetLoggerForTesting(nullptr);
  }

  std::istringstream in;
  std::ostringstream out;
  std::unique_ptr<UI> ui = NewUI(in, out);
};

// The text is read as a format even when no values follow, so "%%" comes out as one percent sign.
// A percent sign inside a value is left alone, and an empty text still ends its line.
TEST_F(UITest, SayReadsItsTextAsAFormat) {
  ui->Say("");
  ui->Say("100%% done");
  ui->Say("%s has %d apps", "space", 3);
  ui->Say("%s", "50% as a value");
  EXPECT_EQ(out.str(), "\n100% done\nspace has 3 apps\n50% as a value\n");
}

// The line break comes after the colour is reset.
TEST_F(UITest, WarnWritesTheFormattedTextUnchangedInTheWarningColour) {
  ui->Warn("%s", "100% sure");
  SetColorsForTesting(true);
  ui->Warn("%s", "100% sure");
  EXPECT_EQ(out.str(), "100% sure\n\x1b[1;35m100% sure\x1b[0m\n");
}

// Only the marker is coloured. The message follows on its own line in plain text, with an empty
// line after it.
TEST_F(UITest, OkAndFailedMarkers) {
  struct Case {
    bool colour;
    std::string ok;
    std::string failed;
  };
  const Case cases[] = {
      {false, "OK\n", "FAILED\nNo space named dev\n\n"},
      {true, "\x1b[1;32mOK\x1b[0m\n", "\x1b[1;31mFAILED\x1b[0m\nNo space named dev\n\n"},
  };
  for (const Case& c : cases) {
    SetColorsForTesting(c.colour);
    out.str("");
    ui->Ok();
    EXPECT_EQ(out.str(), c.ok);
    out.str("");
    ui->Failed("No space named %s", "dev");
    EXPECT_EQ(out.str(), c.failed);
  }
}

// Colours are on here to show that the logger gets the marker without its sequences. It receives
// two entries, and the message ends with one line break, not the two on the screen.
TEST_F(UITest, FailedAlsoWritesToTheTraceLogger) {
  std::vector<std::string> entries;
  trace::SetLoggerForTesting(std::make_unique<RecordingLogger>(entries));
  SetColorsForTesting(true);
  ui->Failed("Could not reach %s", "host");
  const std::vector<std::string> expected = {"Print:FAILED", "Printf:Could not reach host\n"};
  EXPECT_EQ(entries, expected);
}

// Both write to one stream, so text written directly keeps its place between two Say calls.
TEST_F(UITest, WriterIsTheStreamSayWritesTo) {
  ui->Say("one");
  ui->Writer() << "two\n";
  ui->Say("three");
  EXPECT_EQ(&ui->Writer(), &out);
  EXPECT_EQ(out.str(), "one\ntwo\nthree\n");
}

TEST_F(UITest, TableWritesToTheUIStreamOnlyWhenPrinted) {
  auto table = ui->Table({"Name", "State"});
  table->Add("app1", "STARTED");
  EXPECT_EQ(out.str(), "");
  table->Print();
  EXPECT_EQ(out.str(), "Name   State   \napp1   STARTED   \n");
}

TEST_F(UITest, TableWithoutHeadersHasNoColumns) {
  auto table = ui->Table({});
  table->Print();
  EXPECT_EQ(out.str(), "\n");
}

TEST_F(UITest, MarkersComeFromTheHostCatalogue) {
  i18n::SetT(i18n::Tfunc("es_ES"));
  ui->Ok();
  ui->Failed("x");
  // The language is shared by the whole program, so English must be back before another test
  // compares texts.
  i18n::SetT(i18n::Tfunc("en_US"));
  EXPECT_EQ(out.str(), "Correcto\nERROR\nx\n\n");
}

TEST(StdUITest, WritesToStandardOutput) {
  SetColorsForTesting(false);
  std::ostringstream captured;
  std::streambuf* const old = std::cout.rdbuf(captured.rdbuf());
  auto ui = NewStdUI();
  ui->Say("to stdout");
  ui->Ok();
  const bool sameStream = &ui->Writer() == &std::cout;
  // The old buffer returns before the checks: their messages need the real output, and std::cout
  // must not keep a buffer that dies with this test.
  std::cout.rdbuf(old);
  EXPECT_TRUE(sameStream);
  EXPECT_EQ(captured.str(), "to stdout\nOK\n");
}

}  // namespace
}  // namespace vantle::terminal
