// Errors as values: every failure carries a message that is ready to show.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace vantle {

// What kind of failure an error stands for, for the few callers that branch on it.
enum class ErrorKind {
  Generic,
  PermissionDenied,  // file or directory not accessible for lack of permission
  NotFound,          // file or entry does not exist
  Decode,            // a text that does not decode (JSON, base64, ...)
  Transport,         // no HTTP response arrived
  LimitReached,      // a request given up on a limit: no connection or no byte in time, an answer too large
  InvalidToken,      // a token server said the refresh token is no good
  Server,            // a token server answered with an error record
};

struct Error {
  std::string message;
  ErrorKind kind = ErrorKind::Generic;

  Error() = default;
  explicit Error(std::string text, ErrorKind k = ErrorKind::Generic) : message(std::move(text)), kind(k) {}
  const std::string& what() const { return message; }
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> Fail(std::string message, ErrorKind kind = ErrorKind::Generic) {
  return std::unexpected<Error>(Error(std::move(message), kind));
}

}  // namespace vantle
