/*
 * Turns trace calls into lines on a file descriptor. The three print methods format their values
 * and hand the text to Output, which ends it with a line break and passes it to WriteAll.
 * NewLogger chooses between discarding, standard error and a file, and NewFileLogger turns to
 * standard error when the file does not open. The descriptor is the only state; once it is
 * negative, entries are dropped.
 */
#include "hostlib/trace/logger.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hostlib/common/ascii_case.hpp"
#include "hostlib/common/system_reason.hpp"
#include "hostlib/i18n/translate.hpp"
#include "hostlib/trace/null_logger.hpp"
#include "hostlib/platform/file_open.hpp"

namespace vantle::trace {
namespace {


// One write per entry, so that an entry is never split by another writer's.
void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      // A signal came before any byte was taken, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return;
    }
    // write may take only part: after 3 of 10 bytes the loop goes on with the other 7.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

loggerImpl::loggerImpl(int descriptor) : c_(descriptor) {}

Status loggerImpl::Close() {
  if (c_ < 0) return Fail("close: file already closed");
  const int fd = c_;
  // Cleared before the close, so even a failed close leaves the logger closed and a second Close
  // cannot hit a descriptor number that was handed out again.
  c_ = -1;
  if (::close(fd) != 0) return Fail(std::string("close: ") + std::strerror(errno));
  return {};
}

void loggerImpl::Print(std::span<const fmt::Arg> values) { Output(fmt::Sprint(values)); }

void loggerImpl::Printf(std::string_view format, std::span<const fmt::Arg> values) {
  Output(fmt::Sprintf(format, values));
}

void loggerImpl::Println(std::span<const fmt::Arg> values) { Output(fmt::Sprintln(values)); }

void loggerImpl::Output(std::string entry) {
  if (c_ < 0) return;
  if (entry.empty() || entry.back() != '\n') entry += '\n';
  WriteAll(c_, entry);
}

std::unique_ptr<Printer> NewLogger(std::string_view setting) {
  const std::string word = ToLowerASCII(setting);
  if (word.empty() || word == "false") return std::make_unique<NullLogger>();
  if (word == "true") return std::make_unique<loggerImpl>(STDERR_FILENO);
  return NewFileLogger(std::string(setting));
}

std::unique_ptr<PrinterCloser> NewFileLogger(const std::string& path) {
  const int fd = platform::OpenForAppending(path.c_str(), 0666);
  if (fd >= 0) return std::make_unique<loggerImpl>(fd);

  const std::string reason = "open " + path + ": " + SystemReason(errno);
  auto fallback = std::make_unique<loggerImpl>(STDERR_FILENO);
  const std::string message = i18n::T("An error occurred when creating log file '{{.Path}}':\n{{.Error}}\n\n",
                                      {{"Path", path}, {"Error", reason}});
  // The path is the user's: it goes in as a value so that a "%" in it is not
  // read as a formatting directive.
  fallback->Printf("%s", message);
  return fallback;
}

}  // namespace vantle::trace
