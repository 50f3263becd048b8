#include "corvel/api/local_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>

#include "corvel/utils/local_fetch.hpp"
#include "corvel/utils/scratch_names.hpp"
#include "hostlib/common/bounded_read.hpp"
#include "hostlib/common/display_text.hpp"
#include "hostlib/common/system_reason.hpp"
#include "hostlib/platform/unique_fd.hpp"
#include "hostlib/platform/file_open.hpp"
#include "hostlib/platform/path_rules.hpp"

namespace corvel::api {

namespace {

// "<operation> <path>: <reason>", the reason in lower case as the host prints it.
vantle::Error SystemError(const char* operation, const std::string& path, int error) {
  const std::string reason = vantle::SystemReason(error);
  const auto kind = error == ENOENT ? vantle::ErrorKind::NotFound
                    : (error == EACCES || error == EPERM) ? vantle::ErrorKind::PermissionDenied
                                                          : vantle::ErrorKind::Generic;
  return vantle::Error(std::string(operation) + " " + path + ": " + reason, kind);
}

}  // namespace

vantle::Result<std::string> ReadLocalFile(const std::string& path) {
  vantle::UniqueFd file(vantle::platform::OpenForReading(path.c_str()));
  // A folder opens on POSIX and fails at the read; where it cannot be opened
  // at all it is reported the same way.
  if (file.get() < 0) return std::unexpected(SystemError(errno == EISDIR ? "read" : "open", path, errno));
  // A document goes as far as one taken from a local server may go. A regular
  // file larger than that is refused by its size, before a byte is read (a
  // 3 GB file would otherwise cost 3 GB of memory first); anything else (a
  // pipe, /dev/zero) has no size to go by and may never end, so it is read up
  // to the limit. The room beside it takes the framing of a form when the file
  // is uploaded, which then needs no second copy.
  constexpr std::size_t kFormFramingRoom = 8192;
  const std::size_t limit = utils::kMaxLocalDocumentBytes;
  const std::string tooLarge = "read " + vantle::EscapeControls(path) + ": the file is ";
  const std::string theLimit = "larger than the limit of " + std::to_string(limit) + " bytes (256 MiB)";
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return std::unexpected(SystemError("read", path, errno));
  if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > limit) {
    return vantle::Fail(tooLarge + std::to_string(info.st_size) + " bytes, " + theLimit);
  }
  auto content = vantle::ReadUpTo(file.get(), limit, kFormFramingRoom);
  if (!content && content.error().overLimit) return vantle::Fail(tooLarge + theLimit);
  if (!content) return std::unexpected(SystemError("read", path, content.error().error));
  return std::move(*content);
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

vantle::Status ReplacingFile::Open() {
  target_ = path_;
  if (std::optional<std::string> resolved = vantle::platform::ResolvedLink(path_.c_str())) target_ = *resolved;
  std::size_t slash = target_.size();
  while (slash > 0 && !vantle::platform::IsPathSeparator(target_[slash - 1])) --slash;
  const std::string directory = target_.substr(0, slash);
  const std::string base = target_.substr(slash);
  utils::RemoveDeadScratch(directory, base, utils::kDownloadScratch);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = directory + utils::ScratchName(base, utils::kDownloadScratch, attempt);
    const int fd = vantle::platform::CreateExclusive(candidate.c_str(), 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return std::unexpected(SystemError("open", path_, errno));
    fd_ = fd;
    temporary_ = candidate;
    // The file replaced keeps its permissions.
    vantle::platform::TakeModeOf(target_.c_str(), fd_);
    return {};
  }
  return std::unexpected(SystemError("open", path_, EEXIST));
}

vantle::Status ReplacingFile::Write(std::string_view piece) {
  if (temporary_.empty()) {
    if (auto opened = Open(); !opened) return opened;
  }
  if (fd_ < 0) return std::unexpected(SystemError("write", path_, EBADF));  // closed already
  while (!piece.empty()) {
    const ssize_t n = ::write(fd_, piece.data(), piece.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SystemError("write", path_, errno));
    }
    size_ += static_cast<std::uint64_t>(n);
    piece.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

vantle::Status ReplacingFile::Close() {
  if (temporary_.empty()) {
    if (auto opened = Open(); !opened) return opened;
  }
  if (fd_ < 0) return {};
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return std::unexpected(SystemError("close", path_, errno));
  return {};
}

vantle::Status ReplacingFile::Commit() {
  if (auto closed = Close(); !closed) return closed;
  if (vantle::platform::RenameOver(temporary_.c_str(), target_.c_str()) != 0) return std::unexpected(SystemError("rename", path_, errno));
  temporary_.clear();
  return {};
}

}  // namespace corvel::api
