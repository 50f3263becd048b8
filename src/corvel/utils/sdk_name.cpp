#include "corvel/utils/sdk_name.hpp"

#include <array>
#include <optional>

#include "corvel/i18n/translate.hpp"
#include "corvel/utils/local_fetch.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::utils {

namespace {

// Where the last path segment starts. A "/" decides over a backslash even when
// the backslash comes later, so C:/dir\spec.yaml keeps "dir\spec".
std::size_t SegmentStart(std::string_view location) {
  std::size_t start = 0;
  if (const std::size_t slash = location.rfind('\\'); slash != std::string_view::npos) start = slash + 1;
  if (const std::size_t slash = location.rfind('/'); slash != std::string_view::npos) start = slash + 1;
  return start;
}

// The position of the last occurrence of the first extension the location holds.
std::optional<std::size_t> MatchedExtension(std::string_view location) {
  static constexpr std::array<std::string_view, 3> extensions{".yaml", ".json", ".yml"};
  for (std::string_view extension : extensions) {
    if (const std::size_t at = location.rfind(extension); at != std::string_view::npos) return at;
  }
  return std::nullopt;
}

std::string WithoutSeparators(std::string_view text) {
  std::string name;
  name.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '/': case '\\': case '.': case '?': case '&': case ':':
        break;
      default:
        name += c;
    }
  }
  return name;
}

}  // namespace

std::string convertLocationToName(std::string_view location) {
  const std::size_t start = SegmentStart(location);
  if (const std::optional<std::size_t> extension = MatchedExtension(location)) {
    if (*extension < start) return "";
    return std::string(location.substr(start, *extension - start));
  }
  if (IsLocalHost(location)) return "localOpenAPISpec";
  return WithoutSeparators(location);
}

std::string SDKNameForLocation(std::string_view location) {
  const std::size_t start = SegmentStart(location);
  if (const std::optional<std::size_t> extension = MatchedExtension(location); extension && *extension < start) {
    return WithoutSeparators(location.substr(start));
  }
  return convertLocationToName(location);
}

vantle::Status ValidateSDKName(std::string_view name) {
  const bool usable = !name.empty() && name != "." && name != ".." &&
                      name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
  if (usable) return {};
  // A NUL byte would cut the message short on a terminal; show it escaped.
  std::string shown;
  for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return vantle::Fail(
      corvel::i18n::T("InvalidSDKName_NAME", {{"NAME", vantle::terminal::BoldBlue(shown)}}));
}

}  // namespace corvel::utils
