#include "hostlib/configuration/file_replacement.hpp"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "hostlib/configuration/file_system.hpp"
#include "hostlib/configuration/safe_file_write.hpp"

namespace vantle::configuration {
namespace {

// posix_fallocate returns its error rather than setting errno.
int ReserveRoom(int fd, std::size_t room) {
  if (room == 0) return 0;  // a length of 0 is refused, and needs nothing
  int failure = 0;
  do {
    failure = ::posix_fallocate(fd, 0, static_cast<off_t>(room));
  } while (failure == EINTR);
  return failure;
}

Status WriteAllAt(int fd, std::string_view bytes, const std::string& shownPath) {
  // One write for the whole content; the loop only resumes a write the kernel cut short.
  off_t offset = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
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
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return std::unexpected(SystemError("sync", DirectoryOf(shownPath), errno));
  // Some file systems cannot sync a folder (EINVAL); their renames are as lasting as they get.
  if (::fsync(fd.get()) != 0 && errno != EINVAL) {
    return std::unexpected(SystemError("sync", DirectoryOf(shownPath), errno));
  }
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
  const std::size_t slash = target->find_last_of('/');
  return Place{DirectoryOf(*target), slash == std::string::npos ? *target : target->substr(slash + 1)};
}

}  // namespace

void FileReplacement::RemoveLeftovers(const std::string& path) {
  const auto place = PlaceOf(path);
  if (!place) return;
  const std::string prefix = "." + place->name + std::string(kTemporaryMark);
  DIR* folder = ::opendir(place->folder.c_str());
  if (folder == nullptr) return;
  // Tidying up is a courtesy: a leftover that cannot go stays for the next time.
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name.size() == prefix.size() + kUniqueLength && name.starts_with(prefix)) {
      ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
  }
  ::closedir(folder);
}

Result<FileReplacement> FileReplacement::Reserve(const std::string& path, std::size_t room) {
  const auto place = PlaceOf(path);
  if (!place) return std::unexpected(place.error());
  const std::string target = place->folder + "/" + place->name;

  mode_t mode = 0600;
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    // Renaming over the file needs only a writable folder: refuse as a plain
    // write would, so a file the user made read-only (or unreadable) is never replaced.
    if (::access(target.c_str(), W_OK) != 0) return std::unexpected(SystemError("open", path, errno));
    mode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return std::unexpected(SystemError("open", path, errno));
  }

  std::string temporary = place->folder + "/." + place->name + std::string(kTemporaryMark) + "XXXXXX";
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  // The temporary file is an implementation detail: failures are reported against the real path.
  if (!fd.valid()) return std::unexpected(SystemError("open", path, errno));
  FileReplacement replacement(path, target, std::move(temporary), std::move(fd));

  const int fdNumber = replacement.fd_.get();
  if (::fchmod(fdNumber, mode) != 0) return std::unexpected(SystemError("chmod", path, errno));
  if (const int failure = ReserveRoom(fdNumber, room); failure != 0) {
    return std::unexpected(SystemError("write", path, failure));
  }
  if (::fsync(fdNumber) != 0) return std::unexpected(SystemError("sync", path, errno));
  return replacement;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : shownPath_(std::move(other.shownPath_)), target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})), fd_(std::move(other.fd_)) {}

FileReplacement::~FileReplacement() { Discard(); }

void FileReplacement::Discard() {
  fd_.Reset();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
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
  if (::ftruncate(fd_.get(), static_cast<off_t>(bytes.size())) != 0) return fail(SystemError("write", shownPath_, errno));
  if (::fsync(fd_.get()) != 0) return fail(SystemError("sync", shownPath_, errno));
  if (fd_.Close() != 0) return fail(SystemError("close", shownPath_, errno));
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(SystemError("rename", shownPath_, errno));
  temporary_.clear();
  return SyncFolder(DirectoryOf(target_), shownPath_);
}

}  // namespace vantle::configuration
