#include "corvel/utils/unpacked_tree.hpp"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "corvel/utils/unzip_errors.hpp"
#include "hostlib/common/system_reason.hpp"
#include "hostlib/platform/directory_files.hpp"
#include "hostlib/platform/interrupt_hold.hpp"
#include "hostlib/platform/unique_fd.hpp"

namespace corvel::utils {

namespace {

using vantle::UniqueFd;
using Node = UnpackedTree::Node;

// Swaps at most this often with runs that put something at the same name
// between two steps; each round means another run finished meanwhile.
constexpr unsigned kPlacingRounds = 16;

struct Move {
  int from;  // the directory the new file or directory is in
  int to;    // the directory it goes to
  std::string name;
  std::string shown;
};

vantle::Error PlacingError(const std::string& shown, int error) {
  return vantle::Error("Unable to put '" + shown + "' in place: " + vantle::SystemReason(error));
}

// The renames that put the unpacked files in place, found and checked before
// any of them is done.
class Plan {
 public:
  explicit Plan(const std::string& targetShown) : targetShown_(targetShown) {}

  // The node `node` at `at` (its last element is its name), going from the
  // directory `from` to the directory `to`.
  vantle::Status Add(int to, int from, const Node& node, std::vector<std::string>& at) {
    const std::string& name = at.back();
    const std::string shown = Shown(targetShown_, at);
    vantle::platform::EntryStatus existing;
    if (vantle::platform::StatAt(to, name.c_str(), existing) != 0) {
      if (errno != ENOENT) {
        return std::unexpected(
            EntryError(node.entry, "unable to examine '" + shown + "': " + vantle::SystemReason(errno)));
      }
      moves_.push_back({from, to, name, shown});
      return {};
    }
    if (existing.link) return std::unexpected(LinkRefusal(node.entry, shown));
    if (node.directory) {
      if (!existing.directory) {
        return std::unexpected(
            EntryError(node.entry, "unable to open the directory '" + shown + "': " + vantle::SystemReason(ENOTDIR)));
      }
      return Merge(to, from, node, at);
    }
    if (existing.directory) {
      return std::unexpected(EntryError(node.entry, "unable to open '" + shown + "': " + vantle::SystemReason(EISDIR)));
    }
    if (!existing.regular) return std::unexpected(EntryError(node.entry, "'" + shown + "' is not a regular file"));
    // The file replaced keeps its permission bits, as one written over would.
    if (vantle::platform::ChangeModeAt(from, name.c_str(), existing.mode) != 0) {
      return std::unexpected(EntryError(node.entry, "unable to set the mode of '" + shown + "': " +
                                                        vantle::SystemReason(errno)));
    }
    moves_.push_back({from, to, name, shown});
    return {};
  }

  // Every child of `node`, a directory that exists at `at` in the target.
  vantle::Status Merge(int to, int from, const Node& node, std::vector<std::string>& at) {
    const std::string& name = at.back();
    UniqueFd target(vantle::platform::OpenDirectoryAt(to, name.c_str()));
    if (!target.valid()) {
      if (errno == ELOOP) return std::unexpected(LinkRefusal(node.entry, Shown(targetShown_, at)));
      return std::unexpected(EntryError(node.entry, "unable to open the directory '" + Shown(targetShown_, at) +
                                                        "': " + vantle::SystemReason(errno)));
    }
    UniqueFd unpacked(vantle::platform::OpenDirectoryAt(from, name.c_str()));
    if (!unpacked.valid()) return std::unexpected(EntryError(node.entry, vantle::SystemReason(errno)));
    const int targetFd = target.get();
    const int unpackedFd = unpacked.get();
    opened_.push_back(std::move(target));
    opened_.push_back(std::move(unpacked));
    for (const auto& [childName, child] : node.children) {
      at.push_back(childName);
      vantle::Status added = Add(targetFd, unpackedFd, child, at);
      at.pop_back();
      if (!added) return added;
    }
    return {};
  }

  vantle::Status Run() const {
    for (const Move& move : moves_) {
      if (vantle::platform::RenameAt(move.from, move.name.c_str(), move.to, move.name.c_str()) != 0) {
        return std::unexpected(PlacingError(move.shown, errno));
      }
    }
    return {};
  }

 private:
  const std::string& targetShown_;
  std::vector<Move> moves_;
  std::vector<UniqueFd> opened_;  // the directories the moves name
};

// What the placing names the earlier SDK folder once moved into `aside`:
// "earlier" when the archive has none, "earlier-N" in round N of a swap.
constexpr std::string_view kMovedAside = "earlier";

std::string MovedAsideName(unsigned round) { return std::string(kMovedAside) + "-" + std::to_string(round); }

// The name in `asidePath` of what was moved aside last: the highest round
// (each later round moved aside what another run had just put in place), or
// "earlier".
std::optional<std::string> LastMovedAside(const std::string& asidePath) {
  std::optional<std::string> last;
  long lastRound = -1;
  std::error_code error;
  std::filesystem::directory_iterator entries(asidePath, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    long round = -1;
    if (name != kMovedAside) {
      const std::string prefix = std::string(kMovedAside) + "-";
      if (!name.starts_with(prefix)) continue;
      const char* digits = name.data() + prefix.size();
      const auto [end, failed] = std::from_chars(digits, name.data() + name.size(), round);
      if (failed != std::errc() || end != name.data() + name.size() || round < 0) continue;
    }
    if (round >= lastRound) {
      lastRound = round;
      last = name;
    }
  }
  return last;
}

bool SomethingGotThere(int error) { return error == ENOTEMPTY || error == EEXIST || error == EISDIR || error == ENOTDIR; }

// Puts `unpacked`/NAME at `target`/NAME, whatever is there. Where the file
// system can swap two names (RENAME_EXCHANGE), the earlier one moves into
// `unpacked` in the same step, and a reader sees either the old or the new
// tree. Elsewhere the earlier one is first moved aside into `aside`.
vantle::Status ReplaceWhole(int target, int unpacked, int aside, const std::string& name, const std::string& shown) {
  bool canSwap = true;
  for (unsigned round = 0; round < kPlacingRounds; ++round) {
    if (canSwap) {
      if (vantle::platform::ExchangeAt(unpacked, name.c_str(), target, name.c_str()) == 0) return {};
      if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
        canSwap = false;
      } else if (errno != ENOENT) {
        return std::unexpected(PlacingError(shown, errno));
      }
    }
    if (!canSwap) {
      const std::string earlier = MovedAsideName(round);
      if (vantle::platform::RenameAt(target, name.c_str(), aside, earlier.c_str()) != 0 && errno != ENOENT) {
        return std::unexpected(PlacingError(shown, errno));
      }
    }
    // Nothing is there now, unless another run has just put its own.
    if (vantle::platform::RenameAt(unpacked, name.c_str(), target, name.c_str()) == 0) return {};
    if (!SomethingGotThere(errno)) return std::unexpected(PlacingError(shown, errno));
  }
  return std::unexpected(PlacingError(shown, EBUSY));
}

}  // namespace

void UnpackedTree::Record(std::span<const std::string> elements, bool directory, const std::string& entry) {
  Node* node = &root_;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    auto [child, added] = node->children.try_emplace(elements[i]);
    if (added) {
      child->second.entry = entry;
      child->second.directory = directory || i + 1 < elements.size();
    }
    node = &child->second;
  }
}

vantle::Status UnpackedTree::Place(int target, int unpacked, int aside, const std::optional<std::string>& sdkFolder,
                                   const std::string& targetShown) const {
  Plan plan(targetShown);
  bool sdkFolderUnpacked = false;
  for (const auto& [name, node] : root_.children) {
    if (sdkFolder && name == *sdkFolder) {
      sdkFolderUnpacked = true;
      continue;
    }
    std::vector<std::string> at{name};
    if (vantle::Status added = plan.Add(target, unpacked, node, at); !added) return added;
  }
  // Nothing has changed yet: an interrupt now leaves the target as it was.
  if (vantle::PendingInterrupt() != 0) return vantle::Fail("interrupted");
  if (sdkFolder) {
    const std::string shown = Shown(targetShown, std::span<const std::string>(&*sdkFolder, 1));
    if (sdkFolderUnpacked) {
      if (vantle::Status placed = ReplaceWhole(target, unpacked, aside, *sdkFolder, shown); !placed) return placed;
    } else if (vantle::platform::RenameAt(target, sdkFolder->c_str(), aside, std::string(kMovedAside).c_str()) != 0 &&
               errno != ENOENT) {
      // The archive has no folder of the SDK's name; the earlier one still goes.
      return std::unexpected(PlacingError(shown, errno));
    }
  }
  return plan.Run();
}

bool UnpackedTree::PutBack(int target, int aside, const std::string& asidePath, const std::string& sdkFolder) {
  vantle::platform::EntryStatus existing;
  if (vantle::platform::StatAt(target, sdkFolder.c_str(), existing) == 0 || errno != ENOENT) return false;
  const std::optional<std::string> last = LastMovedAside(asidePath);
  return last && vantle::platform::RenameAt(aside, last->c_str(), target, sdkFolder.c_str()) == 0;
}

}  // namespace corvel::utils
