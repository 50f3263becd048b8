/*
 * Names scratch files after the process that writes them, so that a later run can find and remove
 * those whose writer is gone. ScratchName builds a name and ScratchWriter takes it apart, so the
 * two must agree on its form. DeadScratch filters a directory with that parser, and its result
 * goes to RemoveScratch.
 */
#include "corvel/utils/scratch_names.hpp"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

#include "hostlib/platform/process.hpp"

namespace corvel::utils {

namespace {

bool WriterIsGone(pid_t pid) { return vantle::platform::ProcessIsGone(static_cast<int>(pid)); }

}  // namespace

// With base "a.zip", kind ".tmp", process 41 and attempt 2 the name is ".a.zip.41-2.tmp"; attempt
// 0 gives ".a.zip.41.tmp".
std::string ScratchName(std::string_view base, std::string_view kind, unsigned attempt) {
  std::string name = ".";
  name += base;
  name += '.';
  name += std::to_string(vantle::platform::CurrentProcessId());
  if (attempt > 0) {
    name += '-';
    name += std::to_string(attempt);
  }
  name += kind;
  return name;
}

std::optional<pid_t> ScratchWriter(std::string_view name, std::string_view base, std::string_view kind) {
  if (!name.starts_with('.') || !name.ends_with(kind)) return std::nullopt;
  name.remove_prefix(1);
  name.remove_suffix(kind.size());
  // The dot must follow the base directly, so that base "a" does not claim the files of base "ab".
  if (!name.starts_with(base) || name.size() <= base.size() || name[base.size()] != '.') return std::nullopt;
  name.remove_prefix(base.size() + 1);
  // What is left is "PID" or "PID-N", both in decimal digits.
  const std::size_t dash = name.find('-');
  const std::string_view pidText = name.substr(0, dash);
  if (dash != std::string_view::npos) {
    const std::string_view attempt = name.substr(dash + 1);
    if (attempt.empty() || attempt.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  }
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
  // The digits must fill the whole text: "12x" stops early, and a number too large for pid_t sets
  // `error`.
  if (error != std::errc() || end != pidText.data() + pidText.size() || pid <= 0) return std::nullopt;
  return pid;
}

// A directory that cannot be opened gives an empty list; an error on the way ends the walk with
// the names found so far.
std::vector<std::string> DeadScratch(const std::string& directory, std::string_view base, std::string_view kind) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator entries(directory.empty() ? "." : directory, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    std::string name = entries->path().filename().string();
    const std::optional<pid_t> writer = ScratchWriter(name, base, kind);
    if (writer && WriterIsGone(*writer)) names.push_back(std::move(name));
  }
  return names;
}

void RemoveScratch(const std::string& directory, const std::vector<std::string>& names) {
  namespace fs = std::filesystem;
  const fs::path folder(directory.empty() ? "." : directory);
  for (const std::string& name : names) {
    std::error_code ignored;
    // Removes directories with their contents too. A failure is dropped, so one stubborn name does
    // not keep the others from being removed.
    fs::remove_all(folder / name, ignored);
  }
}

void RemoveDeadScratch(const std::string& directory, std::string_view base, std::string_view kind) {
  RemoveScratch(directory, DeadScratch(directory, base, kind));
}

}  // namespace corvel::utils
