// A response body taken into memory up to a limit, for the documents read from
// a server on the user's machine: the transfer stops as soon as the answer's
// Content-Length, or the bytes that have arrived, pass the limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hostlib/common/bounded_read.hpp"
#include "hostlib/common/error.hpp"
#include "hostlib/http/transport.hpp"

namespace corvel::utils {

class BoundedBody {
 public:
  // `tooLarge` is the error that stops the transfer.
  BoundedBody(std::size_t limit, vantle::Error tooLarge) : limit_(limit), blocks_(limit), tooLarge_(std::move(tooLarge)) {}

  // A vantle::http::BodySink.
  vantle::Status Add(const vantle::http::Response& head, std::string_view piece);
  // The body, once the transfer has ended.
  std::string Take() { return blocks_.Take(); }
  // Whether Add stopped the transfer for the limit.
  bool overLimit() const { return overLimit_; }

 private:
  std::size_t limit_;
  vantle::BlockBuffer blocks_;
  vantle::Error tooLarge_;
  bool lengthChecked_ = false;
  bool overLimit_ = false;
};

}  // namespace corvel::utils
