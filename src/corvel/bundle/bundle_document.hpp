// The bundling step of `sdk validate` and `sdk generate`: a document whose
// `$ref`s name other files (or, from a local server, other URLs) is uploaded
// as one self-contained document in the root's format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hostlib/common/error.hpp"
#include "hostlib/http/transport.hpp"

namespace corvel::bundle {

// The text to upload in place of the file at `path` (as the user typed it),
// whose content `text` was read once, by the reading whose bytes are uploaded:
// what is checked for references is what the service gets. Nothing when the
// file is to be uploaded as it is: it names no other file, or it is no regular
// file, or it does not parse. Other files are read only below the working directory when
// the file lies inside it, otherwise below the file's own folder. Everything
// read and made is bounded (budget.hpp). An error is ready to show, control
// characters escaped.
vantle::Result<std::optional<std::string>> BundleLocalFile(const std::string& path, std::string_view text);

// The same for a document served at `url` with `contentType` (JSON or YAML as
// sniffed), its references fetched through `transport` on the same origin.
vantle::Result<std::optional<std::string>> BundleServedDocument(const std::string& url, std::string_view text,
                                                                std::string_view contentType,
                                                                vantle::http::Transport& transport);

}  // namespace corvel::bundle
