// The OpenAPI document a client sends the developer service, in the three forms
// the service takes: a file's bytes uploaded under the name the user typed, a
// URL the service reads it from, or the text a server on the user's machine
// served, with its type.
#pragma once

#include <string>
#include <variant>

#include "corvel/api/token_wrapper.hpp"

namespace corvel::api {

struct DocumentURL {
  std::string url;
};

struct ServedDocument {
  std::string text;
  std::string contentType;
};

using Document = std::variant<RequestFile, DocumentURL, ServedDocument>;

// One visitor of a Document out of one handler per form.
template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

}  // namespace corvel::api
