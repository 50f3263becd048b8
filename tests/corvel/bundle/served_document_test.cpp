/*
 * Bundles a small OpenAPI root against a local HTTP server and checks both the outcome and the
 * requests that reached the server. SetUp registers handlers that log a request before answering
 * it, then starts the server and creates the transport. The root's text is handed to
 * BundleServedDocument together with its URL, so the log holds requests for references and not for
 * the root. A test passes one reference to Bundle and gets a bundled text, an empty optional for a
 * document left as it is, or an error whose whole message is compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "corvel/bundle/bundle_document.hpp"
#include "corvel/bundle/yaml_reader.hpp"
#include "hostlib/common/json_reader.hpp"
#include "hostlib/http/test_server.hpp"

namespace corvel::bundle {
namespace {

// A local server publishing a document under /api/ and files around it.
class ServedDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    // The secret and the hidden file are really served, so a check that let a reference through to
    // them would show up as a logged request and not as a mere 404.
    for (const auto& [path, body] : std::map<std::string, std::string>{
             {"/api/schemas/pet.yaml", "Pet: {type: object, properties: {tag: {$ref: 'tag.json'}}}\n"},
             {"/api/schemas/tag.json", R"({"type":"string"})"},
             {"/api/.hidden/x.yaml", "a: 1\n"},
             {"/secret.yaml", "a: 1\n"}}) {
      server_->Get(path, [this, body](const httplib::Request& request, httplib::Response& response) {
        log_.Add(request);
        response.set_content(body, "text/plain");
      });
    }
    // Redirects, each to be checked before it is followed.
    for (const auto& [path, location] : std::map<std::string, std::string>{
             {"/api/schemas/moved.yaml", "pet.yaml"},
             {"/api/schemas/hop1.yaml", "hop2.yaml"},
             {"/api/schemas/hop2.yaml", "../schemas/hop3.yaml"},
             {"/api/schemas/hop3.yaml", "/api/schemas/hop4.yaml"},
             {"/api/schemas/hop4.yaml", "SERVER/api/schemas/hop5.yaml"},
             {"/api/schemas/hop5.yaml", "pet.yaml"},
             {"/api/schemas/loop.yaml", "loop.yaml"},
             {"/api/schemas/up.yaml", "../../secret.yaml"},
             {"/api/schemas/hidden.yaml", "../.hidden/x.yaml"},
             {"/api/schemas/away.yaml", "AWAY/api/schemas/back.yaml"},
             {"/api/schemas/back.yaml", "pet.yaml"}}) {
      server_->Get(path, [this, location](const httplib::Request& request, httplib::Response& response) {
        log_.Add(request);
        std::string target = location;
        if (target.starts_with("AWAY")) target = server_.URL("localhost") + target.substr(4);
        if (target.starts_with("SERVER")) target = server_.URL() + target.substr(6);
        response.set_redirect(target, 302);
      });
    }
    // Bodies larger than what is left of the budget: one that says so, one that never ends.
    server_->Get("/api/announced.yaml", [this](const httplib::Request& request, httplib::Response& response) {
      log_.Add(request);
      // Announces a length of 1 GiB. The last argument of the write keeps the body from running
      // past that length, whatever offset the provider is called with.
      response.set_content_provider(std::size_t{1} << 30, "text/plain",
                                    [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      const std::string block(64 * 1024, 'a');
                                      return sink.write(block.data(), std::min(block.size(), (std::size_t{1} << 30) - offset));
                                    });
    });
    server_->Get("/api/endless.yaml", [this](const httplib::Request& request, httplib::Response& response) {
      log_.Add(request);
      // A chunked body carries no length in advance, and sink.done() is never called, so it ends
      // only when the client stops reading and the write fails.
      response.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
        const std::string block(256 * 1024, 'a');
        return sink.write(block.data(), block.size());
      });
    });
    server_.Start();
    transport_ = vantle::http::NewCurlTransport();
  }

  // The paths requested, from the `from`th request on.
  std::vector<std::string> Requested(std::size_t from) const {
    std::vector<std::string> paths;
    const auto all = log_.All();
    for (std::size_t i = from; i < all.size(); ++i) paths.push_back(all[i].path);
    return paths;
  }

  // Puts the reference inside single quotes in the YAML root, so it must not contain one itself.
  // Needs the transport that SetUp creates.
  vantle::Result<std::optional<std::string>> Bundle(const std::string& ref, const std::string& contentType) {
    const std::string root = "openapi: 3.0.3\npaths: {}\ncomponents:\n  schemas:\n    A: {$ref: '" + ref + "'}\n";
    return BundleServedDocument(RootURL(), root, contentType, *transport_);
  }

  // No handler serves this path. It fixes the base for relative references and makes /api/ the
  // folder they may not leave.
  std::string RootURL() const { return server_.URL() + "/api/openapi.yaml"; }

  corvel::testing::TestServer server_;
  corvel::testing::RequestLog log_;
  std::unique_ptr<vantle::http::Transport> transport_;
};

// The root is YAML text, but it is passed as application/json and the result has to parse as JSON.
TEST_F(ServedDocument, SameOriginReferencesAreFetchedAndBundledInTheSniffedFormat) {
  auto bundled = Bundle("schemas/pet.yaml#/Pet", "application/json");
  ASSERT_TRUE(bundled) << bundled.error().message;
  ASSERT_TRUE(bundled->has_value());
  auto tree = vantle::json::Parse(**bundled);
  ASSERT_TRUE(tree) << **bundled;
  // Both sides go through nlohmann::json, which sorts object keys, so the order of members does
  // not matter. The pet is inlined as A, while the schema it refers to becomes a component of its
  // own.
  EXPECT_EQ(nlohmann::json::parse(tree->dump()), nlohmann::json::parse(R"({"openapi":"3.0.3","paths":{},
      "components":{"schemas":{"A":{"type":"object","properties":{"tag":{"$ref":"#/components/schemas/tag"}}},
      "tag":{"type":"string"}}}})"));
  // One request for pet.yaml and one for tag.json.
  EXPECT_EQ(log_.All().size(), 2u);
}

TEST_F(ServedDocument, OtherOriginsAreLeftAsTheyAre) {
  // The first reference has no scheme and takes that of the root's URL; the second spells it out.
  for (const std::string ref : {"//elsewhere.localhost:1/x.yaml", "http://elsewhere.localhost:1/x.yaml"}) {
    auto bundled = Bundle(ref, "text/x-yaml; charset=utf-8");
    ASSERT_TRUE(bundled) << bundled.error().message;
    EXPECT_FALSE(bundled->has_value()) << ref;
  }
  EXPECT_TRUE(log_.All().empty());
}

TEST_F(ServedDocument, RefusalsNameTheURLAndTheReference) {
  const std::map<std::string, std::string> refusals = {
      {"../secret.yaml", "leaves the folder of the document"},
      {"/secret.yaml", "leaves the folder of the document"},
      {".hidden/x.yaml", "names a hidden file or folder"},
      {"missing.yaml", "names a document that cannot be fetched: status 404"},
  };
  for (const auto& [ref, reason] : refusals) {
    auto bundled = Bundle(ref, "text/x-yaml; charset=utf-8");
    ASSERT_FALSE(bundled) << ref;
    EXPECT_EQ(bundled.error().message, RootURL() + ": $ref '" + ref + "' " + reason);
  }
  // Only handlers write to the log. missing.yaml has none, so its 404 leaves no entry here.
  EXPECT_TRUE(log_.All().empty()) << "a refused reference is never fetched";
}

struct RedirectCase {
  const char* ref;
  const char* reason;  // nothing when the reference is bundled
  std::vector<std::string> requested;
};

// The limit is tested from both sides: hop1.yaml reaches pet.yaml after exactly 5 redirects and is
// bundled, while loop.yaml is requested 6 times and the sixth answer, one redirect too many, is
// refused.
TEST_F(ServedDocument, RedirectsAreCheckedHopByHopBeforeTheyAreRequested) {
  const std::string port = std::to_string(server_.port());
  const std::vector<RedirectCase> cases = {
      {"moved.yaml", nullptr, {"/api/schemas/moved.yaml", "/api/schemas/pet.yaml", "/api/schemas/tag.json"}},
      {"hop1.yaml",
       nullptr,
       {"/api/schemas/hop1.yaml", "/api/schemas/hop2.yaml", "/api/schemas/hop3.yaml", "/api/schemas/hop4.yaml",
        "/api/schemas/hop5.yaml", "/api/schemas/pet.yaml", "/api/schemas/tag.json"}},
      {"up.yaml", "is redirected to 'http://127.0.0.1:PORT/secret.yaml', which leaves the folder of the document",
       {"/api/schemas/up.yaml"}},
      {"hidden.yaml",
       "is redirected to 'http://127.0.0.1:PORT/api/.hidden/x.yaml', which names a hidden file or folder",
       {"/api/schemas/hidden.yaml"}},
      {"away.yaml", "is redirected to 'http://localhost:PORT/api/schemas/back.yaml', which is on another server",
       {"/api/schemas/away.yaml"}},
      {"loop.yaml", "is redirected more than 5 times", std::vector<std::string>(6, "/api/schemas/loop.yaml")},
  };
  for (const RedirectCase& c : cases) {
    // The cases share one server and one log, so each compares only the requests made after this
    // point.
    const std::size_t before = log_.All().size();
    const std::string ref = "schemas/" + std::string(c.ref) + "#/Pet";
    auto bundled = Bundle(ref, "text/x-yaml; charset=utf-8");
    if (c.reason == nullptr) {
      ASSERT_TRUE(bundled) << c.ref << ": " << bundled.error().message;
      EXPECT_TRUE(bundled->has_value()) << c.ref;
    } else {
      ASSERT_FALSE(bundled) << c.ref;
      std::string reason = c.reason;
      if (const std::size_t at = reason.find("PORT"); at != std::string::npos) reason.replace(at, 4, port);
      EXPECT_EQ(bundled.error().message, RootURL() + ": $ref '" + ref + "' " + reason);
    }
    // The order counts too. For a refused redirect the list ends with the file that redirected,
    // which shows that the target was not requested.
    EXPECT_EQ(Requested(before), c.requested) << c.ref;
  }
}

// Whether the length is announced or unknown, the refusal reads the same. The endless body passes
// 64 MiB after 256 blocks of 256 KiB, so this test finishes only because the transfer is broken
// off.
TEST_F(ServedDocument, ABodyPastTheBudgetIsCutThere) {
  for (const std::string ref : {"announced.yaml", "endless.yaml"}) {
    auto bundled = Bundle(ref, "text/x-yaml; charset=utf-8");
    ASSERT_FALSE(bundled) << ref;
    EXPECT_EQ(bundled.error().message,
              RootURL() + ": $ref '" + ref + "' makes the files of the document larger than 64 MiB");
  }
}

}  // namespace
}  // namespace corvel::bundle
