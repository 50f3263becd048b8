/*
 * Resolves references to files below one folder and reads their text. Locate turns a reference
 * into a lexical path, checks it, opens the file and checks the path again with links followed; it
 * leaves the open descriptor in opened_ under openedKey_. Read takes that descriptor when asked
 * for the same key, and otherwise opens the key afresh through the same Open. The slot holds one
 * file, so a second Locate that succeeds before Read replaces the first descriptor.
 */
#include "corvel/bundle/file_source.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "corvel/bundle/budget.hpp"
#include "corvel/bundle/reference.hpp"
#include "hostlib/common/bounded_read.hpp"
#include "hostlib/common/display_text.hpp"
#include "hostlib/common/path.hpp"
#include "hostlib/common/system_reason.hpp"
#include "hostlib/platform/directory_files.hpp"

namespace corvel::bundle {
namespace {

// The path of `path` below `folder`, or nothing when it does not lie strictly below.
std::optional<std::string> Below(const std::filesystem::path& folder, const std::filesystem::path& path) {
  // The strict test comes first because lexically_relative would answer "../x" for a path outside
  // and "." for the folder itself.
  if (!vantle::path::IsStrictlyInside(folder.string(), path.string())) return std::nullopt;
  return path.lexically_relative(folder).generic_string();
}

std::string CannotRead(int error) { return "names a file that cannot be read: " + vantle::SystemReason(error); }

// The rule said whole, so that the user sees how to let the reference through.
std::string Leaves(const std::filesystem::path& folder) {
  return "leaves the folder of the document, " + vantle::EscapeQuoted(folder.string()) +
         " (references stay below the working directory when the document is below it, otherwise below the "
         "document's own folder; run from a folder that holds both files to let it through)";
}

}  // namespace

std::filesystem::path AllowedFolder(const std::filesystem::path& root, const std::filesystem::path& workingDirectory) {
  // With working directory /w, root /w/api/a.yaml gives /w, so "../shared/b.yaml" stays inside;
  // root /x/a.yaml gives /x.
  if (vantle::path::IsStrictlyInside(workingDirectory.string(), root.string())) return workingDirectory;
  return root.parent_path();
}

// Members are initialized in declaration order: folder_ must be filled before it is opened, and
// errno is read right after that attempt. A failed open is kept in folderError_, and Open reports
// it on each call.
FileSource::FileSource(std::filesystem::path folder, BeneathResolution resolution)
    : folder_(std::move(folder)),
      folderFile_(vantle::platform::OpenDirectory(folder_.string().c_str())),
      folderError_(folderFile_.valid() ? 0 : errno),
      resolution_(resolution) {}

std::optional<std::string> FileSource::Refusal(const std::filesystem::path& path) const {
  const std::optional<std::string> below = Below(folder_, path);
  if (!below) return Leaves(folder_);
  // Only the part below the folder is tested, so a folder that itself lies under a hidden one
  // still serves its files.
  if (HasHiddenElement(*below)) return "names a hidden file or folder";
  return std::nullopt;
}

vantle::Result<OpenedBeneath> FileSource::Open(const std::filesystem::path& path) const {
  if (!folderFile_.valid()) return vantle::Fail(CannotRead(folderError_));
  const std::optional<std::string> below = Below(folder_, path);
  if (!below) return vantle::Fail(Leaves(folder_));
  auto opened = OpenBeneath(folderFile_.get(), folder_.string(), *below, resolution_);
  if (!opened) {
    switch (opened.error().reason) {
      case BeneathFailure::Outside: return vantle::Fail(Leaves(folder_));
      case BeneathFailure::Missing: return vantle::Fail("names a missing file");
      case BeneathFailure::NotAFile: return vantle::Fail("names something that is not a regular file");
      case BeneathFailure::System: return vantle::Fail(CannotRead(opened.error().error));
    }
  }
  // The type is taken from the open descriptor, not from the path, so it describes the very file
  // that will be read.
  struct stat info {};
  if (::fstat(opened->file.get(), &info) != 0) return vantle::Fail(CannotRead(errno));
  if (!S_ISREG(info.st_mode)) return vantle::Fail("names something that is not a regular file");
  return std::move(*opened);
}

vantle::Result<std::optional<DocumentAddress>> FileSource::Locate(const DocumentAddress& from, std::string_view path) {
  // Decoding comes before the path checks, so that they judge the name that will be opened and not
  // its encoded spelling.
  const std::optional<std::string> decoded = PercentDecode(path);
  if (!decoded || decoded->empty()) return vantle::Fail("names no file");
  if (HoldsControlCharacter(*decoded)) return vantle::Fail("holds a control character");
  // Resolved as written, from where the referring file was reached: a link
  // to a folder on the way is a step like any other, not a jump to its target.
  const std::filesystem::path written(*decoded);
  // If /w/link/a.yaml was reached through a link to /w/deep/dir, "../x.yaml" from it means
  // /w/x.yaml, not /w/deep/x.yaml.
  const std::filesystem::path base(from.base.empty() ? from.key : from.base);
  const std::filesystem::path lexical =
      (written.is_absolute() ? written : base.parent_path() / written).lexically_normal();
  if (auto refused = Refusal(lexical)) return vantle::Fail(*refused);

  // The file itself, links followed, must pass the same rules; it stays open
  // for Read, so that nothing swapped in meanwhile is read in its place.
  auto opened = Open(lexical);
  if (!opened) return std::unexpected(opened.error());
  const std::filesystem::path resolved = folder_ / opened->path;
  // A visible link may lead to a hidden file, which the lexical check above cannot see.
  if (auto refused = Refusal(resolved)) return vantle::Fail(*refused);
  openedKey_ = resolved.string();
  opened_ = std::move(opened->file);

  std::string display = written.is_absolute()
                            ? vantle::path::Clean(*decoded)
                            : vantle::path::Join({std::filesystem::path(from.display).parent_path().string(), *decoded});
  // The resolved path is the key, so two links to one file share it, while the lexical path
  // becomes the base for references made from it. The format follows the resolved name: a link
  // notes.txt to a.yaml gives Yaml.
  return DocumentAddress{resolved.string(), std::move(display), FormatOfName(resolved.string()), lexical.string()};
}

vantle::Result<std::string> FileSource::Read(const DocumentAddress& document, std::size_t budget) {
  vantle::UniqueFd file;
  if (opened_.valid() && openedKey_ == document.key) {
    // The move empties opened_, so a repeated Read of the same key opens the file again instead of
    // going on from where a used descriptor stopped.
    file = std::move(opened_);
  } else {
    auto opened = Open(document.key);
    if (!opened) return std::unexpected(opened.error());
    file = std::move(opened->file);
  }
  auto text = vantle::ReadUpTo(file.get(), budget);
  if (!text) {
    if (text.error().overLimit) return vantle::Fail(Budget::ReadTooLarge());
    return vantle::Fail(CannotRead(text.error().error));
  }
  return std::move(*text);
}

}  // namespace corvel::bundle
