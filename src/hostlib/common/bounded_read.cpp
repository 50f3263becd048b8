/*
 * Reads a descriptor to its end under a byte limit and returns either the whole content or a
 * ReadFailure. The result of fstat picks the path: a regular file is appended to one string, while
 * anything else is gathered in a BlockBuffer and joined by Take after the last read.
 */
#include "hostlib/common/bounded_read.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace vantle {

bool BlockBuffer::Add(std::string_view piece) {
  // Counted before the check, so that after one refused piece the total stays above the limit and
  // later pieces are refused too.
  size_ += piece.size();
  if (size_ > limit_) return false;
  while (!piece.empty()) {
    if (blocks_.empty() || blocks_.back().size() == kBlock) blocks_.emplace_back().reserve(kBlock);
    const std::size_t taken = std::min(piece.size(), kBlock - blocks_.back().size());
    blocks_.back().append(piece.substr(0, taken));
    piece.remove_prefix(taken);
  }
  return true;
}

std::string BlockBuffer::Take(std::size_t room) {
  std::string all;
  // size_ may include a refused piece, hence the cap at the limit.
  all.reserve(std::min(size_, limit_) + room);
  for (std::string& block : blocks_) {
    all += block;
    // Swapping with an empty string gives up the block's memory at once, where clear() could keep
    // its capacity.
    std::string().swap(block);
  }
  blocks_.clear();
  return all;
}

std::expected<std::string, ReadFailure> ReadUpTo(int fd, std::size_t limit, std::size_t room) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(ReadFailure{errno, false});
  const bool regular = S_ISREG(info.st_mode);
  if (regular && static_cast<std::uintmax_t>(info.st_size) > limit) return std::unexpected(ReadFailure{0, true});

  std::string content;
  BlockBuffer blocks(limit);
  // The size only saves reallocations; the loop still reads until the end of the file, whatever
  // fstat reported.
  if (regular) content.reserve(static_cast<std::size_t>(info.st_size) + room);
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A signal came before any data was transferred, so the read is simply repeated.
      if (errno == EINTR) continue;
      return std::unexpected(ReadFailure{errno, false});
    }
    if (n == 0) break;
    const std::string_view piece(buffer, static_cast<std::size_t>(n));
    if (!regular) {
      if (!blocks.Add(piece)) return std::unexpected(ReadFailure{0, true});
      continue;
    }
    // A file that grows while it is read is cut at the limit all the same.
    if (content.size() + piece.size() > limit) return std::unexpected(ReadFailure{0, true});
    content.append(piece);
  }
  if (!regular) return blocks.Take(room);
  return content;
}

}  // namespace vantle
