// Where the OpenAPI document of `generate` and `validate` comes from, worked
// out once per location kind: a file to upload, a URL for the service to read,
// or the document a server on the user's machine serves. Each command then
// hands that to its client in one place, whatever the location switch was.
#pragma once

#include <string>

#include "corvel/api/document.hpp"
#include "hostlib/common/error.hpp"
#include "corvel/commands/login_clients.hpp"
#include "corvel/commands/vocabulary.hpp"
#include "hostlib/plugin/plugin_context.hpp"
#include "hostlib/terminal/ui.hpp"

namespace corvel::commands {

// The document as the clients send it: a file on the user's machine (its
// bytes, bundled with the files it refers to or as they are, under the name the
// user typed), a URL (the user's, or the one an app of the current space
// names), or what a server on the user's machine serves, bundled.
using ResolvedDocument = api::Document;

// What finding a document may need: the app lookup asks the Cloud Foundry API
// with the command's clients.
struct DocumentServices {
  vantle::terminal::UI& ui;
  vantle::plugin::PluginContext& context;
  const LoginClients& clients;
};

// The document that `argument` names for the location `kind`. A file that
// cannot be read comes back as the words that say so, on which each command
// ends in its own way; any other document that cannot be had ends the run
// with its message before anything is sent.
vantle::Result<ResolvedDocument> ResolveDocument(LocationKind kind, const std::string& argument,
                                                 const DocumentServices& services);

}  // namespace corvel::commands
