#include "corvel/bundle/document_source.hpp"

namespace corvel::bundle {

DocumentFormat FormatOfName(std::string_view name) {
  return name.ends_with(".json") ? DocumentFormat::Json : DocumentFormat::Yaml;
}

bool HasDocumentExtension(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const std::string_view extension : {".yaml", ".yml", ".json"}) {
    if (name.size() > extension.size() && name.ends_with(extension)) return true;
  }
  return false;
}

bool HasHiddenElement(std::string_view path) {
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start && path[start] == '.') return true;
    start = end + 1;
  }
  return false;
}

}  // namespace corvel::bundle
