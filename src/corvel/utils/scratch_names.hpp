// Names of the temporary files and folders a run writes beside the user's files
// before it puts them in place. A name tells which file it stands in for, which
// process writes it and what kind it is, so that a later run can recognise the
// leftovers of its own kind and remove those whose writer has died.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::utils {

// The kinds of temporary names; the text ends the name.
inline constexpr std::string_view kDownloadScratch = ".part";
inline constexpr std::string_view kUnpackScratch = ".unpack";

// ".BASE.PID.KIND" for the first attempt, ".BASE.PID-N.KIND" for attempt N > 0
// (another writer of this process, or a leftover of an earlier process that had
// the same id, holds the first name). No dot follows BASE but the one before
// PID, so the names of another base that starts with BASE and a dot are never
// taken for BASE's.
std::string ScratchName(std::string_view base, std::string_view kind, unsigned attempt = 0);

// The process id in `name` when it is a temporary name of `kind` for `base`.
std::optional<pid_t> ScratchWriter(std::string_view name, std::string_view base, std::string_view kind);

// The names in `directory` of the temporary files and folders of `kind` for
// `base` whose writer no longer runs.
std::vector<std::string> DeadScratch(const std::string& directory, std::string_view base, std::string_view kind);

// Removes `names` from `directory`, without following links; what cannot be
// removed stays.
void RemoveScratch(const std::string& directory, const std::vector<std::string>& names);

// Removes from `directory` the temporary files and folders of `kind` for `base`
// whose writer no longer runs, without following links. Live writers' names,
// and anything that cannot be removed, are left alone: they are not this run's.
void RemoveDeadScratch(const std::string& directory, std::string_view base, std::string_view kind);

}  // namespace corvel::utils
