// Taking a file or a body whole into memory without letting its size decide how
// much: reading stops at a limit, and what arrives in pieces of unknown total
// is kept in blocks rather than in a buffer grown by doubling.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vantle {

// Bytes gathered in blocks of 1 MiB up to a limit. A string grown by doubling
// would hold up to twice what it keeps, and a block handed back to the system
// as soon as Take has copied it keeps the final copy from doubling the peak.
class BlockBuffer {
 public:
  explicit BlockBuffer(std::size_t limit) : limit_(limit) {}

  // Keeps `piece`; false, keeping nothing more, once all the bytes offered
  // pass the limit.
  bool Add(std::string_view piece);
  // All the bytes offered so far, kept or not.
  std::size_t size() const { return size_; }
  // The bytes kept, in one string with `room` bytes more reserved after them.
  std::string Take(std::size_t room = 0);

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::vector<std::string> blocks_;
  std::size_t limit_;
  std::size_t size_ = 0;
};

// Why a descriptor could not be read whole: a system error (errno), or more
// bytes than the limit.
struct ReadFailure {
  int error = 0;
  bool overLimit = false;
};

// Everything `fd` gives until its end, at most `limit` bytes. A regular file
// larger than the limit is refused by its size before a byte is read, and read
// into one buffer of its size (`room` bytes more reserved after it); anything
// else (a pipe, a device) is read in blocks and cut at the limit.
std::expected<std::string, ReadFailure> ReadUpTo(int fd, std::size_t limit, std::size_t room = 0);

}  // namespace vantle
