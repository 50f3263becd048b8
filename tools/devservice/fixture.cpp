/*
 * Reads the JSON fixture into the records the service runs on, refusing unknown keys and wrong
 * types. LoadFixture reads the file and ParseFixture walks its sections through one shared Reader,
 * which keeps the first problem while the walk carries on with defaults. CheckReferences looks at
 * the links between records once the values have been read without a problem, and a Fixture is
 * returned just when no problem was noted. The Find functions return pointers into the fixture's
 * own vectors, null when nothing matches, so these hold while those vectors stay unchanged.
 */
#include "fixture.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <set>
#include <iterator>

namespace corvel::devservice {
namespace {

// The values an override's "service" may take; the message in ReadOverride spells out the same
// list, so change both together.
const std::set<std::string> kServiceNames = {"devservice", "cf", "api", "uaa", "iam", "app"};

// Binary mode keeps line ends as they are in the file. An empty file gives empty text, while a
// file that cannot be opened or read gives nullopt.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Reads the fixture's values and remembers the first problem, so that the
// loader reads straight through and reports one precise message at the end.
class Reader {
 public:
  explicit Reader(std::filesystem::path baseDir) : baseDir_(std::move(baseDir)) {}

  bool Ok() const { return !problem_; }
  // Call this only after Ok() returned false, as it dereferences an optional that is empty until
  // the first Fail.
  const std::string& Problem() const { return *problem_; }

  // Later problems are dropped, as they may just follow from the first. An empty where stands for
  // the top level, giving "fixture: expected an object".
  void Fail(const std::string& where, const std::string& message) {
    if (!problem_) problem_ = (where.empty() ? std::string("fixture") : where) + ": " + message;
  }

  // Returns false so that the caller can leave the record at its defaults. Unknown keys count as
  // problems, so a misspelt "instnces" is reported instead of silently falling back to a default.
  bool Object(const Json& value, const std::string& where, std::initializer_list<const char*> keys) {
    if (!value.is_object()) {
      Fail(where, "expected an object");
      return false;
    }
    for (const auto& [key, unused] : value.items()) {
      if (std::none_of(keys.begin(), keys.end(), [&](const char* known) { return key == known; })) {
        Fail(where, "unknown key '" + key + "'");
        return false;
      }
    }
    return true;
  }

  // Absent and null are treated alike. The empty string doubles as the result for a problem, and
  // required asks for presence only: "" passes it. The contains() test has to come first, since
  // indexing a const Json by a missing key is undefined.
  std::string Text(const Json& object, const char* key, const std::string& where, bool required = false) {
    if (!object.contains(key) || object[key].is_null()) {
      if (required) Fail(where, std::string("missing '") + key + "'");
      return {};
    }
    if (!object[key].is_string()) {
      Fail(where + "." + key, "expected text");
      return {};
    }
    return object[key].get<std::string>();
  }

  // A number written as 2.0 is refused, because the JSON library stores it as floating point.
  long long Integer(const Json& object, const char* key, const std::string& where, long long fallback) {
    if (!object.contains(key) || object[key].is_null()) return fallback;
    if (!object[key].is_number_integer()) {
      Fail(where + "." + key, "expected a whole number");
      return fallback;
    }
    return object[key].get<long long>();
  }

  bool Flag(const Json& object, const char* key, const std::string& where) {
    if (!object.contains(key) || object[key].is_null()) return false;
    if (!object[key].is_boolean()) {
      Fail(where + "." + key, "expected true or false");
      return false;
    }
    return object[key].get<bool>();
  }

  int Count(const Json& object, const char* key, const std::string& where) {
    const long long value = Integer(object, key, where, 0);
    if (value < 0 || value > 1'000'000) Fail(where + "." + key, "expected a count from 0 to 1000000");
    // Integer sets no range of its own, so the clamp keeps the cast to int in range: 5000000 is
    // reported and comes back as 1000000.
    return static_cast<int>(std::clamp<long long>(value, 0, 1'000'000));
  }

  // An array under `key`, or an empty one when the key is absent.
  const Json& List(const Json& object, const char* key, const std::string& where) {
    // The function returns a reference, so the empty list has to be static to outlive the call.
    // Otherwise the reference points into the caller's tree, which must stay alive while it is
    // used.
    static const Json kEmpty = Json::array();
    if (!object.contains(key) || object[key].is_null()) return kEmpty;
    if (!object[key].is_array()) {
      Fail(where + "." + key, "expected a list");
      return kEmpty;
    }
    return object[key];
  }

  std::vector<std::string> TextList(const Json& object, const char* key, const std::string& where) {
    std::vector<std::string> out;
    const Json& list = List(object, key, where);
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!list[i].is_string()) {
        Fail(where + "." + key + "[" + std::to_string(i) + "]", "expected text");
        continue;
      }
      out.push_back(list[i].get<std::string>());
    }
    return out;
  }

  // {"file": path} | {"text": "..."} | {"json": value}, with an optional "content_type".
  std::optional<Document> ReadDocument(const Json& spec, const std::string& where,
                                       std::initializer_list<const char*> extraKeys = {}) {
    // The caller's own keys, such as "path" or "url", sit in the same object. They are let through
    // here and read by the caller.
    std::vector<const char*> keys = {"file", "text", "json", "content_type"};
    keys.insert(keys.end(), extraKeys.begin(), extraKeys.end());
    if (!spec.is_object()) {
      Fail(where, "expected an object with 'file', 'text' or 'json'");
      return std::nullopt;
    }
    for (const auto& [key, unused] : spec.items()) {
      if (std::none_of(keys.begin(), keys.end(), [&](const char* known) { return key == known; })) {
        Fail(where, "unknown key '" + key + "'");
        return std::nullopt;
      }
    }
    // Presence is what counts, so a source set to null is still a source. An object with "file"
    // and "json" adds up to 2 and an empty one to 0, and both are refused.
    const int sources = int(spec.contains("file")) + int(spec.contains("text")) + int(spec.contains("json"));
    if (sources != 1) {
      Fail(where, "give exactly one of 'file', 'text' or 'json'");
      return std::nullopt;
    }
    Document document;
    if (spec.contains("json")) {
      // The replace handler writes a replacement character for invalid UTF-8, where the default
      // would throw.
      document.text = spec["json"].dump(2, ' ', false, Json::error_handler_t::replace);
      document.origin = "inline";
    } else if (spec.contains("text")) {
      document.text = Text(spec, "text", where, true);
      document.origin = "inline";
    } else {
      const std::string name = Text(spec, "file", where, true);
      // A relative name is taken from baseDir_; an absolute one replaces it, as operator/ does for
      // paths.
      const std::filesystem::path file = baseDir_ / name;
      auto bytes = ReadWholeFile(file);
      if (!bytes) {
        Fail(where + ".file", "cannot read '" + file.string() + "'");
        return std::nullopt;
      }
      document.text = std::move(*bytes);
      document.origin = name;
    }
    document.contentType = Text(spec, "content_type", where);
    if (document.contentType.empty()) {
      // Guesses from the first character that is not blank: "{" or "[" gives JSON, while "openapi:
      // 3.0.0" or an empty document gives YAML.
      const auto first = std::find_if(document.text.begin(), document.text.end(),
                                      [](unsigned char c) { return !std::isspace(c); });
      const bool json = first != document.text.end() && (*first == '{' || *first == '[');
      document.contentType = json ? "application/json" : "text/yaml; charset=utf-8";
    }
    return document;
  }

 private:
  std::filesystem::path baseDir_;
  std::optional<std::string> problem_;
};

// Gives "/v3/api" for "v3/api" and "/" for an empty path; a path that has its slash is unchanged.
// The catalog joins the result to the route's path, so the slash must be there.
std::string WithLeadingSlash(std::string path) { return (path.empty() || path.front() != '/') ? "/" + path : path; }

App ReadApp(Reader& reader, const Json& value, const std::string& where) {
  App app;
  if (!reader.Object(value, where,
                     {"guid", "name", "state", "buildpack", "detected_buildpack", "routes", "environment_json",
                      "document", "env_broken", "memory", "instances", "disk_quota"})) {
    return app;
  }
  app.guid = reader.Text(value, "guid", where, true);
  app.name = reader.Text(value, "name", where, true);
  // Text returns an empty string for an absent key, which would wipe the default state; hence the
  // test.
  if (value.contains("state")) app.state = reader.Text(value, "state", where);
  app.buildpack = reader.Text(value, "buildpack", where);
  app.detectedBuildpack = reader.Text(value, "detected_buildpack", where);
  app.routes = reader.TextList(value, "routes", where);
  // The current member value is passed as the fallback, so an absent key keeps the default set in
  // App.
  app.memory = reader.Integer(value, "memory", where, app.memory);
  app.instances = reader.Integer(value, "instances", where, app.instances);
  app.diskQuota = reader.Integer(value, "disk_quota", where, app.diskQuota);
  // This has to be read before the document below, whose path can come from OPENAPI_SPEC in the
  // environment.
  if (value.contains("environment_json")) {
    if (value["environment_json"].is_object()) {
      app.environment = value["environment_json"];
    } else {
      reader.Fail(where + ".environment_json", "expected an object");
    }
  }
  if (value.contains("document")) {
    app.document = reader.ReadDocument(value["document"], where + ".document", {"path"});
    // The path is the first of these that is not empty: the "path" key, OPENAPI_SPEC, a name
    // chosen by content type. With OPENAPI_SPEC set to "docs/api.json" and no "path", documentPath
    // becomes "/docs/api.json".
    std::string path = app.document ? reader.Text(value["document"], "path", where + ".document") : std::string{};
    if (path.empty() && app.environment.contains("OPENAPI_SPEC") && app.environment["OPENAPI_SPEC"].is_string()) {
      path = app.environment["OPENAPI_SPEC"].get<std::string>();
    }
    if (path.empty() && app.document) {
      path = app.document->contentType.find("json") != std::string::npos ? "/openapi.json" : "/openapi.yaml";
    }
    app.documentPath = WithLeadingSlash(path);
  }
  if (value.contains("env_broken")) {
    const Json& broken = value["env_broken"];
    const std::string at = where + ".env_broken";
    // True means a failure with EnvFailure's defaults, false means none, and an object changes
    // just the fields it names: {"status": 503} keeps the default code, description and error
    // code.
    if (broken.is_boolean()) {
      if (broken.get<bool>()) app.envFailure = EnvFailure{};
    } else if (reader.Object(broken, at, {"status", "code", "description", "error_code"})) {
      EnvFailure failure;
      failure.status = static_cast<int>(reader.Integer(broken, "status", at, failure.status));
      failure.code = reader.Integer(broken, "code", at, failure.code);
      if (broken.contains("description")) failure.description = reader.Text(broken, "description", at);
      if (broken.contains("error_code")) failure.errorCode = reader.Text(broken, "error_code", at);
      if (failure.status < 100 || failure.status > 599) reader.Fail(at + ".status", "expected an HTTP status");
      app.envFailure = failure;
    }
  }
  return app;
}

// A plain string is short for an object without a user: "abc" reads like {"token": "abc"}. The
// user then stays empty, which CheckReferences accepts.
std::vector<RefreshGrant> ReadGrants(Reader& reader, const Json& auth, const char* key) {
  std::vector<RefreshGrant> grants;
  const Json& list = reader.List(auth, key, "auth");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = std::string("auth.") + key + "[" + std::to_string(i) + "]";
    if (list[i].is_string()) {
      grants.push_back({list[i].get<std::string>(), {}});
    } else if (reader.Object(list[i], where, {"token", "user"})) {
      grants.push_back({reader.Text(list[i], "token", where, true), reader.Text(list[i], "user", where)});
    }
  }
  return grants;
}

AuthSettings ReadAuth(Reader& reader, const Json& root) {
  AuthSettings auth;
  if (!root.contains("auth")) return auth;
  const Json& value = root["auth"];
  if (!reader.Object(value, "auth",
                     {"access_tokens", "uaa_refresh_tokens", "iam_refresh_tokens", "issued_tokens_expire_after",
                      "single_use_refresh_tokens", "iam_client_secret"})) {
    return auth;
  }
  const Json& tokens = reader.List(value, "access_tokens", "auth");
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string where = "auth.access_tokens[" + std::to_string(i) + "]";
    if (tokens[i].is_string()) {
      auth.accessTokens.push_back({tokens[i].get<std::string>(), {}, 0});
    } else if (reader.Object(tokens[i], where, {"token", "user", "expires_after"})) {
      auth.accessTokens.push_back({reader.Text(tokens[i], "token", where, true), reader.Text(tokens[i], "user", where),
                                   reader.Count(tokens[i], "expires_after", where)});
    }
  }
  auth.uaaRefreshTokens = ReadGrants(reader, value, "uaa_refresh_tokens");
  auth.iamRefreshTokens = ReadGrants(reader, value, "iam_refresh_tokens");
  auth.issuedTokensExpireAfter = reader.Count(value, "issued_tokens_expire_after", "auth");
  auth.singleUseRefreshTokens = reader.Flag(value, "single_use_refresh_tokens", "auth");
  if (value.contains("iam_client_secret")) auth.iamClientSecret = reader.Text(value, "iam_client_secret", "auth");
  return auth;
}

RouteOverride ReadOverride(Reader& reader, const Json& value, const std::string& where) {
  RouteOverride rule;
  if (!reader.Object(value, where, {"method", "service", "path", "status", "body", "content_type", "times"})) {
    return rule;
  }
  rule.method = reader.Text(value, "method", where);
  // Upper case lets "get" in a fixture name the same method as "GET".
  std::transform(rule.method.begin(), rule.method.end(), rule.method.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  rule.service = reader.Text(value, "service", where);
  // "*" and an absent service are both stored as empty, which also skips the check against
  // kServiceNames.
  if (rule.service == "*") rule.service.clear();
  if (!rule.service.empty() && !kServiceNames.contains(rule.service)) {
    reader.Fail(where + ".service", "expected one of devservice, cf, api, uaa, iam, app");
  }
  rule.pathPattern = reader.Text(value, "path", where, true);
  rule.status = static_cast<int>(reader.Integer(value, "status", where, 200));
  if (rule.status < 100 || rule.status > 599) reader.Fail(where + ".status", "expected an HTTP status");
  // Text is sent as written; another JSON value, null included, is serialised without spaces, so
  // {"a": 1} becomes {"a":1}. Each case sets its own content type, and "content_type" is read
  // afterwards so that it wins.
  if (value.contains("body")) {
    if (value["body"].is_string()) {
      rule.body = value["body"].get<std::string>();
      rule.contentType = "text/plain; charset=utf-8";
    } else {
      rule.body = value["body"].dump(-1, ' ', false, Json::error_handler_t::replace);
      rule.contentType = "application/json";
    }
  }
  if (value.contains("content_type")) rule.contentType = reader.Text(value, "content_type", where);
  if (value.contains("times")) rule.times = reader.Count(value, "times", where);
  return rule;
}

// References between records must resolve, and identifiers must be unique.
void CheckReferences(Reader& reader, const Fixture& fixture) {
  std::set<std::string> guids;
  // One set serves orgs, spaces, apps and users, so an org and an app cannot share a guid either.
  // Empty guids are skipped, or two of them would be reported as a duplicate.
  auto unique = [&](const std::string& guid, const std::string& what) {
    if (!guid.empty() && !guids.insert(guid).second) reader.Fail(what, "guid '" + guid + "' is used twice");
  };
  for (const auto& org : fixture.orgs) unique(org.guid, "orgs");
  for (const auto& space : fixture.spaces) {
    unique(space.guid, "spaces");
    if (!fixture.FindOrg(space.orgGuid)) reader.Fail("spaces", "space '" + space.name + "' names an unknown org");
    for (const auto& app : space.apps) unique(app.guid, "apps");
  }
  for (const auto& user : fixture.users) {
    unique(user.guid, "users");
    for (const auto& guid : user.spaceGuids) {
      if (!fixture.FindSpace(guid)) reader.Fail("users", "user '" + user.name + "' names an unknown space '" + guid + "'");
    }
  }
  auto knownUser = [&](const std::string& guid, const std::string& what) {
    if (!guid.empty() && !fixture.FindUser(guid)) reader.Fail(what, "unknown user '" + guid + "'");
  };
  for (const auto& token : fixture.auth.accessTokens) knownUser(token.userGuid, "auth.access_tokens");
  for (const auto& grant : fixture.auth.uaaRefreshTokens) knownUser(grant.userGuid, "auth.uaa_refresh_tokens");
  for (const auto& grant : fixture.auth.iamRefreshTokens) knownUser(grant.userGuid, "auth.iam_refresh_tokens");
}

}  // namespace

const User* Fixture::FindUser(std::string_view guid) const {
  for (const auto& user : users) {
    if (user.guid == guid) return &user;
  }
  return nullptr;
}

const Space* Fixture::FindSpace(std::string_view guid) const {
  for (const auto& space : spaces) {
    if (space.guid == guid) return &space;
  }
  return nullptr;
}

const Org* Fixture::FindOrg(std::string_view guid) const {
  for (const auto& org : orgs) {
    if (org.guid == guid) return &org;
  }
  return nullptr;
}

// Both pointers are set or both are null, so testing either one is enough.
std::pair<const App*, const Space*> Fixture::FindApp(std::string_view guid) const {
  for (const auto& space : spaces) {
    for (const auto& app : space.apps) {
      if (app.guid == guid) return {&app, &space};
    }
  }
  return {nullptr, nullptr};
}

vantle::Result<Fixture> ParseFixture(std::string_view jsonText, const std::filesystem::path& baseDir) {
  auto root = ParseJson(jsonText);
  if (!root) return vantle::Fail("fixture: not valid JSON: " + root.error().message);
  Reader reader(baseDir);
  Fixture fixture;
  // Stops at once, unlike the later steps: the sections below are looked up by key, which needs an
  // object.
  if (!reader.Object(*root, "", {"orgs", "users", "spaces", "documents", "auth", "jobs", "overrides"})) {
    return vantle::Fail(reader.Problem());
  }
  const Json& orgs = reader.List(*root, "orgs", "fixture");
  for (std::size_t i = 0; i < orgs.size(); ++i) {
    const std::string where = "orgs[" + std::to_string(i) + "]";
    if (reader.Object(orgs[i], where, {"guid", "name"})) {
      fixture.orgs.push_back({reader.Text(orgs[i], "guid", where, true), reader.Text(orgs[i], "name", where, true)});
    }
  }
  const Json& users = reader.List(*root, "users", "fixture");
  for (std::size_t i = 0; i < users.size(); ++i) {
    const std::string where = "users[" + std::to_string(i) + "]";
    if (!reader.Object(users[i], where, {"guid", "name", "email", "account", "spaces"})) continue;
    // A braced list is evaluated left to right, so a user without guid and name is reported for
    // the missing guid. The order must also follow User's fields, as several are plain text that
    // could be swapped unnoticed.
    fixture.users.push_back({reader.Text(users[i], "guid", where, true), reader.Text(users[i], "name", where, true),
                             reader.Text(users[i], "email", where), reader.Text(users[i], "account", where),
                             reader.TextList(users[i], "spaces", where)});
  }
  const Json& spaces = reader.List(*root, "spaces", "fixture");
  for (std::size_t i = 0; i < spaces.size(); ++i) {
    const std::string where = "spaces[" + std::to_string(i) + "]";
    if (!reader.Object(spaces[i], where, {"guid", "name", "org", "apps"})) continue;
    Space space{reader.Text(spaces[i], "guid", where, true), reader.Text(spaces[i], "name", where, true),
                reader.Text(spaces[i], "org", where, true), {}};
    const Json& apps = reader.List(spaces[i], "apps", where);
    for (std::size_t k = 0; k < apps.size(); ++k) {
      space.apps.push_back(ReadApp(reader, apps[k], where + ".apps[" + std::to_string(k) + "]"));
    }
    fixture.spaces.push_back(std::move(space));
  }
  const Json& documents = reader.List(*root, "documents", "fixture");
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const std::string where = "documents[" + std::to_string(i) + "]";
    // ReadDocument accepts "url" but does not return it, so it is read here. The is_object test
    // avoids a key lookup in another kind of value; ReadDocument then reports the wrong type.
    const std::string url = documents[i].is_object() ? reader.Text(documents[i], "url", where, true) : std::string{};
    if (auto document = reader.ReadDocument(documents[i], where, {"url"})) {
      fixture.documents.push_back({url, std::move(*document)});
    }
  }
  fixture.auth = ReadAuth(reader, *root);
  if (root->contains("jobs") && reader.Object((*root)["jobs"], "jobs", {"polls"}) && (*root)["jobs"].contains("polls")) {
    const Json& polls = (*root)["jobs"]["polls"];
    if (reader.Object(polls, "jobs.polls", {"NOT_STARTED", "VALIDATING_SPEC", "RUNNING"})) {
      // Once "polls" is given, a state it leaves out counts as 0 and not as the default:
      // {"RUNNING": 2} gives 0, 0 and 2.
      fixture.jobPolls = {reader.Count(polls, "NOT_STARTED", "jobs.polls"),
                          reader.Count(polls, "VALIDATING_SPEC", "jobs.polls"),
                          reader.Count(polls, "RUNNING", "jobs.polls")};
    }
  }
  const Json& overrides = reader.List(*root, "overrides", "fixture");
  for (std::size_t i = 0; i < overrides.size(); ++i) {
    fixture.overrides.push_back(ReadOverride(reader, overrides[i], "overrides[" + std::to_string(i) + "]"));
  }
  // Links are checked on fully read records, so a mistyped value is reported before an unknown
  // guid.
  if (reader.Ok()) CheckReferences(reader, fixture);
  if (!reader.Ok()) return vantle::Fail(reader.Problem());
  return fixture;
}

vantle::Result<Fixture> LoadFixture(const std::filesystem::path& file) {
  auto text = ReadWholeFile(file);
  if (!text) return vantle::Fail("cannot read the fixture '" + file.string() + "'");
  // Passing the fixture's own folder makes "file" entries relative to it: "docs/a.yaml" in
  // "fixtures/f.json" reads "fixtures/docs/a.yaml".
  return ParseFixture(*text, file.parent_path());
}

}  // namespace corvel::devservice
