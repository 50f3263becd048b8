#include "corvel/commands/resolved_document.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "corvel/api/local_file.hpp"
#include "corvel/commands/app_table.hpp"
#include "corvel/commands/command_steps.hpp"
#include "corvel/commands/document_bundling.hpp"
#include "corvel/i18n/translate.hpp"
#include "hostlib/terminal/color.hpp"

namespace corvel::commands {

namespace {

// The file's bytes, read once: bundled with the files they refer to, or as
// they are.
vantle::Result<ResolvedDocument> LocalFile(vantle::terminal::UI& ui, const std::string& path) {
  vantle::Result<std::string> content = api::ReadLocalFile(path);
  if (!content) {
    return vantle::Fail(
        i18n::T("UnableRetrieveOpenAPIFrom_PATH_ERROR", {{"PATH", path}, {"ERROR", content.error().message}}));
  }
  std::optional<std::string> bundled = BundledLocalFile(ui, path, *content);
  return api::RequestFile{bundled ? std::move(*bundled) : std::move(*content), path};
}

// The URL of the document of the current space's app named `appName`. An app
// without one ends the run with the words `sdk list` shows in its place:
// nothing is sent to the service.
api::DocumentURL AppDocumentURL(const std::string& appName, const DocumentServices& services) {
  // Read only here: the current space is no concern of the other kinds.
  const std::string spaceGUID = services.context.CurrentSpace().GUID;
  const std::unique_ptr<api::CloudFoundryAPI> cloudFoundry = services.clients.NewCloudFoundry();
  vantle::Result<std::optional<models::CFAppsResource>> app = cloudFoundry->FindApp(appName, spaceGUID);
  if (!app) FailCommand(services.ui, app.error().message);
  if (!*app) {
    FailCommand(services.ui, vantle::terminal::ColorizeBold(i18n::T("AppDNE_APP", {{"APP", appName}}),
                                                            vantle::terminal::Red));
  }
  const api::AppDocument document = cloudFoundry->GetAppDocument(**app);
  if (document.kind != api::AppDocument::Kind::URL) FailCommand(services.ui, AppDocumentText(document, appName));
  return api::DocumentURL{document.url};
}

}  // namespace

vantle::Result<ResolvedDocument> ResolveDocument(LocationKind kind, const std::string& argument,
                                                 const DocumentServices& services) {
  switch (kind) {
    case LocationKind::File:
      return LocalFile(services.ui, argument);
    case LocationKind::Remote:
      return api::DocumentURL{argument};
    case LocationKind::AppName:
      return AppDocumentURL(argument, services);
    case LocationKind::LocalHost: {
      utils::LocalSpec served = BundledServedDocument(services.ui, argument, services.clients.factory.transport());
      return api::ServedDocument{std::move(served.document), std::move(served.contentType)};
    }
  }
  std::unreachable();
}

}  // namespace corvel::commands
