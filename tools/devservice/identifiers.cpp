/*
 * Derives names and text for generated client code from operationIds, SDK names and free text that
 * may hold any bytes. CamelCase is the base of the function and type names; its callers then
 * repair what it can return, an empty name or one that starts with a digit. FunctionName also
 * steers clear of reserved words and of names already used, so one `taken` set has to be passed
 * for all functions that share a scope. The last two functions escape text for literals and
 * comments instead of naming anything.
 */
#include "identifiers.hpp"

#include <cctype>
#include <vector>

namespace corvel::devservice {
namespace {

// The cast matters: isalnum is undefined for negative values, which bytes from 0x80 up have where
// char is signed.
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Keywords, and the names the generated clients use for their own members.
const std::set<std::string>& ReservedWords(Platform platform) {
  static const std::set<std::string> kGo = {"break", "case", "chan", "const", "continue", "default", "defer", "else",
                                            "fallthrough", "for", "func", "go", "goto", "if", "import", "interface",
                                            "map", "package", "range", "return", "select", "struct", "switch", "type",
                                            "var", "do"};
  static const std::set<std::string> kJs = {"constructor", "request", "await", "break", "case", "catch", "class",
                                            "const", "continue", "debugger", "default", "delete", "do", "else",
                                            "export", "extends", "finally", "for", "function", "if", "import", "in",
                                            "instanceof", "new", "return", "super", "switch", "this", "throw", "try",
                                            "typeof", "var", "void", "while", "with", "yield"};
  static const std::set<std::string> kJava = {"request", "abstract", "assert", "boolean", "break", "byte", "case",
                                              "catch", "char", "class", "const", "continue", "default", "do", "double",
                                              "else", "enum", "extends", "final", "finally", "float", "for", "goto",
                                              "if", "implements", "import", "instanceof", "int", "interface", "long",
                                              "native", "new", "package", "private", "protected", "public", "return",
                                              "short", "static", "strictfp", "super", "switch", "synchronized", "this",
                                              "throw", "throws", "transient", "try", "void", "volatile", "while"};
  static const std::set<std::string> kSwift = {"request", "init", "deinit", "associatedtype", "class", "enum",
                                               "extension", "fileprivate", "func", "import", "inout", "internal",
                                               "let", "open", "operator", "private", "protocol", "public", "static",
                                               "struct", "subscript", "typealias", "var", "break", "case", "continue",
                                               "default", "defer", "do", "else", "fallthrough", "for", "guard", "if",
                                               "in", "repeat", "return", "switch", "where", "while", "as", "catch",
                                               "false", "is", "nil", "rethrows", "super", "self", "Self", "throw",
                                               "throws", "true", "try"};
  // Both Swift platforms leave the switch and share the list returned after it.
  switch (platform) {
    case Platform::Go:
      return kGo;
    case Platform::Js:
      return kJs;
    case Platform::Android:
      return kJava;
    case Platform::IosSwift:
    case Platform::ServerSwift:
      break;
  }
  return kSwift;
}

// The method is lowered here because CamelCase changes only the first letter of a word: "GET"
// would come out as "gET". With this, GET on "/pets/{id}" becomes "getPetsId".
std::string MethodAndPathWords(const Operation& operation) {
  std::string text = operation.method;
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text + " " + operation.path;
}

}  // namespace

// Each run of other characters separates two words, and letters after a word's first keep their
// case: "list-PETS_by id" gives "listPETSById".
std::string CamelCase(std::string_view text, bool upperFirst) {
  std::vector<std::string> words;
  std::string current;
  for (const char c : text) {
    if (IsAlnum(c)) {
      current += c;
    } else if (!current.empty()) {
      words.push_back(std::move(current));
      // A moved-from string has unspecified contents, so it is emptied before the next word is
      // gathered.
      current.clear();
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word = words[i];
    const bool upper = i > 0 || upperFirst;
    // Words are stored only when they hold something, so word[0] exists.
    word[0] = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(word[0]))
                                      : std::tolower(static_cast<unsigned char>(word[0])));
    out += word;
  }
  return out;
}

// The steps build on each other: find a non-empty name, make its first character legal, avoid
// reserved words, and only then make it unique, since each earlier step can itself produce a name
// that is already taken.
std::string FunctionName(const Operation& operation, Platform platform, std::set<std::string>& taken) {
  const bool exported = platform == Platform::Go;
  std::string name = CamelCase(operation.operationId, exported);
  // An operationId made only of punctuation comes here too, not just a missing one.
  if (name.empty()) name = CamelCase(MethodAndPathWords(operation), exported);
  if (name.empty()) name = exported ? "Operation" : "operation";
  // "2fa-check" becomes "op2faCheck", or "Op2faCheck" for Go.
  if (std::isdigit(static_cast<unsigned char>(name[0]))) name = (exported ? "Op" : "op") + name;
  // In JavaScript "delete" becomes "deleteOperation". Go names start with a capital or "Op" by
  // now, so none of the lower-case Go keywords can match.
  if (ReservedWords(platform).contains(name)) name += "Operation";
  std::string unique = name;
  // The number is always added to the base name, so repeats run "listPets", "listPets2",
  // "listPets3".
  for (int suffix = 2; taken.contains(unique); ++suffix) unique = name + std::to_string(suffix);
  taken.insert(unique);
  return unique;
}

// A leading digit gets the same prefix as an empty name: "2go" gives "Api2goClient".
std::string ClientTypeName(std::string_view sdkName) {
  std::string name = CamelCase(sdkName, true);
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) name = "Api" + name;
  return name + "Client";
}

std::string PackageName(std::string_view sdkName) {
  std::string name;
  for (const char c : sdkName) {
    if (IsAlnum(c)) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // "2.0" has shrunk to "20" here and becomes "sdk20".
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) name = "sdk" + name;
  return name;
}

// Slashes and backslashes are among the bytes replaced, so the result is a single path component:
// "../my api" turns into ".._my_api" and, without its leading dots, "_my_api".
std::string FolderName(std::string_view sdkName) {
  std::string name;
  for (const char c : sdkName) {
    const bool safe = IsAlnum(c) || c == '-' || c == '_' || c == '.';
    name += safe ? c : '_';
  }
  while (!name.empty() && name.front() == '.') name.erase(0, 1);
  // A name made only of dots has been stripped to nothing by now.
  return name.empty() ? "sdk" : name;
}

// Doubling the backslash also keeps Swift from reading "\(" as interpolation. Bytes from 0x80 up
// pass unchanged, so UTF-8 text survives.
std::string QuotedLiteral(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string CommentText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // U+2028 and U+2029 end a line in JavaScript.
    if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9") {
      out += ' ';
      // Together with the loop's own ++i this passes all three bytes, which leave one space.
      i += 2;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      out += ' ';
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace corvel::devservice
