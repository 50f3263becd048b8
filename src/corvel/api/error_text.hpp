// Plain text forms of what the services sent, for the messages the commands
// make of it: error lists, the service's parse errors and job messages, and
// JSON re-indented for reading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "corvel/models/developer_service.hpp"

namespace corvel::api {

// The messages in order, separated by single spaces, between square brackets.
std::string ErrorListText(const std::vector<std::string>& errors);

// An answer's body as a message quotes it: whole up to 64 KiB; a longer one
// (a service gone wrong can send 60 MiB) as its first 64 KiB, cut between
// characters, and "... (N bytes in all)", so that neither the terminal nor
// the message's copies take the whole of it.
std::string BodyExcerpt(std::string_view body);

// "[{code field message resource} ...]".
std::string ParseErrorListText(const std::vector<models::ParseError>& errors);

// "[{first} {second} ...]".
std::string MessageListText(const std::vector<models::Message>& messages);

// Re-indents JSON text with four spaces per level; text that is not JSON comes
// back unchanged.
std::string PrintFormattedJSON(std::string_view json);

}  // namespace corvel::api
