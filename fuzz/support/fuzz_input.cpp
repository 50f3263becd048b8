/*
 * Cuts views out of the caller's buffer without copying, so that buffer must outlive them.
 */
#include "fuzz_input.hpp"

namespace corvel::fuzz {

std::vector<std::string_view> SplitParts(std::string_view input, std::size_t maxParts) {
  std::vector<std::string_view> parts;
  // Leaves room for the remainder: a NUL b NUL c with maxParts 2 gives a, then b NUL c.
  while (parts.size() + 1 < maxParts) {
    const auto end = input.find('\0');
    if (end == std::string_view::npos) break;
    parts.push_back(input.substr(0, end));
    input.remove_prefix(end + 1);
  }
  parts.push_back(input);
  return parts;
}

std::size_t TakeChoice(std::string_view& input, std::size_t choices) {
  if (input.empty() || choices == 0) return 0;
  const auto choice = static_cast<unsigned char>(input.front()) % choices;
  input.remove_prefix(1);
  return choice;
}

}  // namespace corvel::fuzz
