#include "hostlib/terminal/table.hpp"

#include <utility>

#include "hostlib/terminal/color.hpp"

namespace vantle::terminal {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence starting at `i`, or 0 when the bytes
// there do not form one.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = at(i);
  const std::size_t left = s.size() - i;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && IsContinuation(at(i + 1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3) return 0;
    const unsigned char second = at(i + 1);
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    return second >= low && second <= high && IsContinuation(at(i + 2)) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4) return 0;
    const unsigned char second = at(i + 1);
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    return second >= low && second <= high && IsContinuation(at(i + 2)) && IsContinuation(at(i + 3)) ? 4 : 0;
  }
  return 0;
}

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
    const std::size_t length = SequenceLength(plain, i);
    width += length == 3 ? 2 : 1;
    i += length == 0 ? 1 : length;
  }
  return width;
}

PrintableTable::PrintableTable(std::ostream& out, std::vector<std::string> headerTexts)
    : writer(out), headers(std::move(headerTexts)), maxSizes(headers.size(), 0) {}

void PrintableTable::Add(std::vector<std::string> row) {
  std::vector<std::vector<std::string>> cells;
  std::size_t height = 0;
  for (const std::string& cell : row) {
    cells.push_back(SplitLines(cell));
    if (cells.back().size() > height) height = cells.back().size();
  }
  for (std::size_t line = 0; line < height; ++line) {
    std::vector<std::string> tableRow;
    tableRow.reserve(cells.size());
    for (const auto& lines : cells) tableRow.push_back(line < lines.size() ? lines[line] : std::string());
    rows.push_back(std::move(tableRow));
  }
}

void PrintableTable::Print() {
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
