#include <gtest/gtest.h>

#include <map>
#include <string>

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
    server_.Start();
    transport_ = vantle::http::NewCurlTransport();
  }

  vantle::Result<std::optional<std::string>> Bundle(const std::string& ref, const std::string& contentType) {
    const std::string root = "openapi: 3.0.3\npaths: {}\ncomponents:\n  schemas:\n    A: {$ref: '" + ref + "'}\n";
    return BundleServedDocument(RootURL(), root, contentType, *transport_);
  }

  std::string RootURL() const { return server_.URL() + "/api/openapi.yaml"; }

  corvel::testing::TestServer server_;
  corvel::testing::RequestLog log_;
  std::unique_ptr<vantle::http::Transport> transport_;
};

TEST_F(ServedDocument, SameOriginReferencesAreFetchedAndBundledInTheSniffedFormat) {
  auto bundled = Bundle("schemas/pet.yaml#/Pet", "application/json");
  ASSERT_TRUE(bundled) << bundled.error().message;
  ASSERT_TRUE(bundled->has_value());
  auto tree = vantle::json::Parse(**bundled);
  ASSERT_TRUE(tree) << **bundled;
  EXPECT_EQ(nlohmann::json::parse(tree->dump()), nlohmann::json::parse(R"({"openapi":"3.0.3","paths":{},
      "components":{"schemas":{"A":{"type":"object","properties":{"tag":{"$ref":"#/components/schemas/tag"}}},
      "tag":{"type":"string"}}}})"));
  EXPECT_EQ(log_.All().size(), 2u);
}

TEST_F(ServedDocument, OtherOriginsAreLeftAsTheyAre) {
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
      {"schemas/pet.txt", "names a file that is not .yaml, .yml or .json"},
      {"missing.yaml", "names a document that cannot be fetched: status 404"},
  };
  for (const auto& [ref, reason] : refusals) {
    auto bundled = Bundle(ref, "text/x-yaml; charset=utf-8");
    ASSERT_FALSE(bundled) << ref;
    EXPECT_EQ(bundled.error().message, RootURL() + ": $ref '" + ref + "' " + reason);
  }
  EXPECT_TRUE(log_.All().empty()) << "a refused reference is never fetched";
}

}  // namespace
}  // namespace corvel::bundle
