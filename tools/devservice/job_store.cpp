/*
 * Keeps jobs in memory by id and works out their status from a poll counter and the validation
 * report, with no clock or worker behind it. Validation runs once, in Create, though its outcome
 * shows only after the earlier stages' polls are used up.
 */
#include "job_store.hpp"

#include <cstdio>

namespace corvel::devservice {

std::string_view JobStatusName(JobStatus status) {
  switch (status) {
    case JobStatus::NotStarted:
      return "NOT_STARTED";
    case JobStatus::ValidatingSpec:
      return "VALIDATING_SPEC";
    case JobStatus::Running:
      return "RUNNING";
    case JobStatus::Finished:
      return "FINISHED";
    case JobStatus::ValidationFailed:
      break;
  }
  return "VALIDATION_FAILED";
}

Job& JobStore::Create(SdkRequest sdk) {
  // Shaped like the service's own identifiers, but counted so runs repeat.
  char id[40];
  std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", ++created_);
  Job job;
  job.id = id;
  // Has to read the document before the next line moves it away.
  job.report = ValidateOpenAPI(sdk.document.tree);
  job.sdk = std::move(sdk);
  return jobs_[job.id] = std::move(job);
}

Job* JobStore::Find(std::string_view id) {
  const auto found = jobs_.find(id);
  return found == jobs_.end() ? nullptr : &found->second;
}

// With polls of 1, 2 and 1, counts 0 to 4 give NotStarted, ValidatingSpec twice, Running,
// Finished; a failed report gives ValidationFailed from 3 on.
JobStatus JobStore::Current(const Job& job) const {
  int n = job.pollsAnswered;
  if (n < polls_.notStarted) return JobStatus::NotStarted;
  n -= polls_.notStarted;
  if (n < polls_.validatingSpec) return JobStatus::ValidatingSpec;
  if (!job.report.Passed()) return JobStatus::ValidationFailed;
  n -= polls_.validatingSpec;
  if (n < polls_.running) return JobStatus::Running;
  return JobStatus::Finished;
}

JobStatus JobStore::Poll(Job& job) {
  const JobStatus status = Current(job);
  if (status != JobStatus::Finished && status != JobStatus::ValidationFailed) ++job.pollsAnswered;
  return status;
}

}  // namespace corvel::devservice
