// Why a step of an SDK generation failed (the submit, the wait for the job, the
// download of its archive), as a record; the commands word it.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "corvel/models/developer_service.hpp"

namespace corvel::api {

struct GenerationFailure {
  enum class Kind {
    NoAnswer,           // no answer came, or one carrying errors: `errors` says why
    Rejected,           // the submit was answered outside 200-202: `status` and the record that came
    JobFailed,          // the job ended FAILED: `messages`
    JobInvalid,         // the job ended VALIDATION_FAILED: `messages`
    JobUnknown,         // the service does not know the job (NONEXISTENT, or a 404)
    StatusUnreadable,   // a status answer that did not decode: the `messages` read of it
    ArchiveMissing,     // the download was answered 404: `errors`
    ArchiveNotReady,    // the download was answered with another status: the job's URL in `path`
    ArchiveIncomplete,  // what came is no complete archive: `reason` names what came instead
    SaveFailed,         // the archive could not be written as `path`: the system's `reason`
    Interrupted,        // Ctrl-C or SIGTERM ended the download
  };
  Kind kind = Kind::NoAnswer;
  long status = 0;
  std::vector<std::string> errors = {};
  std::vector<models::Message> messages = {};
  // Rejected: the error record of the answer (error_record.hpp).
  std::optional<models::CorvelParseError> parseErrors = {};
  std::optional<models::CorvelErrorResponse> serviceError = {};
  std::string path = {};
  std::string reason = {};
};

template <class T>
using Generation = std::expected<T, GenerationFailure>;

}  // namespace corvel::api
