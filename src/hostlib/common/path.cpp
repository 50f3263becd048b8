#include "hostlib/common/path.hpp"

#include <vector>

namespace vantle::path {

std::string Clean(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path.front() == '/';
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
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
  std::string out = rooted ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  return out.empty() ? "." : out;
}

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string joined;
  bool any = false;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    if (any) joined += '/';
    joined += part;
    any = true;
  }
  return any ? Clean(joined) : std::string();
}

bool IsStrictlyInside(std::string_view parent, std::string_view child) {
  const std::string p = Clean(parent);
  const std::string c = Clean(child);
  if (c == p) return false;
  if (p == ".") {
    // Relative to the working directory: anything relative that does not climb out.
    return c.front() != '/' && c != ".." && !c.starts_with("../");
  }
  if (p == "/") return c.front() == '/' && c.size() > 1;
  return c.size() > p.size() && c.starts_with(p) && c[p.size()] == '/';
}

}  // namespace vantle::path
