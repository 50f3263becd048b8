#include "hostlib/cli/column_aligner.hpp"

#include <algorithm>
#include <vector>

namespace vantle::cli {
namespace {

struct Line {
  std::vector<std::string_view> cells;  // the last one is the text after the last tab
  bool hasLineFeed = false;
  std::size_t ColumnCount() const { return cells.size() - 1; }
};

std::size_t CharacterCount(std::string_view text) {
  return static_cast<std::size_t>(
      std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view content = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    Line line;
    line.hasLineFeed = end != std::string_view::npos;
    std::size_t cellStart = 0;
    for (;;) {
      const std::size_t tab = content.find('\t', cellStart);
      if (tab == std::string_view::npos) {
        line.cells.push_back(content.substr(cellStart));
        break;
      }
      line.cells.push_back(content.substr(cellStart, tab - cellStart));
      cellStart = tab + 1;
    }
    if (!line.hasLineFeed && content.empty() && !lines.empty()) break;  // nothing after the final line feed
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string AlignColumns(std::string_view text, const AlignOptions& options) {
  std::vector<Line> lines = SplitLines(text);

  // padded[i][j]: the width that cell j of line i is padded to.
  std::vector<std::vector<std::size_t>> padded(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) padded[i].resize(lines[i].ColumnCount());

  std::size_t maxColumns = 0;
  for (const Line& line : lines) maxColumns = std::max(maxColumns, line.ColumnCount());

  // A run of lines holding column j lies inside a run holding column j-1, so
  // each column's runs can be measured on their own.
  for (std::size_t column = 0; column < maxColumns; ++column) {
    std::size_t i = 0;
    while (i < lines.size()) {
      if (lines[i].ColumnCount() <= column) {
        ++i;
        continue;
      }
      std::size_t runEnd = i;
      std::size_t width = options.minWidth;
      while (runEnd < lines.size() && lines[runEnd].ColumnCount() > column) {
        width = std::max(width, CharacterCount(lines[runEnd].cells[column]) + options.padding);
        ++runEnd;
      }
      for (; i < runEnd; ++i) padded[i][column] = width;
    }
  }

  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    for (std::size_t j = 0; j < line.ColumnCount(); ++j) {
      out += line.cells[j];
      const std::size_t used = CharacterCount(line.cells[j]);
      if (padded[i][j] > used) out.append(padded[i][j] - used, ' ');
    }
    out += line.cells.back();
    if (line.hasLineFeed) out += '\n';
  }
  return out;
}

}  // namespace vantle::cli
