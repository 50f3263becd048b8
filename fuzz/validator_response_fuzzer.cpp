// Validator client: its verdict on the developer service's answers and the
// words `validate` gives it, with the answers, the host's API endpoint and the
// organisation taken from the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corvel/api/openapi_validator.hpp"
#include "corvel/commands/service_text.hpp"
#include "support/check.hpp"
#include "support/fuzz_input.hpp"
#include "support/scripted_transport.hpp"
#include "support/service_setup.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvel::fuzz::PrepareServiceClients();
  return 0;
}

// Input: a choice byte (operation, refresh outcome), then NUL-separated: the API
// endpoint, the organisation, the document URL or text, and the answers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = corvel::fuzz::AsText(data, size);
  const auto choice = corvel::fuzz::TakeChoice(input, 6);
  const auto parts = corvel::fuzz::SplitParts(input, 8);
  auto part = [&](std::size_t i) { return i < parts.size() ? std::string(parts[i]) : std::string(); };

  corvel::fuzz::ScriptedTransport transport(
      parts.size() > 3 ? std::vector<std::string_view>(parts.begin() + 3, parts.end())
                       : std::vector<std::string_view>{});
  auto validator = corvel::api::NewOpenAPIValidator(transport, part(0), part(1), "bearer token",
                                                    corvel::fuzz::Refresh(choice % 2 == 0), corvel::fuzz::Settings());
  corvel::api::Verdict verdict;
  switch (choice / 2) {
    case 0: verdict = validator->Validate(corvel::api::DocumentURL{part(2)}); break;
    case 1: verdict = validator->Validate(corvel::api::ServedDocument{part(2), "application/json"}); break;
    default: verdict = validator->Validate(corvel::api::RequestFile{part(2), "spec.json"}); break;
  }
  FUZZ_CHECK(verdict.Valid() || !corvel::commands::VerdictText(verdict).empty(), "a failed validation says why");
  FUZZ_CHECK(!verdict.Valid() || verdict.Judged(), "a valid document was judged");
  return 0;
}
