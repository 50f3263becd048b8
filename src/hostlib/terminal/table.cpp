/*
 * Collects rows and prints them in batches as padded columns. Add splits multi-line cells into
 * screen lines and queues them; Print widens the columns for the whole batch, writes the header
 * once, then writes and drops the queued lines. Column widths persist between batches and only
 * grow, so a later, wider batch does not realign lines already written.
 */
#include "hostlib/terminal/table.hpp"

#include <utility>

#include "hostlib/common/utf8.hpp"
#include "hostlib/terminal/color.hpp"

namespace vantle::terminal {
namespace {

// Yields at least one line: an empty cell gives one empty string, and "a\n" gives "a" and an empty
// string.
std::vector<std::string> SplitLines(const std::string& cell) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl = cell.find('\n'); nl != std::string::npos; nl = cell.find('\n', start)) {
    lines.push_back(cell.substr(start, nl - start));
    start = nl + 1;
  }
  lines.push_back(cell.substr(start));
  return lines;
}

}  // namespace

std::size_t VisibleWidth(std::string_view text) {
  const std::string plain = Decolorize(text);
  std::size_t width = 0;
  for (std::size_t i = 0; i < plain.size();) {
    const std::size_t length = utf8::RuneLength(plain, i);
    width += length == 3 ? 2 : 1;
    // A length of 0 still moves on by one byte, otherwise the loop would never end.
    i += length == 0 ? 1 : length;
  }
  return width;
}

// maxSizes is sized from the member headers, since headerTexts has been moved from by then; this
// relies on headers being declared before maxSizes.
PrintableTable::PrintableTable(std::ostream& out, std::vector<std::string> headerTexts)
    : writer(out), headers(std::move(headerTexts)), maxSizes(headers.size(), 0) {}

void PrintableTable::Add(std::vector<std::string> row) {
  std::vector<std::vector<std::string>> cells;
  std::size_t height = 0;
  for (const std::string& cell : row) {
    cells.push_back(SplitLines(cell));
    if (cells.back().size() > height) height = cells.back().size();
  }
  // Shorter cells are filled up with empty strings: {"a\nb", "c"} becomes the lines {"a", "c"} and
  // {"b", ""}.
  for (std::size_t line = 0; line < height; ++line) {
    std::vector<std::string> tableRow;
    tableRow.reserve(cells.size());
    for (const auto& lines : cells) tableRow.push_back(line < lines.size() ? lines[line] : std::string());
    rows.push_back(std::move(tableRow));
  }
}

void PrintableTable::Print() {
  // All queued rows are measured before anything is written, because the header and the first row
  // already need the final widths.
  for (const auto& row : rows) Measure(row);
  Measure(headers);

  if (!headerPrinted) {
    PrintLine(headers, true);
    headerPrinted = true;
  }
  for (const auto& row : rows) PrintLine(row, false);
  rows.clear();
}

void PrintableTable::Measure(const std::vector<std::string>& row) {
  // Cells beyond the last header have no column to widen.
  for (std::size_t c = 0; c < row.size() && c < maxSizes.size(); ++c) {
    const std::size_t width = VisibleWidth(row[c]);
    if (width > maxSizes[c]) maxSizes[c] = width;
  }
}

void PrintableTable::PrintLine(const std::vector<std::string>& cells, bool isHeader) {
  std::string line;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    std::string text = cells[c];
    if (isHeader) {
      text = HeaderColor(text);
    } else if (c == 0) {
      text = TableContentHeaderColor(text);
    }
    line += text;
    // The last header column, and any cell past it, is not filled.
    if (c + 1 < maxSizes.size()) {
      // Padding follows the coloured text and counts visible columns: "id" in a column of width 6
      // gets 4 spaces, then the fixed gap of three.
      const std::size_t width = VisibleWidth(text);
      if (maxSizes[c] > width) line.append(maxSizes[c] - width, ' ');
    }
    line += "   ";
  }
  line += '\n';
  writer << line;
  writer.flush();
}

std::unique_ptr<Table> NewPrintableTable(std::ostream& writer, std::vector<std::string> headers) {
  return std::make_unique<PrintableTable>(writer, std::move(headers));
}

}  // namespace vantle::terminal
