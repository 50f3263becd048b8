// The documents `generate` and `validate` upload from the user's machine, with
// the files they refer to bundled in. A document that cannot be had, or a
// reference that may not be followed, ends the run with its message before
// anything is sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "corvel/utils/local_fetch.hpp"
#include "hostlib/http/transport.hpp"
#include "hostlib/terminal/ui.hpp"

namespace corvel::commands {

// The bundled text of the file at `path`, whose content `text` was read once,
// or nothing when the file is to be uploaded as it is.
std::optional<std::string> BundledLocalFile(vantle::terminal::UI& ui, const std::string& path, std::string_view text);

// The document a server on the user's machine serves at `url`, bundled.
utils::LocalSpec BundledServedDocument(vantle::terminal::UI& ui, const std::string& url,
                                       vantle::http::Transport& transport);

}  // namespace corvel::commands
