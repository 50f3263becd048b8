// Cloud Foundry client: the listing of a space's applications, each
// application's environment and its OpenAPI document, and the space lookup,
// with every answer of the Cloud Foundry API and of the validator taken from
// the input.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "corvel/api/cloud_foundry_api.hpp"
#include "corvel/api/openapi_validator.hpp"
#include "corvel/commands/app_table.hpp"
#include "support/check.hpp"
#include "support/fuzz_input.hpp"
#include "support/scripted_transport.hpp"
#include "support/service_setup.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvel::fuzz::PrepareServiceClients();
  return 0;
}

// Input: a choice byte (operation, refresh outcome), then NUL-separated: the API
// endpoint, a name (application or space), and the answers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = corvel::fuzz::AsText(data, size);
  const auto choice = corvel::fuzz::TakeChoice(input, 8);
  const auto parts = corvel::fuzz::SplitParts(input, 40);
  auto part = [&](std::size_t i) { return i < parts.size() ? std::string(parts[i]) : std::string(); };

  corvel::fuzz::ScriptedTransport transport(
      parts.size() > 2 ? std::vector<std::string_view>(parts.begin() + 2, parts.end())
                       : std::vector<std::string_view>{});
  const auto refresh = corvel::fuzz::Refresh(choice % 2 == 0);
  const corvel::api::ClientSettings settings = corvel::fuzz::Settings();
  auto validator = corvel::api::NewOpenAPIValidator(transport, part(0), "org", "bearer token", refresh, settings);
  auto client = corvel::api::NewCloudFoundryAPI(transport, part(0), "bearer token", refresh, settings);

  switch (choice / 2) {
    case 0:
    case 1: {
      std::ostringstream shown;
      auto table = corvel::commands::ValidatedAppsTable({*client, *validator, transport}, "space-guid",
                                                        choice / 2 == 0, shown);
      if (table) {
        if (*table != nullptr) (*table)->Print();
      } else {
        FUZZ_CHECK(!table.error().message.empty(), "a failed listing says why");
      }
      break;
    }
    case 2: {
      const auto app = client->FindApp(part(1), "space-guid");
      FUZZ_CHECK(app || !app.error().message.empty(), "a failed lookup says why");
      if (app && *app) {
        const auto document = client->GetAppDocument(**app);
        FUZZ_CHECK(!corvel::commands::AppDocumentText(document, part(1)).empty(), "a document has its words");
      }
      break;
    }
    default: {
      const auto guid = client->GetSpaceGUID(part(0), part(1), "user-guid");
      FUZZ_CHECK(guid || !guid.error().message.empty(), "a failed lookup says why");
      (void)corvel::commands::RuntimeName(part(1), part(0));
      (void)corvel::commands::ShortAppName(part(1));
      break;
    }
  }
  return 0;
}
