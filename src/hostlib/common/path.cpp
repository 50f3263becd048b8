/*
 * Cleans paths by their text alone and decides whether one lies below another, without asking the
 * file system. Both jobs are written once, over a Style that supplies the separator and volume
 * rules; the public functions pass either the system's style or the '/' one. The containment test
 * cleans both paths first and then compares text, so it relies on the single form that cleaning
 * gives. Symbolic links are not followed.
 */
#include "hostlib/common/path.hpp"

#include <vector>

#include "hostlib/platform/path_rules.hpp"

namespace vantle::path {
namespace {

// How a kind of path is written: the system's file paths, or the paths of
// URLs, which have '/' alone and no volume on every system.
struct Style {
  // Function pointers, so that one body of code serves both styles.
  char (*separator)();
  bool (*isSeparator)(char);
  std::size_t (*volumeLength)(std::string_view);
};

constexpr Style kSystem{platform::PathSeparator, platform::IsPathSeparator, platform::VolumeNameLength};
constexpr Style kSlashed{[] { return '/'; }, [](char c) { return c == '/'; },
                         [](std::string_view) -> std::size_t { return 0; }};

bool IsRooted(const Style& style, std::string_view path) { return !path.empty() && style.isSeparator(path.front()); }

std::string CleanAs(const Style& style, std::string_view path) {
  // "" and "." name the same place, so both come out as ".".
  if (path.empty()) return ".";
  const std::string_view volume = path.substr(0, style.volumeLength(path));
  path.remove_prefix(volume.size());
  const bool rooted = IsRooted(style, path);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // With "a/", the last round starts at the path's end and finds an empty element, which is
  // dropped.
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !style.isSeparator(path[end])) ++end;
    std::string_view element = path.substr(start, end - start);
    if (element.empty() || element == ".") {
      // dropped
    } else if (element == "..") {
      // "a/../../b" drops "a" for the first "..", keeps the second, and gives "../b". A kept ".."
      // is never removed by the next one. In a rooted path the surplus ".." vanishes: "/../a"
      // gives "/a".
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
  const char separator = style.separator();
  std::string out(volume);
  if (rooted) out += separator;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  // Nothing left of a relative path, as with "a/..", becomes "." after the volume.
  return out.size() == volume.size() && !rooted ? out + "." : out;
}

bool IsStrictlyInsideAs(const Style& style, std::string_view parent, std::string_view child) {
  const std::string p = CleanAs(style, parent);
  const std::string c = CleanAs(style, child);
  if (c == p) return false;
  const std::size_t volume = style.volumeLength(c);
  // The test for exactly ".." comes before rest[2] is read, so that index exists. A name such as
  // "..a" counts as inside.
  const std::string_view rest = std::string_view(c).substr(volume);
  if (p == ".") {
    // Relative to the working directory: anything relative that does not climb out.
    return volume == 0 && !IsRooted(style, rest) && rest != ".." &&
           !(rest.starts_with("..") && style.isSeparator(rest[2]));
  }
  const std::size_t parentVolume = style.volumeLength(p);
  // A cleaned root already ends in a separator, so the check below would look one character too
  // far: for "/" and "/a" it would test 'a'.
  if (IsRooted(style, std::string_view(p).substr(parentVolume)) && p.size() == parentVolume + 1) {
    return c.starts_with(p) && c.size() > p.size();  // the root of a volume
  }
  // The separator keeps "/a/bc" from passing as a child of "/a/b".
  return c.size() > p.size() && c.starts_with(p) && style.isSeparator(c[p.size()]);
}

}  // namespace

std::string Clean(std::string_view path) { return CleanAs(kSystem, path); }

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string joined;
  bool any = false;
  for (std::string_view part : parts) {
    // An empty first part would otherwise leave a leading separator and turn a relative path into
    // a rooted one.
    if (part.empty()) continue;
    if (any) joined += platform::PathSeparator();
    joined += part;
    any = true;
  }
  return any ? Clean(joined) : std::string();
}

bool IsStrictlyInside(std::string_view parent, std::string_view child) {
  return IsStrictlyInsideAs(kSystem, parent, child);
}

std::string CleanSlashed(std::string_view path) { return CleanAs(kSlashed, path); }

bool IsStrictlyInsideSlashed(std::string_view parent, std::string_view child) {
  return IsStrictlyInsideAs(kSlashed, parent, child);
}

}  // namespace vantle::path
