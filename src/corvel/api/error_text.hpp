// Text forms that the clients put into their messages: error lists, the service's
// parse errors and job messages, and JSON re-indented for reading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "corvel/models/developer_service.hpp"

namespace corvel::api {

// The messages in order, separated by single spaces, between square brackets.
std::string ErrorListText(const std::vector<std::string>& errors);

// The translated "unexpected error" message naming `errors`, in red.
std::string UnexpectedErrorText(const std::vector<std::string>& errors);

// "[{code field message resource} ...]".
std::string ParseErrorListText(const std::vector<models::ParseError>& errors);

// "[{first} {second} ...]".
std::string MessageListText(const std::vector<models::Message>& messages);

// Re-indents JSON text with four spaces per level; text that is not JSON comes
// back unchanged.
std::string PrintFormattedJSON(std::string_view json);

}  // namespace corvel::api
