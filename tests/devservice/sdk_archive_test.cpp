// The SDK archives: a folder named after the SDK with a README, the document
// and one client source file per platform.
#include <gtest/gtest.h>

#include "document_parser.hpp"
#include "identifiers.hpp"
#include "sdk_archive.hpp"
#include "stand_in.hpp"

namespace corvel::devservice::testing {
namespace {

constexpr const char* kDocument = R"({"openapi": "3.0.3", "info": {"title": "Shop", "version": "2"},
  "servers": [{"url": "https://shop.example.com/api"}],
  "paths": {
    "/items": {"get": {"operationId": "list-items", "responses": {"200": {"description": "ok"}}},
               "post": {"responses": {"201": {"description": "made"}}}},
    "/items/{id}": {"delete": {"operationId": "delete", "summary": "Ends \u2028 here\\u000a",
                               "responses": {"204": {"description": "gone"}}}}}})";

TEST(SdkArchive, HoldsAClientWithOneFunctionPerOperationForEachPlatform) {
  struct Case {
    Platform platform;
    const char* sourcePath;
    std::vector<const char*> functions;
  };
  // Names follow each language's casing: list-items is ListItems in Go and listItems in
  // JavaScript. The post on /items has no operationId, so its name is built from method and path,
  // and delete, a reserved word in JavaScript, becomes deleteOperation there. The last row checks
  // the import that Swift needs for URL requests off Apple platforms.
  const Case cases[] = {
      {Platform::Go, "client.go", {"func (c *Client) ListItems(", "func (c *Client) PostItems(", "func (c *Client) Delete("}},
      {Platform::Js, "index.js", {"  listItems(params", "  postItems(params", "  deleteOperation(params"}},
      {Platform::Android, "src/main/java/shop/ShopClient.java",
       {"public Response listItems(", "public Response postItems(", "public Response delete("}},
      {Platform::IosSwift, "Sources/ShopClient/ShopClient.swift",
       {"public func listItems(", "public func postItems(", "public func delete("}},
      {Platform::ServerSwift, "Sources/ShopClient/ShopClient.swift", {"import FoundationNetworking"}},
  };
  auto document = ParseDocument(kDocument);
  ASSERT_TRUE(document);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(PlatformIdentifier(c.platform)));
    const auto archive = BuildSdkArchive({"Shop", c.platform, kDocument, *document});
    ASSERT_TRUE(archive) << archive.error().message;
    const auto entries = UnzipEntries(*archive);
    const auto source = std::find_if(entries.begin(), entries.end(),
                                     [&](const auto& entry) { return entry.first == std::string("Shop/") + c.sourcePath; });
    // Fatal, because the lines below dereference the iterator.
    ASSERT_NE(source, entries.end());
    for (const char* function : c.functions) EXPECT_NE(source->second.find(function), std::string::npos) << function;
    // Every operation's method and path is in the source; comments stay on one line.
    EXPECT_NE(source->second.find("\"DELETE\", \"/items/{id}\""), std::string::npos);
    // The line separator has become a space, hence three in a row, and the backslash is doubled so
    // that Java sees no Unicode escape.
    EXPECT_NE(source->second.find("Ends   here\\\\u000a"), std::string::npos);
    // Fixed indexes instead of a lookup, so the order of the entries is checked too.
    EXPECT_EQ(entries[1].first, "Shop/README.md");
    EXPECT_EQ(entries[2].first, "Shop/openapi.json");
    EXPECT_EQ(entries[2].second, kDocument);
  }
}

TEST(SdkArchive, NamesAreMadeSafe) {
  struct Case {
    const char* sdkName;
    const char* folder;
    const char* type;
    const char* package;
  };
  // In ../../etc each slash turns into an underscore and the leading dots go, which leaves
  // _.._etc, a single folder name. A name of dots alone leaves nothing and gets the defaults.
  // Identifiers cannot start with a digit, so 9lives gains a prefix in the type and the package
  // but not in the folder.
  const Case cases[] = {
      {"MyApi", "MyApi", "MyApiClient", "myapi"},
      {"my api-2", "my_api-2", "MyApi2Client", "myapi2"},
      {"../../etc", "_.._etc", "EtcClient", "etc"},
      {"...", "sdk", "ApiClient", "sdk"},
      {"9lives", "9lives", "Api9livesClient", "sdk9lives"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderName(c.sdkName), c.folder);
    EXPECT_EQ(ClientTypeName(c.sdkName), c.type);
    EXPECT_EQ(PackageName(c.sdkName), c.package);
  }
}

}  // namespace
}  // namespace corvel::devservice::testing
