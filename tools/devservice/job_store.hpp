// SDK generation jobs. A job's status is a function of how many status polls
// it has answered, so that a run moves through NOT_STARTED, VALIDATING_SPEC,
// RUNNING and FINISHED (or VALIDATION_FAILED) the same way every time.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "fixture.hpp"
#include "openapi_validator.hpp"
#include "sdk_archive.hpp"

namespace corvel::devservice {

enum class JobStatus { NotStarted, ValidatingSpec, Running, Finished, ValidationFailed };

std::string_view JobStatusName(JobStatus status);

struct Job {
  std::string id;
  SdkRequest sdk;
  ValidationReport report;
  int pollsAnswered = 0;
  std::optional<std::string> archive;  // built on the first download
};

class JobStore {
 public:
  explicit JobStore(JobPolls polls) : polls_(polls) {}

  Job& Create(SdkRequest sdk);
  Job* Find(std::string_view id);

  // The status the job has now, without counting a poll.
  JobStatus Current(const Job& job) const;
  // Answers one status poll: the current status, after which the job moves on.
  JobStatus Poll(Job& job);

 private:
  JobPolls polls_;
  std::map<std::string, Job, std::less<>> jobs_;
  int created_ = 0;
};

}  // namespace corvel::devservice
