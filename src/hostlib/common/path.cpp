#include "hostlib/common/path.hpp"

#include <vector>

#include "hostlib/platform/path_rules.hpp"

namespace vantle::path {
namespace {

bool IsRooted(std::string_view path) { return !path.empty() && platform::IsPathSeparator(path.front()); }

}  // namespace

std::string Clean(std::string_view path) {
  if (path.empty()) return ".";
  const std::string_view volume = path.substr(0, platform::VolumeNameLength(path));
  path.remove_prefix(volume.size());
  const bool rooted = IsRooted(path);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !platform::IsPathSeparator(path[end])) ++end;
    std::string_view element = path.substr(start, end - start);
    if (element.empty() || element == ".") {
      // dropped
    } else if (element == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(element);  // a relative path may climb above its start
      }
    } else {
      parts.push_back(element);
    }
    start = end + 1;
  }
  const char separator = platform::PathSeparator();
  std::string out(volume);
  if (rooted) out += separator;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out.size() == volume.size() && !rooted ? out + "." : out;
}

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string joined;
  bool any = false;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    if (any) joined += platform::PathSeparator();
    joined += part;
    any = true;
  }
  return any ? Clean(joined) : std::string();
}

bool IsStrictlyInside(std::string_view parent, std::string_view child) {
  const std::string p = Clean(parent);
  const std::string c = Clean(child);
  if (c == p) return false;
  const std::size_t volume = platform::VolumeNameLength(c);
  const std::string_view rest = std::string_view(c).substr(volume);
  if (p == ".") {
    // Relative to the working directory: anything relative that does not climb out.
    return volume == 0 && !IsRooted(rest) && rest != ".." &&
           !(rest.starts_with("..") && platform::IsPathSeparator(rest[2]));
  }
  if (IsRooted(p.substr(platform::VolumeNameLength(p))) && p.size() == platform::VolumeNameLength(p) + 1) {
    return c.starts_with(p) && c.size() > p.size();  // the root of a volume
  }
  return c.size() > p.size() && c.starts_with(p) && platform::IsPathSeparator(c[p.size()]);
}

}  // namespace vantle::path
