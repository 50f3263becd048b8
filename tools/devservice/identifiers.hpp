// Naming rules for generated client code: identifiers from operationIds and
// SDK names, and text made safe for string literals and line comments.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "openapi_operations.hpp"
#include "platform.hpp"

namespace corvel::devservice {

// "list-pets" -> "listPets" (or "ListPets" with `upperFirst`); "" when no letters or digits.
std::string CamelCase(std::string_view text, bool upperFirst);

// The function name of `operation` in the platform's language: its operationId,
// or its method and path words when it has none; never a keyword of the
// language, never one of `taken` (which receives the new name).
std::string FunctionName(const Operation& operation, Platform platform, std::set<std::string>& taken);

// "MyApi" -> "MyApiClient"; a name without letters gives "ApiClient".
std::string ClientTypeName(std::string_view sdkName);

// Lower-case letters and digits only, starting with a letter: "My-Api 2" -> "myapi2".
std::string PackageName(std::string_view sdkName);

// The SDK's folder in the archive: unsafe bytes become "_", no leading dots, never empty.
std::string FolderName(std::string_view sdkName);

// A double-quoted literal (the quotes included) valid in Go, JavaScript, Java and Swift.
std::string QuotedLiteral(std::string_view text);

// One line of text for a "//" comment: line breaks and other control bytes become
// spaces and backslashes are doubled (Java reads \u escapes even in comments).
std::string CommentText(std::string_view text);

}  // namespace corvel::devservice
