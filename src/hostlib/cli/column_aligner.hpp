// Lines up tab-separated help text in columns: within each run of consecutive
// lines that have a cell in the same column, that column is padded with spaces
// to its widest cell plus the padding; the text after a line's last tab is left
// as it is.
#pragma once

#include <string>
#include <string_view>

namespace vantle::cli {

struct AlignOptions {
  std::size_t minWidth = 1;  // a padded cell is never narrower than this
  std::size_t padding = 2;   // spaces added to the widest cell of a column run
};

// Widths count characters (UTF-8 code points), not bytes.
std::string AlignColumns(std::string_view text, const AlignOptions& options = {});

}  // namespace vantle::cli
