#include "corvel/bundle/bundle_document.hpp"

#include <filesystem>

#include "corvel/bundle/budget.hpp"
#include "corvel/bundle/bundler.hpp"
#include "corvel/bundle/file_source.hpp"
#include "corvel/bundle/json_scan.hpp"
#include "corvel/bundle/reference.hpp"
#include "corvel/bundle/url_source.hpp"
#include "corvel/bundle/yaml_reader.hpp"
#include "corvel/bundle/yaml_writer.hpp"
#include "hostlib/common/display_text.hpp"
#include "hostlib/common/json_encoder.hpp"
#include "hostlib/platform/process.hpp"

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
  // Too large to bundle: refused by its size before any tree is built.
  if (text.size() > kMaxDocumentBytes) {
    return vantle::Fail(address.display + ": the document is larger than " + std::to_string(kMaxDocumentBytes >> 20) +
                        " MiB, too large to bundle with the files it refers to");
  }

  Budget budget;
  if (auto charged = budget.ChargeRead(text.size()); !charged) return vantle::Fail(address.display + ": " + charged.error().message);
  TextStore store;
  auto tree = format == DocumentFormat::Json ? ReadJsonNodes(text, budget, store) : ReadYamlNodes(text, budget, store);
  if (!tree) {
    if (budget.refusal()) return vantle::Fail(address.display + ": " + budget.refusal()->message);
    return std::optional<std::string>();
  }
  if (!tree->root().IsObject()) return std::optional<std::string>();

  address.format = format;
  const DocumentFormat output = emitAs.value_or(format);
  auto bundled = BundleTree(std::move(*tree), address, output, budget, source, store);
  if (!bundled) return std::unexpected(bundled.error());
  if (!*bundled) return std::optional<std::string>();
  // The documents read were freed with the bundler, in many small pieces the
  // allocator keeps for later; the written document is about as large as all
  // of them, so the pages they held go back to the system before it is written.
  vantle::platform::ReturnFreedMemory();

  // The written form is bounded too: indentation alone can make a small but
  // deeply nested tree a text of gigabytes.
  std::optional<std::string> written;
  if (output == DocumentFormat::Json) {
    vantle::json::EncodeOptions options = vantle::json::EncodeOptions::Indented(2);
    options.escapeHTML = false;
    written = vantle::json::EncodeWithin(ToOrdered(**bundled), options, kMaxDocumentBytes - 1);
    if (written) *written += "\n";
  } else {
    auto yaml = WriteYaml(**bundled, kMaxDocumentBytes);
    if (!yaml) return vantle::Fail(address.display + ": " + yaml.error().message);
    written = std::move(*yaml);
  }
  if (!written) return vantle::Fail(address.display + ": " + Budget::OutputTooLarge());
  return written;
}

// Every refusal quotes text from outside (file names, URLs, the references a
// document holds, what a server answered): shown with its control characters
// escaped, a crafted name cannot rewrite what the terminal shows.
vantle::Result<std::optional<std::string>> ShownSafely(vantle::Result<std::optional<std::string>> bundled) {
  if (!bundled) return vantle::Fail(vantle::EscapeControls(bundled.error().message));
  return bundled;
}

}  // namespace

vantle::Result<std::optional<std::string>> BundleLocalFile(const std::string& path, std::string_view text) {
  std::error_code error;
  const std::filesystem::path root = std::filesystem::canonical(path, error);
  if (error) return std::optional<std::string>();
  // Only a regular file has a folder whose files its references may name.
  if (!std::filesystem::is_regular_file(root, error) || error) return std::optional<std::string>();
  const std::filesystem::path workingDirectory = std::filesystem::current_path(error);
  if (error) return std::optional<std::string>();

  FileSource source(AllowedFolder(root, std::filesystem::canonical(workingDirectory, error)));
  return ShownSafely(BundleText(text, DocumentAddress{root.string(), path, DocumentFormat::Yaml}, std::nullopt, source));
}

vantle::Result<std::optional<std::string>> BundleServedDocument(const std::string& url, std::string_view text,
                                                                std::string_view contentType,
                                                                vantle::http::Transport& transport) {
  UrlSource source(url, transport);
  const DocumentFormat emitAs =
      contentType.find("json") != std::string_view::npos ? DocumentFormat::Json : DocumentFormat::Yaml;
  // A fragment of the location names no other document.
  const std::string key = url.substr(0, url.find('#'));
  return ShownSafely(BundleText(text, DocumentAddress{key, url, emitAs}, emitAs, source));
}

}  // namespace corvel::bundle
