/*
 * Collects a response body piece by piece and refuses it once the announced length or the bytes
 * received pass the limit.
 */
#include "corvel/utils/bounded_body.hpp"

#include <charconv>
#include <cstdint>

namespace corvel::utils {

vantle::Status BoundedBody::Add(const vantle::http::Response& head, std::string_view piece) {
  if (!lengthChecked_) {
    // A body announced larger than the limit is refused before it arrives.
    lengthChecked_ = true;
    const std::string length = vantle::http::HeaderValue(head.headers, "Content-Length");
    std::uint64_t announced = 0;
    const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), announced);
    // A number too big for 64 bits exceeds the limit anyway. A malformed length such as "12x" is
    // ignored, and the arriving bytes decide.
    if (error == std::errc::result_out_of_range ||
        (error == std::errc() && end == length.data() + length.size() && announced > limit_)) {
      overLimit_ = true;
    }
  }
  if (!overLimit_ && !blocks_.Add(piece)) overLimit_ = true;
  if (overLimit_) return std::unexpected(tooLarge_);
  return {};
}

}  // namespace corvel::utils
