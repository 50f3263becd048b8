#include "corvel/bundle/file_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "corvel/bundle/reference.hpp"
#include "hostlib/common/path.hpp"
#include "hostlib/common/system_reason.hpp"
#include "hostlib/common/unique_fd.hpp"

namespace corvel::bundle {
namespace {

// The path of `path` below `folder`, or nothing when it does not lie strictly below.
std::optional<std::string> Below(const std::filesystem::path& folder, const std::filesystem::path& path) {
  if (!vantle::path::IsStrictlyInside(folder.string(), path.string())) return std::nullopt;
  return path.lexically_relative(folder).generic_string();
}

}  // namespace

std::filesystem::path AllowedFolder(const std::filesystem::path& root, const std::filesystem::path& workingDirectory) {
  if (vantle::path::IsStrictlyInside(workingDirectory.string(), root.string())) return workingDirectory;
  return root.parent_path();
}

std::optional<std::string> FileSource::Refusal(const std::filesystem::path& path) const {
  const std::optional<std::string> below = Below(folder_, path);
  if (!below) return "leaves the folder of the document";
  if (HasHiddenElement(*below)) return "names a hidden file or folder";
  if (!HasDocumentExtension(*below)) return "names a file that is not .yaml, .yml or .json";
  return std::nullopt;
}

vantle::Result<std::optional<DocumentAddress>> FileSource::Locate(const DocumentAddress& from, std::string_view path) {
  const std::optional<std::string> decoded = PercentDecode(path);
  if (!decoded || decoded->empty()) return vantle::Fail("names no file");
  const std::filesystem::path written(*decoded);
  const std::filesystem::path lexical =
      (written.is_absolute() ? written : std::filesystem::path(from.key).parent_path() / written).lexically_normal();
  if (auto refused = Refusal(lexical)) return vantle::Fail(*refused);

  // The file itself, through any symbolic links, must pass the same rules.
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(lexical, error);
  if (error) {
    if (error == std::errc::no_such_file_or_directory) return vantle::Fail("names a missing file");
    return vantle::Fail("names a file that cannot be read: " + vantle::SystemReason(error.value()));
  }
  if (auto refused = Refusal(canonical)) return vantle::Fail(*refused);
  if (!std::filesystem::is_regular_file(canonical, error)) return vantle::Fail("names something that is not a regular file");

  std::string display = written.is_absolute()
                            ? vantle::path::Clean(*decoded)
                            : vantle::path::Join({std::filesystem::path(from.display).parent_path().string(), *decoded});
  return DocumentAddress{canonical.string(), std::move(display), FormatOfName(canonical.string())};
}

vantle::Result<std::string> FileSource::Read(const DocumentAddress& document, std::size_t budget) {
  // Not blocking on a FIFO put in place after Locate looked, nor following a link.
  vantle::UniqueFd file(::open(document.key.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (file.get() < 0) return vantle::Fail("names a file that cannot be read: " + vantle::SystemReason(errno));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return vantle::Fail("names a file that cannot be read: " + vantle::SystemReason(errno));
  if (!S_ISREG(info.st_mode)) return vantle::Fail("names something that is not a regular file");
  if (static_cast<std::uintmax_t>(info.st_size) > budget) return vantle::Fail(OverBudgetReason());

  // One buffer of the file's size: grown by doubling, a large root document
  // would be held twice while the buffer moves.
  std::string content;
  content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return vantle::Fail("names a file that cannot be read: " + vantle::SystemReason(errno));
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    if (content.size() > budget) return vantle::Fail(OverBudgetReason());
  }
  return content;
}

}  // namespace corvel::bundle
