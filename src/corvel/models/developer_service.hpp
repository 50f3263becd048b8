// Records exchanged with the developer service: the job descriptor corvel sends
// to start a generation from a URL, and the answers of validation, generation
// and job status, with their error bodies.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "corvel/models/record_decoding.hpp"
#include "hostlib/common/error.hpp"

namespace corvel::models {

// Generation options; the service is always sent the empty object.
struct Options {};

struct CorvelGeneratorJobDescriptor {
  std::string Name;        // "name"
  models::Options Options;  // "options"
  std::string OpenAPIURL;  // "swaggerUrl"
};

// The compact JSON body of a generation request from a URL, always with its
// three keys: {"name":...,"options":{},"swaggerUrl":...}.
std::string Encode(const CorvelGeneratorJobDescriptor& descriptor);

struct CorvelJob {
  std::string ID;    // "id"
  std::string URL;   // "url"
  std::string Docs;  // "docs"
};

// Error and ParseError share their four fields and their order.
struct Error {
  std::string Code;      // "code"
  std::string Field;     // "field"
  std::string Message;   // "message"
  std::string Resource;  // "resource"
};
using ParseError = Error;

struct CorvelResponse {
  std::string Start;          // "start"
  std::string Message;        // "message"
  CorvelJob Job;              // "job"
  std::vector<Error> Errors;  // "errors"
};

struct CorvelErrorResponse {
  std::string Message;     // "message"
  std::string CFInstance;  // "cfInstance"
};

struct CorvelParseError {
  std::string Message;             // "message"
  std::string CFInstance;          // "cfInstance"
  std::vector<ParseError> Errors;  // "errors"
};

struct Message {
  std::string Message;  // "message"
};

struct Warning {
  std::string Message;  // "message"
};

struct JobStatusResponse {
  std::vector<Message> Messages;  // "messages"
  std::string Status;             // "status"
};

// A finding of the validator. The details are shown with path and keyword
// only, as they always were; the message is kept for readers of the record.
struct ValidateError {
  std::string Path;     // "path"
  std::string Keyword;  // "keyword"
  std::string Message;  // "message"
};

// The lists stay absent when the service sent none, so that the details can be
// shown again as the service gave them (an absent list as null).
struct Details {
  std::optional<std::vector<ValidateError>> Errors;  // "errors"
  std::optional<std::vector<Warning>> Warnings;      // "warnings"
};

// Compact JSON of the details in their fixed key order, absent lists as null.
std::string Encode(const Details& details);

struct OpenAPIValidatorResponse {
  std::string Status;  // "status"; "PASS" means valid
  models::Details Details;  // "details"
};

vantle::Status DecodeValue(const nlohmann::ordered_json& value, CorvelJob& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, Error& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, CorvelResponse& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, CorvelErrorResponse& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, CorvelParseError& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, Message& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, Warning& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, JobStatusResponse& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, ValidateError& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, Details& out);
vantle::Status DecodeValue(const nlohmann::ordered_json& value, OpenAPIValidatorResponse& out);

}  // namespace corvel::models
