/*
 * Bundles referenced files into a document from the local disk or a local server before it is
 * uploaded. Both functions end the run through FailCommand on an error, so callers need no check
 * of their own.
 */
#include "corvel/commands/document_bundling.hpp"

#include <utility>

#include "corvel/bundle/bundle_document.hpp"
#include "corvel/commands/command_steps.hpp"

namespace corvel::commands {

std::optional<std::string> BundledLocalFile(vantle::terminal::UI& ui, const std::string& path, std::string_view text) {
  vantle::Result<std::optional<std::string>> bundled = bundle::BundleLocalFile(path, text);
  if (!bundled) FailCommand(ui, bundled.error().message);
  return std::move(*bundled);
}

utils::LocalSpec BundledServedDocument(vantle::terminal::UI& ui, const std::string& url,
                                       vantle::http::Transport& transport) {
  vantle::Result<utils::LocalSpec> spec = utils::GetSpecFromLocalhost(url, transport);
  if (!spec) FailCommand(ui, spec.error().message);
  vantle::Result<std::optional<std::string>> bundled =
      bundle::BundleServedDocument(url, spec->document, spec->contentType, transport);
  if (!bundled) FailCommand(ui, bundled.error().message);
  // An empty result means that bundling changed nothing, and the fetched text stays. The content
  // type is kept in either case.
  if (*bundled) spec->document = std::move(**bundled);
  return std::move(*spec);
}

}  // namespace corvel::commands
