// Service records: any answer body decoded into each record the clients read
// from the developer service and the Cloud Foundry API, and the two records the
// program writes back out encoded again.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "corvel/api/error_text.hpp"
#include "corvel/models/cloud_foundry.hpp"
#include "corvel/models/developer_service.hpp"
#include "support/check.hpp"
#include "support/fuzz_input.hpp"

namespace {

using namespace corvel::models;

template <class Record>
Record DecodeAs(std::string_view body) {
  Record record;
  (void)Decode(body, record);
  return record;
}

bool IsOneJSONValue(const std::string& text) { return nlohmann::json::accept(text); }

}  // namespace

// Input: the first byte picks the record, the rest is the answer body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body = corvel::fuzz::AsText(data, size);
  switch (corvel::fuzz::TakeChoice(body, 8)) {
    case 0: {
      const auto response = DecodeAs<CorvelResponse>(body);
      // The program sends a job descriptor built from such texts.
      const auto descriptor = Encode(CorvelGeneratorJobDescriptor{response.Job.ID, {}, response.Job.URL});
      FUZZ_CHECK(IsOneJSONValue(descriptor), "a job descriptor is JSON");
      FUZZ_CHECK(IsOneJSONValue(Encode(CorvelGeneratorJobDescriptor{std::string(body), {}, std::string(body)})),
                 "a job descriptor of any texts is JSON");
      break;
    }
    case 1: (void)corvel::api::ParseErrorListText(DecodeAs<CorvelParseError>(body).Errors); break;
    case 2: (void)DecodeAs<CorvelErrorResponse>(body); break;
    case 3: (void)corvel::api::MessageListText(DecodeAs<JobStatusResponse>(body).Messages); break;
    case 4: {
      const auto details = Encode(DecodeAs<OpenAPIValidatorResponse>(body).Details);
      FUZZ_CHECK(IsOneJSONValue(details), "the validation details are written as JSON");
      (void)corvel::api::PrintFormattedJSON(details);
      (void)corvel::api::PrintFormattedJSON(body);
      break;
    }
    case 5: (void)DecodeAs<CloudFoundryAppsAPIResponse>(body); break;
    case 6: (void)DecodeAs<GetSpaceGUIDResponse>(body); break;
    default: {
      (void)DecodeAs<CFEnvResponse>(body);
      (void)DecodeAs<CFEnvErrorResponse>(body);
      break;
    }
  }
  return 0;
}
