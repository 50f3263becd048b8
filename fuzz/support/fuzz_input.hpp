// Turns a fuzzer's input into the pieces a harness hands to the code under test:
// parts separated by NUL bytes, which JSON, YAML and the host's texts never hold,
// so that hand-written seeds stay readable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace corvel::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// At most `maxParts` parts; the last one keeps the rest of the input, NULs
// included. An empty input is one empty part.
std::vector<std::string_view> SplitParts(std::string_view input, std::size_t maxParts);

// The first byte of `input` as a small number below `choices` (0 for an empty
// input), and the rest of the input.
std::size_t TakeChoice(std::string_view& input, std::size_t choices);

}  // namespace corvel::fuzz
