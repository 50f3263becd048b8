// Generator client: a whole generation (submit, wait for the job, download) with
// every answer of the developer service, the host's API endpoint and the
// organisation taken from the input.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corvel/api/corvel_client.hpp"
#include "corvel/commands/service_text.hpp"
#include "support/check.hpp"
#include "support/fuzz_input.hpp"
#include "support/scratch_directory.hpp"
#include "support/scripted_transport.hpp"
#include "support/service_setup.hpp"

namespace {

// A wait ends after 20 pauses at most, and each poll may be repeated once after
// a token refresh.
constexpr std::size_t kMostRequestsOfAWait = 2 * 20;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvel::fuzz::PrepareServiceClients();
  (void)corvel::fuzz::ScratchDirectory();
  return 0;
}

// Input: a choice byte (submit kind, refresh outcome), then NUL-separated: the
// API endpoint, the organisation, the SDK name, the document URL or text, and
// the answers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = corvel::fuzz::AsText(data, size);
  const auto choice = corvel::fuzz::TakeChoice(input, 4);
  const auto parts = corvel::fuzz::SplitParts(input, 40);
  auto part = [&](std::size_t i) { return i < parts.size() ? std::string(parts[i]) : std::string(); };

  corvel::fuzz::ScriptedTransport transport(
      parts.size() > 4 ? std::vector<std::string_view>(parts.begin() + 4, parts.end())
                       : std::vector<std::string_view>{});
  auto client = corvel::api::NewGenerator(transport, part(0), part(1), "bearer token",
                                       corvel::fuzz::Refresh(choice % 2 == 0),
                                       corvel::fuzz::Settings());

  const auto submitted = choice / 2 == 0
                             ? client->Submit(part(2), corvel::api::DocumentURL{part(3)}, "go")
                             : client->Submit(part(2), corvel::api::ServedDocument{part(3), "text/x-yaml; charset=utf-8"}, "js");
  if (!submitted) {
    FUZZ_CHECK(!corvel::commands::GenerationFailureText(submitted.error()).empty(), "a failed submit says why");
    return 0;
  }

  const auto before = transport.requestsSent();
  const auto waited = client->WaitForSDKJobToFinish(submitted->Job.ID);
  FUZZ_CHECK(transport.requestsSent() - before <= kMostRequestsOfAWait, "a wait for a job is bounded");
  if (!waited) {
    FUZZ_CHECK(!corvel::commands::GenerationFailureText(waited.error()).empty(), "a failed wait says why");
    return 0;
  }

  corvel::fuzz::ClearScratchDirectory();
  (void)client->DownloadSDK(*submitted, corvel::fuzz::ScratchDirectory(), "sdk", "go");
  return 0;
}
