// Tables: rows of text laid out in left-aligned columns under a header line,
// measured by visible width so that coloured and CJK cells still line up.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::terminal {

class Table {
 public:
  virtual ~Table() = default;

  // Appends a row; a cell holding line feeds makes the row that many lines high.
  virtual void Add(std::vector<std::string> row) = 0;
  // Prints the header line the first time, then the rows added since the last Print.
  virtual void Print() = 0;

  template <class... Cells>
    requires(std::convertible_to<Cells, std::string_view> && ...)
  void Add(Cells&&... cells) {
    Add(std::vector<std::string>{std::string(std::string_view(cells))...});
  }
};

class PrintableTable final : public Table {
 public:
  PrintableTable(std::ostream& writer, std::vector<std::string> headers);

  using Table::Add;
  void Add(std::vector<std::string> row) override;
  void Print() override;

 private:
  void Measure(const std::vector<std::string>& row);
  void PrintLine(const std::vector<std::string>& cells, bool isHeader);

  std::ostream& writer;
  std::vector<std::string> headers;
  bool headerPrinted = false;
  std::vector<std::size_t> maxSizes;
  std::vector<std::vector<std::string>> rows;
};

std::unique_ptr<Table> NewPrintableTable(std::ostream& writer, std::vector<std::string> headers);

// Columns a text takes on screen: colour sequences take none, a character
// encoded in exactly three UTF-8 bytes takes two, anything else one.
std::size_t VisibleWidth(std::string_view text);

}  // namespace vantle::terminal
