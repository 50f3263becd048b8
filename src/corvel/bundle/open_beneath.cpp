#include "corvel/bundle/open_beneath.hpp"


#include <cerrno>
#include <deque>
#include <optional>
#include <vector>

#include "hostlib/common/path.hpp"
#include "hostlib/platform/directory_files.hpp"

namespace corvel::bundle {
namespace {

using Outcome = std::expected<OpenedBeneath, BeneathFailure>;

// Links followed on one path before it counts as a loop, as the kernel counts.
constexpr int kMaxLinks = 40;


std::unexpected<BeneathFailure> Failure(BeneathFailure::Reason reason, int error = 0) {
  return std::unexpected(BeneathFailure{reason, error});
}

// The elements of a slash-separated path, without empty and "." elements.
std::vector<std::string> Elements(std::string_view path) {
  std::vector<std::string> elements;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view element = path.substr(start, end - start);
    if (!element.empty() && element != ".") elements.emplace_back(element);
    start = end + 1;
  }
  return elements;
}

std::string Joined(const std::vector<std::string>& elements) {
  std::string path;
  for (const std::string& element : elements) {
    if (!path.empty()) path += '/';
    path += element;
  }
  return path;
}

// What the link `name` in the folder `at` points to; nothing (errno set) when
// it is no link (EINVAL) or cannot be read.
std::optional<std::string> LinkTarget(int at, const std::string& name) {
  std::string target;
  if (vantle::platform::ReadLinkAt(at, name.c_str(), target) != 0) return std::nullopt;
  return target;
}

// The whole path resolved by the kernel, which refuses every link on the way
// and every way out of the folder. Nothing when it cannot tell: no openat2 (an
// old kernel, or a sandbox that forbids it), or a link on the way, which the
// walk may still follow.
std::optional<Outcome> ByKernel(int folder, std::string_view relative) {
  const std::string path(relative);
  const int fd = vantle::platform::OpenBeneathAtOnce(folder, path.c_str());
  if (fd >= 0) return Outcome(OpenedBeneath{vantle::UniqueFd(fd), path});
  if (errno == ENOENT) return Outcome(Failure(BeneathFailure::Missing));
  if (errno == EXDEV) return Outcome(Failure(BeneathFailure::Outside));
  return std::nullopt;
}

Outcome Walk(int folder, std::string_view folderPath, std::string_view relative) {
  std::deque<std::string> pending;
  for (std::string& element : Elements(relative)) pending.push_back(std::move(element));
  std::vector<vantle::UniqueFd> entered;  // the folders the walk is in, below `folder`
  std::vector<std::string> names;         // and their names
  int links = 0;
  while (!pending.empty()) {
    std::string name = std::move(pending.front());
    pending.pop_front();
    if (name == "..") {
      if (names.empty()) return Failure(BeneathFailure::Outside);
      entered.pop_back();
      names.pop_back();
      continue;
    }
    const int at = entered.empty() ? folder : entered.back().get();
    const bool last = pending.empty();
    vantle::UniqueFd opened(last ? vantle::platform::OpenFileAt(at, name.c_str())
                                 : vantle::platform::OpenDirectoryAt(at, name.c_str()));
    if (opened.valid()) {
      names.push_back(std::move(name));
      if (last) return OpenedBeneath{std::move(opened), Joined(names)};
      entered.push_back(std::move(opened));
      continue;
    }
    const int error = errno;
    if (error == ENOENT) return Failure(BeneathFailure::Missing);
    // A folder where a file was asked, on a system that will not open one as a file.
    if (error == EISDIR) return Failure(BeneathFailure::NotAFile);
    // O_NOFOLLOW answers ELOOP for a link, O_DIRECTORY with it ENOTDIR: read
    // what is there as a link. Something else than a link keeps the error.
    if (error != ELOOP && error != ENOTDIR) return Failure(BeneathFailure::System, error);
    const std::optional<std::string> target = LinkTarget(at, name);
    if (!target) return Failure(errno == ENOENT ? BeneathFailure::Missing : BeneathFailure::System, error);
    if (++links > kMaxLinks) return Failure(BeneathFailure::System, ELOOP);

    std::vector<std::string> spliced;
    if (target->starts_with('/')) {
      // An absolute link starts the walk again from the folder, when it points inside it.
      const std::string cleaned = vantle::path::Clean(*target);
      if (cleaned != folderPath) {
        if (!vantle::path::IsStrictlyInside(folderPath, cleaned)) return Failure(BeneathFailure::Outside);
        spliced = Elements(std::string_view(cleaned).substr(folderPath == "/" ? 1 : folderPath.size() + 1));
      }
      entered.clear();
      names.clear();
    } else {
      spliced = Elements(*target);
    }
    pending.insert(pending.begin(), spliced.begin(), spliced.end());
  }
  return Failure(BeneathFailure::NotAFile);
}

}  // namespace

std::expected<OpenedBeneath, BeneathFailure> OpenBeneath(int folder, std::string_view folderPath,
                                                         std::string_view relative, BeneathResolution resolution) {
  if (resolution == BeneathResolution::KernelFirst) {
    if (std::optional<Outcome> resolved = ByKernel(folder, relative)) return std::move(*resolved);
  }
  return Walk(folder, folderPath, relative);
}

}  // namespace corvel::bundle
