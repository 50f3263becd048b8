#include "corvel/commands/resolved_document.hpp"

#include <memory>
#include <utility>

#include "corvel/commands/command_failure.hpp"
#include "corvel/commands/document_bundling.hpp"

namespace corvel::commands {

ResolvedDocument ResolveDocument(LocationKind kind, const std::string& argument, const DocumentServices& services) {
  switch (kind) {
    case LocationKind::File:
      return DocumentUpload{argument, BundledLocalFile(services.ui, argument)};
    case LocationKind::Remote:
      return DocumentURL{argument};
    case LocationKind::AppName: {
      // Read only here: the current space is no concern of the other kinds.
      const std::string spaceGUID = services.context.CurrentSpace().GUID;
      const std::unique_ptr<api::CloudFoundryAPI> cloudFoundry = services.clients.NewCloudFoundry(services.validator);
      vantle::Result<std::string> url = cloudFoundry->GetAppsOpenAPIURL(argument, spaceGUID);
      if (!url) FailCommand(services.ui, url.error().message);
      return DocumentURL{std::move(*url)};
    }
    case LocationKind::LocalHost:
      return BundledServedDocument(services.ui, argument, services.clients.factory.transport());
  }
  std::unreachable();
}

}  // namespace corvel::commands
