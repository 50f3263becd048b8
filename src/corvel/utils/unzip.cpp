#include "corvel/utils/unzip.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "corvel/i18n/translate.hpp"
#include "corvel/utils/scratch_names.hpp"
#include "corvel/utils/unpacked_tree.hpp"
#include "corvel/utils/unzip_errors.hpp"
#include "corvel/utils/windows_names.hpp"
#include "corvel/utils/zip_library.hpp"
#include "hostlib/common/path.hpp"
#include "hostlib/common/system_reason.hpp"
#include "hostlib/platform/directory_files.hpp"
#include "hostlib/platform/interrupt_hold.hpp"
#include "hostlib/platform/path_rules.hpp"
#include "hostlib/platform/unique_fd.hpp"

namespace corvel::utils {

namespace {

using vantle::UniqueFd;
namespace platform = vantle::platform;

// libzip's functions; Unzip has loaded the library before anything below runs.
const ZipLibrary& libzip() { return SystemZip().value(); }

constexpr unsigned DirectoryMode = 0755;
constexpr unsigned DefaultFileMode = 0644;
// The file type bits of a Unix mode, and the type of a symbolic link.
constexpr unsigned kTypeBits = 0170000;
constexpr unsigned kLinkType = 0120000;
constexpr unsigned kDirectoryType = 0040000;
// Large enough that a big entry costs few read and write calls.
constexpr std::size_t CopyBufferSize = 1 << 20;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { libzip().discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryReaderCloser {
  void operator()(zip_file_t* reader) const { libzip().fclose(reader); }
};
using EntryReader = std::unique_ptr<zip_file_t, EntryReaderCloser>;

std::string Text(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

// What the archive says about an entry beyond its name.
struct EntryKind {
  bool directory = false;
  bool symbolicLink = false;
  unsigned fileMode = DefaultFileMode;
};

EntryKind KindOf(zip_t* archive, zip_uint64_t index, std::string_view name) {
  EntryKind kind;
  kind.directory = name.ends_with('/');
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (libzip().file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return kind;
  const unsigned mode = attributes >> 16;
  // Link mode bits are refused whatever system the archive says made the
  // entry: an unpacker that trusts them would make a link, and writing the
  // link text as a file would not be the archive's content either.
  kind.symbolicLink = (mode & kTypeBits) == kLinkType;
  if (system == ZIP_OPSYS_UNIX || system == ZIP_OPSYS_OS_X) {
    kind.directory = kind.directory || (mode & kTypeBits) == kDirectoryType;
    // Archivers that fill in the system but no bits would otherwise give
    // files nobody can read.
    if ((mode & 0777) != 0) kind.fileMode = mode & 0777;
  } else if (system == ZIP_OPSYS_DOS || system == ZIP_OPSYS_WINDOWS_NTFS || system == ZIP_OPSYS_VFAT) {
    constexpr zip_uint32_t dosDirectory = 0x10;
    kind.directory = kind.directory || (attributes & dosDirectory) != 0;
  }
  return kind;
}

// The elements of an entry name below the target directory, "" and "." left
// out; "/" separates them, and so does "\" where the system reads it so. None
// when the name cannot be trusted to stay inside the target: an absolute name
// or one with a ".." element.
std::optional<std::vector<std::string>> ElementsInsideTarget(std::string_view name) {
  if (name.starts_with('/') || platform::VolumeNameLength(name) > 0) return std::nullopt;
  std::vector<std::string> elements;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && name[end] != '/' && !platform::IsPathSeparator(name[end])) ++end;
    const std::string_view element = name.substr(start, end - start);
    if (element == "..") return std::nullopt;
    if (!element.empty() && element != ".") elements.emplace_back(element);
    start = end + 1;
  }
  return elements;
}

bool IsSymbolicLink(int directory, const std::string& element) {
  platform::EntryStatus status;
  return platform::StatAt(directory, element.c_str(), status) == 0 && status.link;
}

// Creates `path` and its missing parents with permission 0755, following any
// symbolic link the user put on the way: the target directory is the user's own.
vantle::Status CreateTargetDirectory(const std::string& path) {
  const std::string cleaned = vantle::path::Clean(path);
  std::size_t next = platform::VolumeNameLength(cleaned);
  if (next < cleaned.size() && platform::IsPathSeparator(cleaned[next])) ++next;
  while (next <= cleaned.size()) {
    std::size_t end = next;
    while (end < cleaned.size() && !platform::IsPathSeparator(cleaned[end])) ++end;
    const std::string prefix = cleaned.substr(0, end);
    if (platform::MakeDirectory(prefix.c_str(), DirectoryMode) != 0 && errno != EEXIST) {
      return vantle::Fail(Text({"Unable to create the directory '", prefix, "': ", vantle::SystemReason(errno)}));
    }
    next = end + 1;
  }
  return {};
}

// Directories below the scratch folder, reached one element at a time from an
// open descriptor of it and never through a symbolic link, so that nothing put
// there meanwhile can redirect a write. Messages show the paths below the
// target directory, where the files end up.
class TargetTree {
 public:
  TargetTree(int root, std::string destPath) : root_(root), destPath_(std::move(destPath)) {}

  // The open directory at `elements` below the root, created (0755) where
  // missing. The descriptor stays owned by the tree.
  vantle::Result<int> Directory(std::span<const std::string> elements, std::string_view entry) {
    if (elements.empty()) return root_;
    const std::string key = Shown("", elements);
    if (cached_.valid() && cachedKey_ == key) return cached_.get();

    cached_.Reset();
    UniqueFd current;
    int parent = root_;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      vantle::Result<UniqueFd> child = OpenOrCreate(parent, elements.subspan(0, i + 1), entry);
      if (!child) return std::unexpected(child.error());
      current = std::move(*child);
      parent = current.get();
    }
    cached_ = std::move(current);
    cachedKey_ = key;
    return cached_.get();
  }

  const std::string& destPath() const { return destPath_; }

 private:
  // Opens the last of `path` inside `parent`, creating it when missing.
  vantle::Result<UniqueFd> OpenOrCreate(int parent, std::span<const std::string> path, std::string_view entry) {
    const std::string& element = path.back();
    UniqueFd child(platform::OpenDirectoryAt(parent, element.c_str()));
    if (!child.valid() && errno == ENOENT) {
      if (platform::MakeDirectoryAt(parent, element.c_str(), DirectoryMode) != 0 && errno != EEXIST) {
        return std::unexpected(EntryError(
            entry, Text({"unable to create the directory '", Shown(destPath_, path), "': ", vantle::SystemReason(errno)})));
      }
      child = UniqueFd(platform::OpenDirectoryAt(parent, element.c_str()));
    }
    if (child.valid()) return child;
    const int error = errno;
    if (error == ELOOP || IsSymbolicLink(parent, element)) {
      return std::unexpected(LinkRefusal(entry, Shown(destPath_, path)));
    }
    return std::unexpected(EntryError(
        entry, Text({"unable to open the directory '", Shown(destPath_, path), "': ", vantle::SystemReason(error)})));
  }

  int root_;
  std::string destPath_;
  // Entries mostly come grouped by directory: keep the last one open.
  UniqueFd cached_;
  std::string cachedKey_;
};

// Copies what `reader` gives into `file`; both are closed on return.
vantle::Status CopyEntry(EntryReader reader, std::string_view entry, UniqueFd file, std::span<char> buffer) {
  for (;;) {
    // A large entry takes a while: an interrupt stops the unpacking between blocks.
    if (vantle::PendingInterrupt() != 0) return std::unexpected(EntryError(entry, "interrupted"));
    const zip_int64_t got = libzip().fread(reader.get(), buffer.data(), buffer.size());
    if (got < 0) return std::unexpected(EntryError(entry, libzip().file_strerror(reader.get())));
    if (got == 0) break;
    const char* data = buffer.data();
    std::size_t left = static_cast<std::size_t>(got);
    while (left > 0) {
      const ssize_t written = ::write(file.get(), data, left);
      if (written < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(EntryError(entry, Text({"unable to write: ", vantle::SystemReason(errno)})));
      }
      data += written;
      left -= static_cast<std::size_t>(written);
    }
  }
  // The checksum is compared when the last byte has been read; closing reports
  // any failure the reads left behind.
  if (const int error = libzip().fclose(reader.release()); error != 0) {
    zip_error_t detail;
    libzip().error_init_with_code(&detail, error);
    std::string message = libzip().error_strerror(&detail);
    libzip().error_fini(&detail);
    return std::unexpected(EntryError(entry, message));
  }
  if (file.Close() != 0) {
    return std::unexpected(EntryError(entry, Text({"unable to write: ", vantle::SystemReason(errno)})));
  }
  return {};
}

// The name of a compression method that a user may have met, by the tools
// that write it or by its file suffix; the others, legacy and vendor methods
// alike, are known by their number alone.
std::optional<std::string_view> MethodName(zip_uint16_t method) {
  switch (method) {
    case 9: return "Deflate64";
    case 12: return "bzip2";
    case 14: return "LZMA";
    case 20: case 93: return "Zstandard";
    case 95: return "XZ";
    case 98: return "PPMd";
    case 99: return "AES-encrypted";
    default: return std::nullopt;
  }
}

// "compression method 9 (Deflate64) is not supported", or "compression method
// 16 is not supported" for a method without a common name, when the entry
// cannot be read because this libzip cannot decompress its method.
std::optional<std::string> UnsupportedMethod(zip_t* archive, zip_uint64_t index) {
  zip_stat_t status;
  if (libzip().stat_index(archive, index, 0, &status) != 0 || (status.valid & ZIP_STAT_COMP_METHOD) == 0) {
    return std::nullopt;
  }
  const auto method = static_cast<zip_uint16_t>(status.comp_method);
  if (libzip().compression_method_supported(status.comp_method, 0) != 0) return std::nullopt;
  std::string text = Text({"compression method ", std::to_string(method)});
  if (const std::optional<std::string_view> name = MethodName(method)) text += Text({" (", *name, ")"});
  return text + " is not supported";
}

vantle::Status UnpackFile(zip_t* archive, zip_uint64_t index, std::string_view entry, const EntryKind& kind,
                          std::span<const std::string> elements, TargetTree& tree, std::span<char> buffer) {
  // Opened before the target, so an entry that cannot be read leaves an
  // existing file as it was.
  EntryReader reader(libzip().fopen_index(archive, index, 0));
  if (!reader) {
    if (std::optional<std::string> method = UnsupportedMethod(archive, index)) {
      return std::unexpected(EntryError(entry, *method));
    }
    return std::unexpected(EntryError(entry, libzip().strerror(archive)));
  }
  vantle::Result<int> directory = tree.Directory(elements.first(elements.size() - 1), entry);
  if (!directory) return std::unexpected(directory.error());
  const std::string& base = elements.back();
  const std::string shown = Shown(tree.destPath(), elements);
  if (IsSymbolicLink(*directory, base)) return std::unexpected(LinkRefusal(entry, shown));
  // A link swapped in after the check above still cannot take the write elsewhere.
  UniqueFd file(platform::CreateFileAt(*directory, base.c_str(), kind.fileMode));
  if (!file.valid()) {
    if (errno == ELOOP) return std::unexpected(LinkRefusal(entry, shown));
    return std::unexpected(EntryError(entry, Text({"unable to open '", shown, "': ", vantle::SystemReason(errno)})));
  }
  if (!platform::IsRegularFile(file.get())) {
    return std::unexpected(EntryError(entry, Text({"'", shown, "' is not a regular file"})));
  }
  return CopyEntry(std::move(reader), entry, std::move(file), buffer);
}

// What one entry wrote below the scratch folder.
struct Written {
  std::string entry;
  std::vector<std::string> elements;
  bool directory = false;
};

vantle::Result<Written> UnpackEntry(zip_t* archive, zip_uint64_t index, TargetTree& tree, std::span<char> buffer) {
  const char* rawName = libzip().get_name(archive, index, ZIP_FL_ENC_RAW);
  if (rawName == nullptr) {
    return vantle::Fail(
        Text({"Unable to read the name of entry ", std::to_string(index + 1), ": ", libzip().strerror(archive)}));
  }
  const std::string_view entry(rawName);
  const EntryKind kind = KindOf(archive, index, entry);
  if (kind.symbolicLink) return std::unexpected(EntryError(entry, "symbolic links are not unpacked"));
  std::optional<std::vector<std::string>> elements = ElementsInsideTarget(entry);
  if (!elements) {
    return std::unexpected(
        EntryError(entry, "an absolute name or a '..' element could lead outside the target directory"));
  }
  if (platform::ReadsWindowsNames()) {
    if (std::optional<std::string_view> problem = WindowsNameProblem(entry)) {
      return std::unexpected(EntryError(entry, *problem));
    }
  }

  if (kind.directory) {
    vantle::Result<int> directory = tree.Directory(*elements, entry);
    if (!directory) return std::unexpected(directory.error());
    return Written{std::string(entry), std::move(*elements), true};
  }
  if (elements->empty()) return std::unexpected(EntryError(entry, "a file cannot take the target directory's place"));
  if (entry.size() >= MaxEntryNameLength) {
    return vantle::Fail(corvel::i18n::T("FileNameTooLong_FILE", {{"FILE", std::string(entry)}}));
  }
  if (vantle::Status unpacked = UnpackFile(archive, index, entry, kind, *elements, tree, buffer); !unpacked) {
    return std::unexpected(unpacked.error());
  }
  return Written{std::string(entry), std::move(*elements), false};
}

// The last element of `path`, after either separator where the system has two.
std::string_view FileNameOf(std::string_view path) {
  std::size_t start = path.size();
  while (start > 0 && !platform::IsPathSeparator(path[start - 1])) --start;
  return path.substr(start);
}

// The name of the SDK an archive NAME.zip holds, when destPath/NAME lies
// strictly inside destPath: the folder that an unpacking replaces whole.
std::optional<std::string> SDKFolder(std::string_view zipFilename, std::string_view destPath) {
  std::string_view fileName = FileNameOf(zipFilename);
  if (!fileName.ends_with(".zip")) return std::nullopt;
  fileName.remove_suffix(4);
  const std::string_view target = destPath.empty() ? "." : destPath;
  if (!vantle::path::IsStrictlyInside(target, vantle::path::Join({target, fileName}))) return std::nullopt;
  return std::string(fileName);
}

// The base of the scratch folder's name: the archive's file name without ".zip".
std::string ScratchBase(std::string_view zipFilename) {
  std::string_view fileName = FileNameOf(zipFilename);
  if (fileName.ends_with(".zip")) fileName.remove_suffix(4);
  return std::string(fileName);
}

// The target directory, created with its missing parents (0755) when absent.
vantle::Result<UniqueFd> OpenTarget(const std::string& root) {
  UniqueFd target(platform::OpenDirectory(root.c_str()));
  if (!target.valid() && errno == ENOENT) {
    if (vantle::Status created = CreateTargetDirectory(root); !created) return std::unexpected(created.error());
    target = UniqueFd(platform::OpenDirectory(root.c_str()));
  }
  if (!target.valid()) {
    return vantle::Fail(Text({"Unable to open the directory '", root, "': ", vantle::SystemReason(errno)}));
  }
  return target;
}

// A hidden folder inside the target that the archive is unpacked into: its
// "tree" is what takes the earlier result's place, and whatever the placing
// moves out of the target lands in it too. It goes, with all it holds, when the
// unpacking ends, whichever way.
class ScratchFolder {
 public:
  static vantle::Result<std::unique_ptr<ScratchFolder>> Create(int target, const std::string& targetPath,
                                                               const std::string& base,
                                                               const std::optional<std::string>& sdkFolder) {
    // A dead run's scratch folder may hold the only copy of the SDK's earlier
    // folder (see UnpackedTree::PutBack): it goes back before the leftovers go.
    const std::vector<std::string> dead = DeadScratch(targetPath, base, kUnpackScratch);
    for (std::size_t i = 0; sdkFolder && i < dead.size(); ++i) {
      const UniqueFd folder(platform::OpenDirectoryAt(target, dead[i].c_str()));
      const std::string path = vantle::path::Join({targetPath, dead[i]});
      if (folder.valid() && UnpackedTree::PutBack(target, folder.get(), path, *sdkFolder)) break;
    }
    RemoveScratch(targetPath, dead);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      const std::string name = ScratchName(base, kUnpackScratch, attempt);
      // Private while it fills: the files take their final modes, the folder
      // itself never leaves.
      if (platform::MakeDirectoryAt(target, name.c_str(), 0700) != 0) {
        if (errno == EEXIST) continue;
        break;
      }
      std::unique_ptr<ScratchFolder> folder(new ScratchFolder(vantle::path::Join({targetPath, name})));
      folder->self_ = UniqueFd(platform::OpenDirectoryAt(target, name.c_str()));
      if (folder->self_.valid() && platform::MakeDirectoryAt(folder->self_.get(), "tree", 0755) == 0) {
        folder->tree_ = UniqueFd(platform::OpenDirectoryAt(folder->self_.get(), "tree"));
      }
      if (folder->tree_.valid()) return folder;
      return vantle::Fail(Text({"Unable to prepare '", folder->path_, "': ", vantle::SystemReason(errno)}));
    }
    return vantle::Fail(Text({"Unable to create a folder in '", targetPath, "': ", vantle::SystemReason(errno)}));
  }

  ~ScratchFolder() {
    self_.Reset();
    tree_.Reset();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  int self() const { return self_.get(); }
  int tree() const { return tree_.get(); }

 private:
  explicit ScratchFolder(std::string path) : path_(std::move(path)) {}

  std::string path_;
  UniqueFd self_;
  UniqueFd tree_;
};

vantle::Status UnpackAndPlace(zip_t* archive, std::string_view zipFilename, const std::string& target) {
  vantle::Result<UniqueFd> targetFd = OpenTarget(target);
  if (!targetFd) return std::unexpected(targetFd.error());
  const std::optional<std::string> sdkFolder = SDKFolder(zipFilename, target);
  auto scratch = ScratchFolder::Create(targetFd->get(), target, ScratchBase(zipFilename), sdkFolder);
  if (!scratch) return std::unexpected(scratch.error());

  TargetTree tree((*scratch)->tree(), target);
  UnpackedTree unpacked;
  const auto buffer = std::make_unique_for_overwrite<char[]>(CopyBufferSize);
  const zip_int64_t count = libzip().get_num_entries(archive, 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    if (vantle::PendingInterrupt() != 0) return vantle::Fail("interrupted");
    vantle::Result<Written> written = UnpackEntry(archive, static_cast<zip_uint64_t>(index), tree,
                                                  std::span<char>(buffer.get(), CopyBufferSize));
    if (!written) return std::unexpected(written.error());
    unpacked.Record(written->elements, written->directory, written->entry);
  }
  return unpacked.Place(targetFd->get(), (*scratch)->tree(), (*scratch)->self(), sdkFolder, target);
}

}  // namespace

vantle::Status Unzip(std::string_view zipFilename, std::string_view destPath, std::string_view readFrom) {
  if (const auto& loaded = SystemZip(); !loaded) return std::unexpected(loaded.error());
  // An interrupt stops the unpacking, and ends the process only once the
  // scratch folder is gone: the hold outlives it.
  const vantle::InterruptHold hold;
  const std::string archivePath(zipFilename);
  const std::string readPath(readFrom.empty() ? zipFilename : readFrom);
  int openError = 0;
  // The archive is opened before anything is written, so an archive that
  // cannot be read leaves everything as it was.
  Archive archive(libzip().open(readPath.c_str(), ZIP_RDONLY, &openError));
  if (!archive) {
    zip_error_t detail;
    libzip().error_init_with_code(&detail, openError);
    std::string message =
        Text({"Unable to open the archive '", archivePath, "': ", libzip().error_strerror(&detail)});
    libzip().error_fini(&detail);
    return vantle::Fail(std::move(message),
                        openError == ZIP_ER_NOENT ? vantle::ErrorKind::NotFound : vantle::ErrorKind::Generic);
  }
  return UnpackAndPlace(archive.get(), zipFilename, destPath.empty() ? "." : std::string(destPath));
}

}  // namespace corvel::utils
