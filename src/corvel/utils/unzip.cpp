#include "corvel/utils/unzip.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
#include "corvel/utils/zip_library.hpp"
#include "hostlib/common/path.hpp"
#include "hostlib/common/unique_fd.hpp"

namespace corvel::utils {

namespace {

using vantle::UniqueFd;

// libzip's functions; Unzip has loaded the library before anything below runs.
const ZipLibrary& libzip() { return SystemZip().value(); }

constexpr mode_t DirectoryMode = 0755;
constexpr mode_t DefaultFileMode = 0644;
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

std::string SystemMessage(int error) { return std::strerror(error); }

std::string Text(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

vantle::Error EntryError(std::string_view entry, std::string_view detail) {
  return vantle::Error(Text({"Unable to unpack '", entry, "': ", detail}));
}

vantle::Error LinkRefusal(std::string_view entry, std::string_view path) {
  return EntryError(entry, Text({"'", path, "' is a symbolic link; it could lead outside the target"}));
}

// What the archive says about an entry beyond its name.
struct EntryKind {
  bool directory = false;
  bool symbolicLink = false;
  mode_t fileMode = DefaultFileMode;
};

EntryKind KindOf(zip_t* archive, zip_uint64_t index, std::string_view name) {
  EntryKind kind;
  kind.directory = name.ends_with('/');
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (libzip().file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return kind;
  const mode_t mode = static_cast<mode_t>(attributes >> 16);
  // Link mode bits are refused whatever system the archive says made the
  // entry: an unpacker that trusts them would make a link, and writing the
  // link text as a file would not be the archive's content either.
  kind.symbolicLink = S_ISLNK(mode);
  if (system == ZIP_OPSYS_UNIX || system == ZIP_OPSYS_OS_X) {
    kind.directory = kind.directory || S_ISDIR(mode);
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
// out. None when the name cannot be trusted to stay inside the target: an
// absolute name or one with a ".." element.
std::optional<std::vector<std::string>> ElementsInsideTarget(std::string_view name) {
  if (name.starts_with('/')) return std::nullopt;
  std::vector<std::string> elements;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view element = name.substr(start, end - start);
    if (element == "..") return std::nullopt;
    if (!element.empty() && element != ".") elements.emplace_back(element);
    start = end + 1;
  }
  return elements;
}

std::string Shown(std::string_view destPath, std::span<const std::string> elements) {
  std::string shown(destPath.empty() ? "." : destPath);
  for (const std::string& element : elements) {
    shown += '/';
    shown += element;
  }
  return shown;
}

bool IsSymbolicLink(int directory, const std::string& element) {
  struct stat status {};
  return ::fstatat(directory, element.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

// Creates `path` and its missing parents with permission 0755, following any
// symbolic link the user put on the way: the target directory is the user's own.
vantle::Status CreateTargetDirectory(const std::string& path) {
  const std::string cleaned = vantle::path::Clean(path);
  std::size_t next = cleaned.starts_with('/') ? 1 : 0;
  while (next <= cleaned.size()) {
    std::size_t end = cleaned.find('/', next);
    if (end == std::string::npos) end = cleaned.size();
    const std::string prefix = cleaned.substr(0, end);
    if (::mkdir(prefix.c_str(), DirectoryMode) != 0 && errno != EEXIST) {
      return vantle::Fail(Text({"Unable to create the directory '", prefix, "': ", SystemMessage(errno)}));
    }
    next = end + 1;
  }
  return {};
}

// Directories below the target, reached one element at a time from an open
// descriptor of the target and never through a symbolic link, so neither a link
// already there nor one swapped in meanwhile can redirect a write.
class TargetTree {
 public:
  explicit TargetTree(std::string destPath) : destPath_(std::move(destPath)) {}

  // The open directory at `elements` below the target, created (0755) where
  // missing. The descriptor stays owned by the tree.
  vantle::Result<int> Directory(std::span<const std::string> elements, std::string_view entry) {
    if (!root_.valid()) {
      if (vantle::Status opened = OpenRoot(); !opened) {
        return std::unexpected(EntryError(entry, opened.error().message));
      }
    }
    if (elements.empty()) return root_.get();
    const std::string key = Shown("", elements);
    if (cached_.valid() && cachedKey_ == key) return cached_.get();

    cached_.Reset();
    UniqueFd current;
    int parent = root_.get();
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
  vantle::Status OpenRoot() {
    const std::string root = destPath_.empty() ? "." : destPath_;
    root_ = UniqueFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root_.valid()) return {};
    if (errno != ENOENT) {
      return vantle::Fail(Text({"Unable to open the directory '", root, "': ", SystemMessage(errno)}));
    }
    if (vantle::Status created = CreateTargetDirectory(root); !created) return created;
    root_ = UniqueFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root_.valid()) return {};
    return vantle::Fail(Text({"Unable to open the directory '", root, "': ", SystemMessage(errno)}));
  }

  // Opens the last of `path` inside `parent`, creating it when missing.
  vantle::Result<UniqueFd> OpenOrCreate(int parent, std::span<const std::string> path, std::string_view entry) {
    const std::string& element = path.back();
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd child(::openat(parent, element.c_str(), flags));
    if (!child.valid() && errno == ENOENT) {
      if (::mkdirat(parent, element.c_str(), DirectoryMode) != 0 && errno != EEXIST) {
        return std::unexpected(EntryError(
            entry, Text({"unable to create the directory '", Shown(destPath_, path), "': ", SystemMessage(errno)})));
      }
      child = UniqueFd(::openat(parent, element.c_str(), flags));
    }
    if (child.valid()) return child;
    const int error = errno;
    if (error == ELOOP || IsSymbolicLink(parent, element)) {
      return std::unexpected(LinkRefusal(entry, Shown(destPath_, path)));
    }
    return std::unexpected(EntryError(
        entry, Text({"unable to open the directory '", Shown(destPath_, path), "': ", SystemMessage(error)})));
  }

  std::string destPath_;
  UniqueFd root_;
  // Entries mostly come grouped by directory: keep the last one open.
  UniqueFd cached_;
  std::string cachedKey_;
};

// Copies what `reader` gives into `file`; both are closed on return.
vantle::Status CopyEntry(EntryReader reader, std::string_view entry, UniqueFd file, std::span<char> buffer) {
  for (;;) {
    const zip_int64_t got = libzip().fread(reader.get(), buffer.data(), buffer.size());
    if (got < 0) return std::unexpected(EntryError(entry, libzip().file_strerror(reader.get())));
    if (got == 0) break;
    const char* data = buffer.data();
    std::size_t left = static_cast<std::size_t>(got);
    while (left > 0) {
      const ssize_t written = ::write(file.get(), data, left);
      if (written < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(EntryError(entry, Text({"unable to write: ", SystemMessage(errno)})));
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
    return std::unexpected(EntryError(entry, Text({"unable to write: ", SystemMessage(errno)})));
  }
  return {};
}

// The common names of the compression methods an archive may record.
std::string_view MethodName(zip_uint16_t method) {
  switch (method) {
    case 0: return "Store";
    case 1: return "Shrink";
    case 2: case 3: case 4: case 5: return "Reduce";
    case 6: return "Implode";
    case 8: return "Deflate";
    case 9: return "Deflate64";
    case 10: return "PKWARE Implode";
    case 12: return "BZIP2";
    case 14: return "LZMA";
    case 16: return "IBM z/OS CMPSC";
    case 18: return "IBM TERSE";
    case 19: return "IBM LZ77";
    case 20: case 93: return "Zstandard";
    case 94: return "MP3";
    case 95: return "XZ";
    case 96: return "JPEG";
    case 97: return "WavPack";
    case 98: return "PPMd";
    default: return "unknown";
  }
}

// "compression method 9 (Deflate64) is not supported" when the entry cannot be
// read because this libzip cannot decompress its method.
std::optional<std::string> UnsupportedMethod(zip_t* archive, zip_uint64_t index) {
  zip_stat_t status;
  if (libzip().stat_index(archive, index, 0, &status) != 0 || (status.valid & ZIP_STAT_COMP_METHOD) == 0) {
    return std::nullopt;
  }
  const auto method = static_cast<zip_uint16_t>(status.comp_method);
  if (libzip().compression_method_supported(status.comp_method, 0) != 0) return std::nullopt;
  return Text({"compression method ", std::to_string(method), " (", MethodName(method), ") is not supported"});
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
  // O_NOFOLLOW: a link swapped in after the check above still cannot take the
  // write elsewhere. O_NONBLOCK: a FIFO in the way must not hang the run.
  UniqueFd file(::openat(*directory, base.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kind.fileMode));
  if (!file.valid()) {
    if (errno == ELOOP) return std::unexpected(LinkRefusal(entry, shown));
    return std::unexpected(EntryError(entry, Text({"unable to open '", shown, "': ", SystemMessage(errno)})));
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::unexpected(EntryError(entry, Text({"'", shown, "' is not a regular file"})));
  }
  return CopyEntry(std::move(reader), entry, std::move(file), buffer);
}

vantle::Status UnpackEntry(zip_t* archive, zip_uint64_t index, TargetTree& tree, std::span<char> buffer) {
  const char* rawName = libzip().get_name(archive, index, ZIP_FL_ENC_RAW);
  if (rawName == nullptr) {
    return vantle::Fail(
        Text({"Unable to read the name of entry ", std::to_string(index + 1), ": ", libzip().strerror(archive)}));
  }
  const std::string_view entry(rawName);
  const EntryKind kind = KindOf(archive, index, entry);
  if (kind.symbolicLink) return std::unexpected(EntryError(entry, "symbolic links are not unpacked"));
  const std::optional<std::vector<std::string>> elements = ElementsInsideTarget(entry);
  if (!elements) {
    return std::unexpected(
        EntryError(entry, "an absolute name or a '..' element could lead outside the target directory"));
  }

  if (kind.directory) {
    vantle::Result<int> directory = tree.Directory(*elements, entry);
    if (!directory) return std::unexpected(directory.error());
    return {};
  }
  if (elements->empty()) return std::unexpected(EntryError(entry, "a file cannot take the target directory's place"));
  if (entry.size() >= MaxEntryNameLength) {
    return vantle::Fail(corvel::i18n::T("FileNameTooLong_FILE", {{"FILE", std::string(entry)}}));
  }
  return UnpackFile(archive, index, entry, kind, *elements, tree, buffer);
}

// What an earlier unpacking of this archive left: destPath/NAME for an archive
// NAME.zip, and only when that lies strictly inside destPath.
std::optional<std::string> EarlierResult(std::string_view zipFilename, std::string_view destPath) {
  std::string_view fileName = zipFilename;
  if (const std::size_t slash = fileName.rfind('/'); slash != std::string_view::npos) {
    fileName.remove_prefix(slash + 1);
  }
  if (!fileName.ends_with(".zip")) return std::nullopt;
  fileName.remove_suffix(4);
  const std::string earlier = vantle::path::Join({destPath.empty() ? "." : destPath, fileName});
  if (!vantle::path::IsStrictlyInside(destPath.empty() ? "." : destPath, earlier)) return std::nullopt;
  return earlier;
}

}  // namespace

vantle::Status Unzip(std::string_view zipFilename, std::string_view destPath) {
  if (const auto& loaded = SystemZip(); !loaded) return std::unexpected(loaded.error());
  const std::string archivePath(zipFilename);
  int openError = 0;
  // The archive is opened before anything is removed, so an archive that cannot
  // be read leaves the earlier result in place.
  Archive archive(libzip().open(archivePath.c_str(), ZIP_RDONLY, &openError));
  if (!archive) {
    zip_error_t detail;
    libzip().error_init_with_code(&detail, openError);
    std::string message =
        Text({"Unable to open the archive '", archivePath, "': ", libzip().error_strerror(&detail)});
    libzip().error_fini(&detail);
    return vantle::Fail(std::move(message),
                        openError == ZIP_ER_NOENT ? vantle::ErrorKind::NotFound : vantle::ErrorKind::Generic);
  }

  if (const std::optional<std::string> earlier = EarlierResult(zipFilename, destPath)) {
    std::error_code error;
    std::filesystem::remove_all(*earlier, error);
    if (error) return vantle::Fail(Text({"Unable to remove '", *earlier, "': ", error.message()}));
  }

  TargetTree tree{std::string(destPath)};
  const auto buffer = std::make_unique_for_overwrite<char[]>(CopyBufferSize);
  const zip_int64_t count = libzip().get_num_entries(archive.get(), 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    vantle::Status unpacked = UnpackEntry(archive.get(), static_cast<zip_uint64_t>(index), tree,
                                          std::span<char>(buffer.get(), CopyBufferSize));
    if (!unpacked) return unpacked;
  }
  return {};
}

}  // namespace corvel::utils
