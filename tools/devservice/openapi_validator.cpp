/*
 * Checks the structure of a Swagger 2.0 or OpenAPI 3.x document and gathers every finding as an
 * issue with a JSON pointer, instead of stopping at the first. ValidateOpenAPI rejects a
 * non-object, then runs a Checker, whose version check picks the flavour that the path, operation
 * and parameter rules depend on. A separate walk over the whole tree then tests the references.
 * The checks share one report and one set of operation ids, and the remaining functions turn the
 * report into JSON or text lines.
 */
#include "openapi_validator.hpp"

#include <array>
#include <regex>
#include <set>

namespace corvel::devservice {
namespace {

enum class Flavour { Swagger2, OpenAPI30, OpenAPI31 };

// Path item keys outside this list, such as "summary", are not treated as operations.
constexpr std::array<const char*, 8> kMethods = {"get", "put", "post", "delete", "options", "head", "patch", "trace"};

// Serves a single document: the id set fills up during Run, and Run moves the report out at the
// end.
class Checker {
 public:
  explicit Checker(const Json& document) : document_(document) {}

  ValidationReport Run() {
    // The version comes first because CheckPaths needs the flavour. A wrong version still yields
    // one, so a single run also reports the faults further down.
    const Flavour flavour = CheckVersion();
    CheckInfo();
    CheckPaths(flavour);
    CheckReferences(document_, "", 0);
    return std::move(report_);
  }

 private:
  // Every $ref must name a place inside the document (or a web URL): the
  // service sees one document and can read no file of the user's.
  void CheckReferences(const Json& node, const std::string& where, int depth) {
    if (depth > 1000) return;  // no real document nests so deep; the walk stays off the stack's end
    if (node.is_object()) {
      // Only a string counts as a reference. A schema property that happens to be called "$ref"
      // holds an object, so it is walked like any other member.
      if (const auto ref = node.find("$ref"); ref != node.end() && ref->is_string()) {
        const std::string target = ref->get<std::string>();
        // Web references are accepted without being fetched.
        if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0) return;
        if (target.empty() || target.front() != '#') {
          Error(where + "/$ref", "$ref", "reference to another file '" + target + "' cannot be resolved");
        } else if (!Resolves(target.substr(1))) {
          Error(where + "/$ref", "$ref", "reference '" + target + "' names nothing in the document");
        }
        // Members beside a "$ref" are not walked, and the target is not followed from here, so
        // circular references cannot loop. A target inside the document is reached by the walk at
        // its own place.
        return;
      }
      for (const auto& [key, value] : node.items()) CheckReferences(value, where + "/" + PointerToken(key), depth + 1);
    } else if (node.is_array()) {
      for (std::size_t i = 0; i < node.size(); ++i) CheckReferences(node[i], where + "/" + std::to_string(i), depth + 1);
    }
  }

  // Follows a JSON pointer, given without its '#', from the document's root. "/paths/~1pets/get"
  // is looked up as "paths", then "/pets", then "get". The empty pointer names the whole document.
  bool Resolves(const std::string& pointer) const {
    if (pointer.empty()) return true;
    if (pointer.front() != '/') return false;
    const Json* node = &document_;
    std::size_t start = 1;
    // The bound is inclusive so that a trailing slash yields one last empty token: "/a/" looks up
    // "a" and then the key "".
    while (start <= pointer.size()) {
      std::size_t end = pointer.find('/', start);
      if (end == std::string::npos) end = pointer.size();
      std::string token;
      for (std::size_t i = start; i < end; ++i) {
        // Both escapes are decoded in one pass, so "~01" becomes "~1". Replacing them one after
        // the other could decode that result again into "/".
        if (pointer[i] == '~' && i + 1 < end && (pointer[i + 1] == '0' || pointer[i + 1] == '1')) {
          token.push_back(pointer[++i] == '0' ? '~' : '/');
        } else {
          token.push_back(pointer[i]);
        }
      }
      if (node->is_object() && node->contains(token)) {
        // An array index must be all digits, and at most nine of them, which keeps stoul from
        // throwing on empty, non-numeric or huge tokens.
        node = &(*node)[token];
      } else if (node->is_array() && !token.empty() && token.find_first_not_of("0123456789") == std::string::npos &&
                 token.size() < 10 && std::stoul(token) < node->size()) {
        node = &(*node)[std::stoul(token)];
      } else {
        return false;
      }
      start = end + 1;
    }
    return true;
  }

  void Error(std::string path, std::string keyword, std::string message) {
    report_.errors.push_back({std::move(path), std::move(keyword), std::move(message)});
  }
  void Warning(std::string path, std::string keyword, std::string message) {
    report_.warnings.push_back({std::move(path), std::move(keyword), std::move(message)});
  }

  // The captured minor number picks the flavour: "3.0.3" captures "0" and gives OpenAPI30, while
  // "3.1.0" captures "1" and gives OpenAPI31, as does any other accepted minor. Unusable or
  // missing versions are reported and then treated as 3.0. When both version fields are present,
  // 'openapi' decides.
  Flavour CheckVersion() {
    static const std::regex kOpenAPI3("3\\.(\\d+)\\.\\d+(-[0-9A-Za-z.-]+)?");
    const bool hasOpenAPI = document_.contains("openapi");
    const bool hasSwagger = document_.contains("swagger");
    if (hasOpenAPI && hasSwagger) {
      Error("", "oneOf", "a document declares either 'openapi' or 'swagger', not both");
    }
    if (hasOpenAPI) {
      const Json& version = document_["openapi"];
      std::smatch match;
      std::string text = version.is_string() ? version.get<std::string>() : std::string{};
      if (!version.is_string()) {
        Error("/openapi", "type", "must be a string such as \"3.0.3\"");
      } else if (!std::regex_match(text, match, kOpenAPI3)) {
        Error("/openapi", "pattern", "unsupported OpenAPI version '" + text + "' (expected 3.x.y)");
      } else if (match[1] != "0") {
        return Flavour::OpenAPI31;
      }
      return Flavour::OpenAPI30;
    }
    if (hasSwagger) {
      const Json& version = document_["swagger"];
      // An unquoted 2.0 in YAML reads as a number; it still names the version.
      const bool ok = (version.is_string() && version.get<std::string>() == "2.0") ||
                      (version.is_number() && version.get<double>() == 2.0);
      if (!ok) Error("/swagger", "enum", "must be \"2.0\"");
      return Flavour::Swagger2;
    }
    Error("", "required", "missing version field: 'openapi' (3.x) or 'swagger' (2.0)");
    return Flavour::OpenAPI30;
  }

  void CheckInfo() {
    if (!document_.contains("info")) {
      Error("", "required", "missing property 'info'");
      return;
    }
    const Json& info = document_["info"];
    if (!info.is_object()) {
      Error("/info", "type", "must be an object");
      return;
    }
    for (const char* field : {"title", "version"}) {
      if (!info.contains(field)) {
        Error("/info", "required", std::string("missing property '") + field + "'");
      } else if (!info[field].is_string()) {
        Error(std::string("/info/") + field, "type", "must be a string");
      }
    }
  }

  void CheckPaths(Flavour flavour) {
    if (!document_.contains("paths")) {
      // 3.1 lets a document describe only webhooks or reusable components.
      const bool optional = flavour == Flavour::OpenAPI31 &&
                            (document_.contains("webhooks") || document_.contains("components"));
      if (!optional) Error("", "required", "missing property 'paths'");
      return;
    }
    const Json& paths = document_["paths"];
    if (!paths.is_object()) {
      Error("/paths", "type", "must be an object");
      return;
    }
    for (const auto& [key, item] : paths.items()) {
      const std::string where = "/paths/" + PointerToken(key);
      // Extension keys are skipped before the slash rule, which would otherwise reject them.
      if (key.rfind("x-", 0) == 0) continue;
      if (key.empty() || key.front() != '/') {
        Error(where, "pattern", "a path must begin with '/'");
        continue;
      }
      if (!item.is_object()) {
        Error(where, "type", "must be an object");
        continue;
      }
      // Parameters may also stand on the path item, where they are shared by its operations, so
      // they are checked here as well as in CheckOperation.
      if (item.contains("parameters")) CheckParameters(item["parameters"], where + "/parameters", flavour);
      for (const char* method : kMethods) {
        // Swagger 2.0 defines no "trace" operation, so such a key is passed over there.
        if (flavour == Flavour::Swagger2 && std::string_view(method) == "trace") continue;
        if (item.contains(method)) CheckOperation(item[method], where + "/" + method, flavour);
      }
    }
  }

  void CheckOperation(const Json& operation, const std::string& where, Flavour flavour) {
    if (!operation.is_object()) {
      Error(where, "type", "must be an object");
      return;
    }
    // A missing id is only a warning, so the document can still pass. The set lasts for the whole
    // run, so ids must be unique across all paths; the first holder is accepted and each later one
    // is reported.
    if (!operation.contains("operationId")) {
      Warning(where, "operationId", "the operation has no operationId; SDKs name it after its method and path");
    } else if (!operation["operationId"].is_string()) {
      Error(where + "/operationId", "type", "must be a string");
    } else if (!operationIds_.insert(operation["operationId"].get<std::string>()).second) {
      Error(where + "/operationId", "unique",
            "operationId '" + operation["operationId"].get<std::string>() + "' is used by another operation");
    }
    if (operation.contains("parameters")) CheckParameters(operation["parameters"], where + "/parameters", flavour);
    if (!operation.contains("responses")) {
      // OpenAPI 3.1 made "responses" optional; the earlier flavours require it.
      if (flavour != Flavour::OpenAPI31) Error(where, "required", "missing property 'responses'");
      return;
    }
    CheckResponses(operation["responses"], where + "/responses");
  }

  void CheckResponses(const Json& responses, const std::string& where) {
    // Accepts exact codes such as "404" and ranges such as "4XX"; "600" and lower-case "4xx" fail.
    static const std::regex kStatus("[1-5]([0-9][0-9]|XX)");
    if (!responses.is_object()) {
      Error(where, "type", "must be an object");
      return;
    }
    if (responses.empty()) {
      Error(where, "minProperties", "an operation needs at least one response");
      return;
    }
    for (const auto& [code, response] : responses.items()) {
      const std::string at = where + "/" + PointerToken(code);
      if (code.rfind("x-", 0) == 0) continue;
      if (code != "default" && !std::regex_match(code, kStatus)) {
        Error(at, "pattern", "a response key is 'default' or an HTTP status code");
      } else if (!response.is_object()) {
        // A response given by "$ref" needs no description of its own; CheckReferences tests
        // whether its target exists.
        Error(at, "type", "must be an object");
      } else if (!response.contains("$ref") && !response.contains("description")) {
        Error(at, "required", "missing property 'description'");
      }
    }
  }

  void CheckParameters(const Json& parameters, const std::string& where, Flavour flavour) {
    static const std::set<std::string> kLocations3 = {"query", "header", "path", "cookie"};
    static const std::set<std::string> kLocations2 = {"query", "header", "path", "formData", "body"};
    // "formData" and "body" exist only in Swagger 2.0, "cookie" only in 3.x, so the same parameter
    // can pass in one flavour and fail in the other.
    const auto& locations = flavour == Flavour::Swagger2 ? kLocations2 : kLocations3;
    if (!parameters.is_array()) {
      Error(where, "type", "must be an array");
      return;
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      const Json& parameter = parameters[i];
      const std::string at = where + "/" + std::to_string(i);
      if (!parameter.is_object()) {
        Error(at, "type", "must be an object");
        continue;
      }
      // A referenced parameter has its name and location at the target, so neither is demanded
      // here.
      if (parameter.contains("$ref")) continue;
      if (!parameter.contains("name")) Error(at, "required", "missing property 'name'");
      if (!parameter.contains("in")) {
        Error(at, "required", "missing property 'in'");
      } else if (!parameter["in"].is_string() || !locations.contains(parameter["in"].get<std::string>())) {
        Error(at + "/in", "enum", "not a parameter location");
      }
    }
  }

  // Held by reference, so the document must outlive the Checker. ValidateOpenAPI meets this by
  // using a temporary within the call.
  const Json& document_;
  ValidationReport report_;
  std::set<std::string> operationIds_;
};

Json IssuesToJson(const std::vector<ValidationIssue>& issues) {
  Json list = Json::array();
  for (const auto& issue : issues) {
    list.push_back(Json{{"path", issue.path}, {"keyword", issue.keyword}, {"message", issue.message}});
  }
  return list;
}

}  // namespace

ValidationReport ValidateOpenAPI(const Json& document) {
  // The Checker looks members up by name from the root, so it is only started on an object.
  if (!document.is_object()) {
    ValidationReport report;
    report.errors.push_back({"", "type", "the document must be an object"});
    return report;
  }
  return Checker(document).Run();
}

Json ReportDetails(const ValidationReport& report) {
  return Json{{"errors", IssuesToJson(report.errors)}, {"warnings", IssuesToJson(report.warnings)}};
}

std::vector<std::string> ErrorLines(const ValidationReport& report) {
  std::vector<std::string> lines;
  // An issue about the whole document has an empty path and is shown as "/", for example "/:
  // missing property 'info'".
  for (const auto& issue : report.errors) lines.push_back((issue.path.empty() ? "/" : issue.path) + ": " + issue.message);
  return lines;
}

// Needed wherever a document key enters an issue path: "/pets/{id}" becomes "~1pets~1{id}" and
// stays one token. Resolves undoes the same escapes.
std::string PointerToken(const std::string& key) {
  std::string out;
  for (const char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace corvel::devservice
