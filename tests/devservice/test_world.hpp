// A small fixture shared by the tests: two users in two organisations, three
// spaces, applications in every state, published documents and tokens.
#pragma once

namespace corvel::devservice::testing {

// Meets what OpenAPI 3.0 requires: a title, a version and responses for both operations. It is a
// raw string, so the line breaks and indentation are part of the YAML and must not be reformatted.
inline constexpr const char* kValidYaml = R"(openapi: 3.0.3
info:
  title: Pets
  version: 1.0.0
paths:
  /pets:
    get:
      operationId: listPets
      responses:
        "200":
          description: all pets
  /pets/{petId}:
    delete:
      operationId: deletePet
      responses:
        "204":
          description: gone
)";

// Parses as YAML but breaks the OpenAPI schema in two places: info has no title and the get
// operation has no responses.
inline constexpr const char* kInvalidYaml = R"(openapi: 3.0.3
info:
  version: 1.0.0
paths:
  /pets:
    get:
      operationId: listPets
)";

// Parts refer to each other by guid, so renaming one means changing its users too. Two spaces are
// called dev, one in each organisation, so a lookup by name alone is ambiguous. The \n and \"
// sequences reach the JSON parser as written, because the C++ literal is raw. The text of app-ok
// is kValidYaml without its delete operation, while broken.yaml lacks a title and has a path
// without the leading slash. One access token is a bare string with no user. A test that starts a
// StandIn from this text throws if it no longer parses.
inline constexpr const char* kWorld = R"({
  "orgs": [{"guid": "org-1", "name": "demo-org"}, {"guid": "org-2", "name": "other-org"}],
  "users": [
    {"guid": "user-1", "name": "ada@example.com", "email": "ada@example.com", "account": "acct-1",
     "spaces": ["space-dev", "space-empty"]},
    {"guid": "user-2", "name": "bob@example.com", "email": "bob@example.com", "spaces": ["space-other"]}
  ],
  "spaces": [
    {"guid": "space-dev", "name": "dev", "org": "org-1", "apps": [
      {"guid": "app-ok", "name": "pets", "state": "STARTED", "detected_buildpack": "liberty-for-java",
       "routes": ["pets.apps.localhost:{{port}}"], "environment_json": {"OPENAPI_SPEC": "/openapi.yaml"},
       "document": {"text": "openapi: 3.0.3\ninfo:\n  title: Pets\n  version: 1.0.0\npaths:\n  /pets:\n    get:\n      operationId: listPets\n      responses:\n        \"200\":\n          description: all pets\n"}},
      {"guid": "app-stopped", "name": "sleepy", "state": "STOPPED", "buildpack": "go_buildpack",
       "routes": ["sleepy.apps.localhost"], "environment_json": {"OPENAPI_SPEC": "/openapi.json"},
       "document": {"json": {"swagger": "2.0"}}},
      {"guid": "app-broken", "name": "broken", "state": "STARTED", "buildpack": "nodejs_buildpack",
       "routes": ["broken.apps.localhost"], "env_broken": true}
    ]},
    {"guid": "space-empty", "name": "empty", "org": "org-1"},
    {"guid": "space-other", "name": "dev", "org": "org-2", "apps": [
      {"guid": "app-other", "name": "theirs", "routes": ["theirs.apps.localhost"]}
    ]}
  ],
  "documents": [
    {"url": "https://specs.localhost/pets.json", "json": {"swagger": "2.0", "info": {"title": "Pets", "version": "2"},
      "paths": {"/pets": {"get": {"operationId": "listPets", "responses": {"200": {"description": "ok"}}}}}}},
    {"url": "https://specs.localhost/broken.yaml", "text": "openapi: 3.0.3\ninfo:\n  version: 1.0.0\npaths:\n  pets: {}\n"}
  ],
  "auth": {
    "access_tokens": [
      {"token": "token-ada", "user": "user-1"},
      {"token": "token-limited", "user": "user-1", "expires_after": 2},
      "token-anyone"
    ],
    "uaa_refresh_tokens": [{"token": "uaa-refresh-ada", "user": "user-1"}],
    "iam_refresh_tokens": [{"token": "iam-refresh-ada", "user": "user-1"}],
    "iam_client_secret": "s3"
  },
  "jobs": {"polls": {"NOT_STARTED": 1, "VALIDATING_SPEC": 1, "RUNNING": 2}}
})";

}  // namespace corvel::devservice::testing
