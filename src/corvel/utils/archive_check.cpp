/*
 * Decides whether a file is a whole zip archive and gives the reason when it is not. An empty file
 * is refused first; then libzip judges the file if it is available, otherwise ArchiveReader works
 * from the back: the end record, the zip64 record if needed, then the central directory and the
 * local headers it points to. Each step sets the directory fields that the next one relies on, so
 * their order matters. The reading by hand looks at structure alone: entry data is neither
 * unpacked nor compared with its checksum.
 */
#include "corvel/utils/archive_check.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>
#include <vector>

#include "hostlib/common/system_reason.hpp"
#include "hostlib/platform/unique_fd.hpp"
#include "hostlib/platform/file_open.hpp"

namespace corvel::utils {

namespace {

// Signatures as little-endian numbers: 0x04034b50 is stored as the bytes 50 4b 03 04, so the
// letters "PK" come first.
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kZip64EndOfDirectory = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
// Sizes of the fixed parts; names, extra fields and comments of variable length come on top.
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndOfDirectorySize = 56;
constexpr std::size_t kCentralHeaderSize = 46;
// The comment length is a 16-bit field, so the end record starts at most 22 + 65535 = 65557 bytes
// before the end of the file. Check reads no more than that to find it.
constexpr std::size_t kMaxCommentSize = 0xffff;

// Takes the highest byte first: the bytes 34 12 give 0x12, then 0x1234. Nothing is bounds-checked
// here, so the caller must make sure that `at + width` lies within `bytes`.
std::uint64_t Little(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}
std::uint16_t U16(std::string_view bytes, std::size_t at) { return static_cast<std::uint16_t>(Little(bytes, at, 2)); }
std::uint32_t U32(std::string_view bytes, std::size_t at) { return static_cast<std::uint32_t>(Little(bytes, at, 4)); }
std::uint64_t U64(std::string_view bytes, std::size_t at) { return Little(bytes, at, 8); }

// The reading that the check does by hand. Every failure is the reason shown.
class ArchiveReader {
 public:
  // The descriptor is borrowed: it must stay open while Check runs, and the caller closes it.
  ArchiveReader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  std::optional<std::string> Check() {
    if (size_ < kEndOfDirectorySize) return "it holds " + std::to_string(size_) + " bytes, too few for a zip archive";
    const std::uint64_t tailSize = std::min<std::uint64_t>(size_, kEndOfDirectorySize + kMaxCommentSize);
    std::string tail;
    if (!Read(size_ - tailSize, tailSize, tail)) return readFailure_;
    // The record is the last one whose comment reaches exactly to the end of
    // the file: an archive cut short has lost it, or its comment runs past the end.
    std::optional<std::size_t> found;
    // Starts one past the last place where a record fits, because the test decrements before the
    // body runs. A file of exactly 22 bytes thus starts at 1 and tries position 0.
    for (std::size_t at = tail.size() - kEndOfDirectorySize + 1; at-- > 0;) {
      if (U32(tail, at) == kEndOfDirectory && at + kEndOfDirectorySize + U16(tail, at + 20) == tail.size()) {
        found = at;
        break;
      }
    }
    if (!found) return "no end of central directory record closes it";
    const std::uint64_t recordAt = size_ - tailSize + *found;
    const std::string_view record = std::string_view(tail).substr(*found, kEndOfDirectorySize);
    if (U16(record, 4) != 0 || U16(record, 6) != 0) return "it is one part of an archive split across several files";
    entries_ = U16(record, 10);
    directorySize_ = U32(record, 12);
    directoryAt_ = U32(record, 16);
    directoryEnd_ = recordAt;
    // A field with all bits set means that the real value stands in the zip64 record. One such
    // field is enough for all three values to be taken from there.
    if (entries_ == 0xffff || directorySize_ == 0xffffffff || directoryAt_ == 0xffffffff) {
      if (std::optional<std::string> failure = ReadZip64Record(recordAt)) return failure;
    }
    // Compared by subtraction, since adding two 64-bit values from the file could overflow; the
    // first test keeps the subtraction from wrapping. With the end at 1000 and the directory at
    // 900, a size of 100 passes and 101 fails.
    if (directoryAt_ > directoryEnd_ || directorySize_ > directoryEnd_ - directoryAt_) {
      return "its central directory lies outside the file";
    }
    return CheckDirectory();
  }

 private:
  // Replaces the values of the end record with their 64-bit forms. The locator sits directly
  // before the end record and tells where the zip64 record starts. The directory must then end
  // before that record, so directoryEnd_ moves forward to it.
  std::optional<std::string> ReadZip64Record(std::uint64_t recordAt) {
    std::string locator;
    if (recordAt < kZip64LocatorSize) return "its zip64 end of central directory locator is missing";
    if (!Read(recordAt - kZip64LocatorSize, kZip64LocatorSize, locator)) return readFailure_;
    if (U32(locator, 0) != kZip64Locator) return "its zip64 end of central directory locator is missing";
    const std::uint64_t zip64At = U64(locator, 8);
    // All 56 bytes must fit before the locator: with the locator at 1000, a record at 944 passes
    // and one at 945 does not.
    if (zip64At > recordAt - kZip64LocatorSize || recordAt - kZip64LocatorSize - zip64At < kZip64EndOfDirectorySize) {
      return "its zip64 end of central directory record lies outside the file";
    }
    std::string zip64;
    if (!Read(zip64At, kZip64EndOfDirectorySize, zip64)) return readFailure_;
    if (U32(zip64, 0) != kZip64EndOfDirectory) return "its zip64 end of central directory record is missing";
    entries_ = U64(zip64, 32);
    directorySize_ = U64(zip64, 40);
    directoryAt_ = U64(zip64, 48);
    directoryEnd_ = zip64At;
    return std::nullopt;
  }

  // Walks the headers from one to the next and counts them. Check must have bounded directorySize_
  // by the file first, because the whole directory is read into memory at once. An empty directory
  // passes when the end record also says 0 entries.
  std::optional<std::string> CheckDirectory() {
    std::string directory;
    if (!Read(directoryAt_, directorySize_, directory)) return readFailure_;
    std::uint64_t listed = 0;
    std::size_t at = 0;
    while (at < directory.size()) {
      if (directory.size() - at < kCentralHeaderSize || U32(directory, at) != kCentralHeader) {
        return "its central directory is damaged";
      }
      // Name, extra field and comment follow the fixed part: a header with a 5-byte name and
      // nothing else takes 46 + 5 = 51 bytes. The test above made sure that these three length
      // fields can be read.
      const std::size_t length =
          kCentralHeaderSize + U16(directory, at + 28) + U16(directory, at + 30) + U16(directory, at + 32);
      if (directory.size() - at < length) return "its central directory is damaged";
      // A zip64 offset sits in the extra field; the directory's own shape was
      // checked, which is what a cut or a foreign body breaks.
      if (const std::uint32_t local = U32(directory, at + 42); local != 0xffffffff) {
        std::string signature;
        // Local headers stand before the directory. This bound also keeps the 4-byte read below
        // inside the file, as at least the end record follows.
        if (local >= directoryAt_) return "an entry of its central directory points past the entries";
        if (!Read(local, 4, signature)) return readFailure_;
        if (U32(signature, 0) != kLocalHeader) return "an entry of its central directory points at no entry";
      }
      ++listed;
      at += length;
    }
    if (listed != entries_) {
      return "its central directory lists " + std::to_string(listed) + " entries where its end record says " +
             std::to_string(entries_);
    }
    return std::nullopt;
  }

  // Fills `into` with exactly `length` bytes, or returns false with readFailure_ set for the
  // caller to pass on. A read may deliver less than asked, so the loop continues behind what has
  // arrived.
  bool Read(std::uint64_t offset, std::uint64_t length, std::string& into) {
    into.assign(length, '\0');
    std::uint64_t done = 0;
    while (done < length) {
      const ssize_t got = vantle::platform::ReadAt(fd_, into.data() + done, length - done, static_cast<long long>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      // Zero bytes here mean that the file ends before the size given to the constructor; without
      // this case the loop would not end.
      if (got <= 0) {
        readFailure_ = got < 0 ? "it cannot be read: " + vantle::SystemReason(errno) : "it is shorter than it was";
        return false;
      }
      done += static_cast<std::uint64_t>(got);
    }
    return true;
  }

  int fd_;
  std::uint64_t size_;
  // These come from the end record, or from the zip64 record when that one is used.
  std::uint64_t entries_ = 0;
  std::uint64_t directorySize_ = 0;
  std::uint64_t directoryAt_ = 0;
  std::uint64_t directoryEnd_ = 0;  // where the records after the central directory start
  std::string readFailure_;
};

// libzip's texts start with a capital; here they continue a sentence.
std::string Continuing(std::string text) {
  // The cast matters: std::tolower is undefined for a negative char, which a non-ASCII byte can
  // be.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::optional<std::string> CheckWithLibzip(const std::string& path, const ZipLibrary& libzip) {
  int error = 0;
  zip_t* archive = libzip.open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive != nullptr) {
    // The archive was opened only to be judged, so it is discarded, which closes it without
    // writing anything.
    libzip.discard(archive);
    return std::nullopt;
  }
  zip_error_t detail;
  libzip.error_init_with_code(&detail, error);
  // The text belongs to `detail`, so it is copied into `reason` before error_fini releases it.
  std::string reason = Continuing(libzip.error_strerror(&detail));
  libzip.error_fini(&detail);
  return reason;
}

}  // namespace

std::optional<std::string> IncompleteArchiveReason(const std::string& path, std::uint64_t size,
                                                   const ZipLibrary* libzip) {
  // libzip takes an empty file for an archive without entries; a download
  // that brought nothing is no archive.
  if (size == 0) return "it is empty";
  // libzip opens the file by its path itself; `size` then serves only the test for an empty file.
  if (libzip != nullptr) return CheckWithLibzip(path, *libzip);
  const vantle::UniqueFd file(vantle::platform::OpenForReading(path.c_str()));
  if (!file.valid()) return "it cannot be read: " + vantle::SystemReason(errno);
  return ArchiveReader(file.get(), size).Check();
}

std::optional<std::string> IncompleteArchiveReason(const std::string& path, std::uint64_t size) {
  const vantle::Result<ZipLibrary>& libzip = SystemZip();
  // A library that cannot be loaded is no failure here: the null pointer selects the reading by
  // hand.
  return IncompleteArchiveReason(path, size, libzip ? &*libzip : nullptr);
}

}  // namespace corvel::utils
