#include "corvel/bundle/bundle_document.hpp"

#include <filesystem>

#include "corvel/bundle/bundler.hpp"
#include "corvel/bundle/file_source.hpp"
#include "corvel/bundle/json_scan.hpp"
#include "corvel/bundle/reference.hpp"
#include "corvel/bundle/url_source.hpp"
#include "corvel/bundle/yaml_reader.hpp"
#include "corvel/bundle/yaml_writer.hpp"
#include "hostlib/common/json_encoder.hpp"

namespace corvel::bundle {
namespace {

bool NamesOtherDocument(std::string_view key, std::string_view value) {
  return key == "$ref" && ClassifyReference(value) == ReferenceKind::Relative;
}

// Bundles a root document given as text. `emitAs` overrides the format found
// in the text (a served document keeps the Content-Type it was sniffed as).
vantle::Result<std::optional<std::string>> BundleText(std::string_view text, DocumentAddress address,
                                                      std::optional<DocumentFormat> emitAs, DocumentSource& source) {
  // A key "$ref" is written with these four characters, or with escapes,
  // which take a backslash: a text with neither goes out as it is at once.
  if (text.find("$ref") == std::string_view::npos && text.find('\\') == std::string_view::npos) {
    return std::optional<std::string>();
  }
  // Then a walk that builds no tree: a document without such references, or
  // one that does not parse, goes out byte for byte and is never held as a tree.
  DocumentFormat format = DocumentFormat::Json;
  bool names = false;
  if (auto json = AnyJsonStringEntry(text, NamesOtherDocument)) {
    names = *json;
  } else if (auto yaml = AnyYamlScalarEntry(text, NamesOtherDocument)) {
    format = DocumentFormat::Yaml;
    names = *yaml;
  } else {
    return std::optional<std::string>();
  }
  if (!names) return std::optional<std::string>();

  auto tree = format == DocumentFormat::Json ? ReadJson(text) : ReadYaml(text);
  if (!tree || !tree->is_object()) return std::optional<std::string>();
  if (text.size() > kMaxDocumentBytes) {
    return vantle::Fail(address.display + ": the document is larger than " + std::to_string(kMaxDocumentBytes >> 20) +
                        " MiB, too large to bundle with the files it refers to");
  }

  address.format = format;
  auto bundled = BundleTree(*tree, address, text.size(), source);
  if (!bundled) return std::unexpected(bundled.error());
  if (!*bundled) return std::optional<std::string>();

  if (emitAs.value_or(format) == DocumentFormat::Json) {
    vantle::json::EncodeOptions options = vantle::json::EncodeOptions::Indented(2);
    options.escapeHTML = false;
    return std::optional<std::string>(vantle::json::Encode(**bundled, options) + "\n");
  }
  auto yaml = WriteYaml(**bundled);
  if (!yaml) return vantle::Fail(address.display + ": " + yaml.error().message);
  return std::optional<std::string>(std::move(*yaml));
}

}  // namespace

vantle::Result<std::optional<std::string>> BundleLocalFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::path root = std::filesystem::canonical(path, error);
  if (error) return std::optional<std::string>();
  const std::filesystem::path workingDirectory = std::filesystem::current_path(error);
  if (error) return std::optional<std::string>();

  FileSource source(AllowedFolder(root, std::filesystem::canonical(workingDirectory, error)));
  DocumentAddress address{root.string(), path, DocumentFormat::Yaml};
  // Read whole, as the upload reads it; a file that cannot be read is left to
  // the upload to report.
  auto text = source.Read(address, std::numeric_limits<std::size_t>::max());
  if (!text) return std::optional<std::string>();
  return BundleText(*text, std::move(address), std::nullopt, source);
}

vantle::Result<std::optional<std::string>> BundleServedDocument(const std::string& url, std::string_view text,
                                                                std::string_view contentType,
                                                                vantle::http::Transport& transport) {
  UrlSource source(url, transport);
  const DocumentFormat emitAs =
      contentType.find("json") != std::string_view::npos ? DocumentFormat::Json : DocumentFormat::Yaml;
  // A fragment of the location names no other document.
  const std::string key = url.substr(0, url.find('#'));
  return BundleText(text, DocumentAddress{key, url, emitAs}, emitAs, source);
}

}  // namespace corvel::bundle
