#include "corvel/utils/windows_names.hpp"

#include <array>

#include "hostlib/common/ascii_case.hpp"

namespace corvel::utils {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 (also with the superscript digits
// Windows counts among them), in any case, alone or before an extension:
// Windows opens the device, whatever folder the name is in.
bool IsDeviceName(std::string_view element) {
  std::string stem = vantle::ToLowerASCII(element.substr(0, element.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();  // "nul .txt" is NUL too
  for (std::string_view device : {"con", "prn", "aux", "nul"}) {
    if (stem == device) return true;
  }
  if (!stem.starts_with("com") && !stem.starts_with("lpt")) return false;
  const std::string_view number = std::string_view(stem).substr(3);
  if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
  return number == "\xc2\xb9" || number == "\xc2\xb2" || number == "\xc2\xb3";  // ¹ ² ³
}

}  // namespace

std::optional<std::string_view> WindowsNameProblem(std::string_view entry) {
  if (entry.size() >= 2 && IsLetter(entry[0]) && entry[1] == ':') return "a drive letter names another drive";
  if (entry.starts_with("\\\\") || entry.starts_with("//")) return "a UNC name leads to another machine";
  if (entry.starts_with('\\')) return "an absolute name could lead outside the target directory";
  std::size_t start = 0;
  while (start <= entry.size()) {
    std::size_t end = entry.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = entry.size();
    const std::string_view element = entry.substr(start, end - start);
    const bool backslashAfter = end < entry.size() && entry[end] == '\\';
    if (element == ".." && (backslashAfter || (start > 0 && entry[start - 1] == '\\'))) {
      return "a '..' element could lead outside the target directory";
    }
    if (element.find(':') != std::string_view::npos) return "a ':' names a stream of another file on Windows";
    if (element != "." && element != ".." && !element.empty() &&
        (element.back() == '.' || element.back() == ' ')) {
      return "Windows drops a trailing dot or space from a name";
    }
    if (IsDeviceName(element)) return "the name is a device on Windows";
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace corvel::utils
