/*
 * Judges a path by its text alone: which format its document has and whether an element of it is
 * hidden, without touching a file or URL. The extension tests share one suffix match that ignores
 * ASCII case, and FormatOfName turns to HasDocumentExtension once JSON is ruled out.
 */
#include "corvel/bundle/document_source.hpp"

namespace corvel::bundle {
namespace {

// Whether `name` ends in `extension` (lower case), in any case: "pet.YAML" is YAML.
bool EndsWithExtension(std::string_view name, std::string_view extension) {
  // A bare ".yaml" has nothing before its extension and does not match.
  if (name.size() <= extension.size()) return false;
  const std::string_view end = name.substr(name.size() - extension.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
    if (c != extension[i]) return false;
  }
  return true;
}

}  // namespace

DocumentFormat FormatOfName(std::string_view name) {
  if (EndsWithExtension(name, ".json")) return DocumentFormat::Json;
  return HasDocumentExtension(name) ? DocumentFormat::Yaml : DocumentFormat::Text;
}

bool HasDocumentExtension(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const std::string_view extension : {".yaml", ".yml", ".json"}) {
    if (EndsWithExtension(name, extension)) return true;
  }
  return false;
}

bool HasHiddenElement(std::string_view path) {
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // Only the first character counts, so "." and ".." are hidden elements too.
    if (end > start && path[start] == '.') return true;
    start = end + 1;
  }
  return false;
}

}  // namespace corvel::bundle
