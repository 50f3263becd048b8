// Table rendering: headers and rows of cells taken from the input, printed once
// or after every row, with colour on or off.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "hostlib/terminal/color.hpp"
#include "hostlib/terminal/table.hpp"
#include "support/check.hpp"
#include "support/fuzz_input.hpp"

namespace {

std::vector<std::string> Cells(std::string_view part) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (std::size_t tab = part.find('\t'); tab != std::string_view::npos; tab = part.find('\t', start)) {
    cells.emplace_back(part.substr(start, tab - start));
    start = tab + 1;
  }
  cells.emplace_back(part.substr(start));
  return cells;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// One-line cells, colour off, every row as wide as the header, one Print: every
// line is the header line or one row, ends with three spaces, and all columns
// but the last start at the same place on every line.
void CheckAligned(const std::string& printed, const std::vector<std::vector<std::string>>& table) {
  const auto lines = Lines(printed);
  FUZZ_CHECK(lines.size() == table.size(), "one printed line per row, header included");
  FUZZ_CHECK(printed.empty() || printed.back() == '\n', "every line ends with a line break");
  std::size_t lastColumnStart = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    FUZZ_CHECK(line.size() >= 3 && line.ends_with("   "), "every line ends with three spaces");
    const std::size_t start = vantle::terminal::VisibleWidth(line) - vantle::terminal::VisibleWidth(table[i].back()) - 3;
    if (i == 0) lastColumnStart = start;
    FUZZ_CHECK(start == lastColumnStart, "columns line up");
  }
}

}  // namespace

// Input: a choice byte (colour, printing after every row), then NUL-separated:
// the headers, then the rows; cells are separated by tabs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = corvel::fuzz::AsText(data, size);
  const auto choice = corvel::fuzz::TakeChoice(input, 4);
  const bool colour = choice % 2 == 1;
  const bool printEveryRow = choice / 2 == 1;
  vantle::terminal::SetColorsForTesting(colour);

  const auto parts = corvel::fuzz::SplitParts(input, 64);
  const auto headers = Cells(parts.front());
  std::vector<std::vector<std::string>> table{headers};
  bool checkable = !colour && !printEveryRow;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    table.push_back(Cells(parts[i]));
    checkable = checkable && table.back().size() == headers.size();
  }
  for (const auto& row : table) {
    for (const auto& cell : row) checkable = checkable && cell.find('\n') == std::string::npos;
  }

  std::ostringstream out;
  vantle::terminal::PrintableTable printer(out, headers);
  for (std::size_t i = 1; i < table.size(); ++i) {
    printer.Add(table[i]);
    if (printEveryRow) printer.Print();
  }
  printer.Print();
  printer.Print();

  if (checkable) CheckAligned(out.str(), table);
  return 0;
}
