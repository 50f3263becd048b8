#include "hostlib/configuration/file_replacement.hpp"

#include <cerrno>
#include <utility>

#include "hostlib/configuration/file_system.hpp"
#include "hostlib/configuration/safe_file_write.hpp"
#include "hostlib/platform/file_open.hpp"
#include "hostlib/platform/path_rules.hpp"

namespace vantle::configuration {
namespace {

Status WriteAllAt(int fd, std::string_view bytes, const std::string& shownPath) {
  // One write for the whole content; the loop only resumes a write the kernel cut short.
  long long offset = 0;
  while (!bytes.empty()) {
    const long long n = platform::WriteAt(fd, bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SystemError("write", shownPath, errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return {};
}

// The rename is only lasting once the folder that holds the name is on disk too.
Status SyncFolder(const std::string& folder, const std::string& shownPath) {
  if (platform::SyncFolder(folder.c_str()) != 0) return std::unexpected(SystemError("sync", DirectoryOf(shownPath), errno));
  return {};
}

// mkstemp's pattern: the file's name after a dot, then ".tmp-" and six characters.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kUniqueLength = 6;

// The name of the file a link at `path` leads to, and its folder.
struct Place {
  std::string folder;
  std::string name;
};
Result<Place> PlaceOf(const std::string& path) {
  const auto target = ResolveSymbolicLinks(path);
  if (!target) return std::unexpected(target.error());
  std::size_t slash = target->size();
  while (slash > 0 && !platform::IsPathSeparator((*target)[slash - 1])) --slash;
  return Place{DirectoryOf(*target), target->substr(slash)};
}

}  // namespace

void FileReplacement::RemoveLeftovers(const std::string& path) {
  const auto place = PlaceOf(path);
  if (!place) return;
  // Tidying up is a courtesy: a leftover that cannot go stays for the next time.
  platform::RemoveNamed(place->folder.c_str(), "." + place->name + std::string(kTemporaryMark), kUniqueLength);
}

Result<FileReplacement> FileReplacement::Reserve(const std::string& path, std::size_t room) {
  const auto place = PlaceOf(path);
  if (!place) return std::unexpected(place.error());
  const std::string target = place->folder + platform::PathSeparator() + place->name;

  unsigned mode = 0600;
  if (platform::ModeOf(target.c_str(), mode) == 0) {
    // Renaming over the file needs only a writable folder: refuse as a plain
    // write would, so a file the user made read-only (or unreadable) is never replaced.
    if (platform::CheckWritable(target.c_str()) != 0) return std::unexpected(SystemError("open", path, errno));
  } else if (errno != ENOENT) {
    return std::unexpected(SystemError("open", path, errno));
  }

  std::string temporary = place->folder + platform::PathSeparator() + "." + place->name + std::string(kTemporaryMark);
  UniqueFd fd(platform::CreateUnique(temporary));
  // The temporary file is an implementation detail: failures are reported against the real path.
  if (!fd.valid()) return std::unexpected(SystemError("open", path, errno));
  FileReplacement replacement(path, target, std::move(temporary), std::move(fd));

  const int fdNumber = replacement.fd_.get();
  if (platform::ChangeMode(fdNumber, mode) != 0) return std::unexpected(SystemError("chmod", path, errno));
  // The reservation's error comes back as its value, not in errno.
  if (const int failure = platform::ReserveRoom(fdNumber, room); failure != 0) {
    return std::unexpected(SystemError("write", path, failure));
  }
  if (platform::FlushToDisk(fdNumber) != 0) return std::unexpected(SystemError("sync", path, errno));
  return replacement;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : shownPath_(std::move(other.shownPath_)), target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})), fd_(std::move(other.fd_)) {}

FileReplacement::~FileReplacement() { Discard(); }

void FileReplacement::Discard() {
  fd_.Reset();
  if (!temporary_.empty()) platform::RemoveFile(temporary_.c_str());
  temporary_.clear();
}

Status FileReplacement::Commit(std::string_view bytes) {
  if (temporary_.empty()) return Fail("write " + shownPath_ + ": the replacement was already used");
  auto fail = [this](Error error) -> Status {
    Discard();
    return std::unexpected(std::move(error));
  };
  if (auto written = WriteAllAt(fd_.get(), bytes, shownPath_); !written) return fail(written.error());
  // The reservation made the file as long as the room: cut it to the content.
  if (platform::TruncateTo(fd_.get(), static_cast<long long>(bytes.size())) != 0) return fail(SystemError("write", shownPath_, errno));
  if (platform::FlushToDisk(fd_.get()) != 0) return fail(SystemError("sync", shownPath_, errno));
  if (fd_.Close() != 0) return fail(SystemError("close", shownPath_, errno));
  if (platform::RenameOver(temporary_.c_str(), target_.c_str()) != 0) return fail(SystemError("rename", shownPath_, errno));
  temporary_.clear();
  return SyncFolder(DirectoryOf(target_), shownPath_);
}

}  // namespace vantle::configuration
