// The stand-in's world, loaded from a JSON fixture: organisations, users,
// spaces and their applications, published documents, tokens, job pacing and
// response overrides. The format is described in README.md.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostlib/common/error.hpp"
#include "json_text.hpp"

namespace corvel::devservice {

struct Document {
  std::string text;
  std::string contentType;  // what the document's route answers with
  std::string origin;       // the file it came from, or "inline"
};

// The error body an application's environment request answers with.
struct EnvFailure {
  int status = 500;
  long long code = 10001;
  std::string description = "An unknown error occurred.";
  std::string errorCode = "CF-UnknownError";
};

struct App {
  std::string guid;
  std::string name;
  std::string state = "STARTED";
  std::string buildpack;
  std::string detectedBuildpack;
  std::vector<std::string> routes;  // "host[:port][/path]"; "{{port}}" and "{{tls_port}}" are expanded
  Json environment = Json::object();
  std::optional<Document> document;
  std::string documentPath;  // where `document` is served on each route
  std::optional<EnvFailure> envFailure;
  long long memory = 256;
  long long instances = 1;
  long long diskQuota = 1024;
};

struct Space {
  std::string guid;
  std::string name;
  std::string orgGuid;
  std::vector<App> apps;
};

struct Org {
  std::string guid;
  std::string name;
};

struct User {
  std::string guid;
  std::string name;
  std::string email;
  std::string account;  // the billing account named in IAM tokens
  std::vector<std::string> spaceGuids;
};

struct PublishedDocument {
  std::string url;
  Document document;
};

struct StaticToken {
  std::string token;
  std::string userGuid;  // empty: the token stands for nobody in particular
  int expiresAfter = 0;  // accepted this many times; 0 for ever
};

struct RefreshGrant {
  std::string token;
  std::string userGuid;
};

struct AuthSettings {
  std::vector<StaticToken> accessTokens;
  std::vector<RefreshGrant> uaaRefreshTokens;
  std::vector<RefreshGrant> iamRefreshTokens;
  int issuedTokensExpireAfter = 0;
  // A refresh token is good for one refresh, as with token servers that rotate them.
  bool singleUseRefreshTokens = false;
  std::optional<std::string> iamClientSecret;
};

// How many status polls a job answers in each working stage before it moves on.
struct JobPolls {
  int notStarted = 0;
  int validatingSpec = 0;
  int running = 0;
};

struct RouteOverride {
  std::string method;       // empty: any
  std::string service;      // "devservice", "cf", "api", "uaa", "iam", "app"; empty: any
  std::string pathPattern;  // "*" matches within one path segment, "**" across segments
  int status = 200;
  std::string body;
  std::string contentType;
  std::optional<int> times;  // only for the first matching requests
};

struct Fixture {
  std::vector<Org> orgs;
  std::vector<User> users;
  std::vector<Space> spaces;
  std::vector<PublishedDocument> documents;
  AuthSettings auth;
  JobPolls jobPolls;
  std::vector<RouteOverride> overrides;

  const User* FindUser(std::string_view guid) const;
  const Space* FindSpace(std::string_view guid) const;
  const Org* FindOrg(std::string_view guid) const;
  // The application and the space that holds it.
  std::pair<const App*, const Space*> FindApp(std::string_view guid) const;
};

vantle::Result<Fixture> LoadFixture(const std::filesystem::path& file);

// `baseDir` anchors the relative file names of documents.
vantle::Result<Fixture> ParseFixture(std::string_view jsonText, const std::filesystem::path& baseDir);

}  // namespace corvel::devservice
