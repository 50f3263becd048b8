// What an unpacking wrote into its scratch folder, and how that takes the place
// of what an earlier unpacking left in the target directory: only once every
// entry is written, and each piece by one rename, so that the target never
// holds a half-unpacked tree or a mix of two unpackings.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>

#include "hostlib/common/error.hpp"

namespace corvel::utils {

class UnpackedTree {
 public:
  // Notes that the entry `entry` wrote the file or directory at `elements`
  // below the scratch folder, and the directories on its way.
  void Record(std::span<const std::string> elements, bool directory, const std::string& entry);

  // Puts what the unpacking wrote (into the directory open as `unpacked`) in
  // place in the directory open as `target`, on the same file system:
  //  - the top-level element named `sdkFolder` (the SDK's folder) whole,
  //    whatever was there, swapped in with one rename; an earlier one of that
  //    name goes even when the archive has none;
  //  - any other file by a rename over the file of that name, which keeps its
  //    permission bits;
  //  - any other directory whole when the target has none of that name, else
  //    merged file by file, so that the user's own files there stay.
  // Everything is checked before the first rename, under the rules the
  // unpacking keeps (no link on the way, no file over a directory); what the
  // renames take out of the target ends up below `unpacked` or in the
  // directory open as `aside`, for the caller to remove. `targetShown` is the
  // target as messages show it.
  vantle::Status Place(int target, int unpacked, int aside, const std::optional<std::string>& sdkFolder,
                       const std::string& targetShown) const;

  // Undoes what a run killed in Place left, where the file system could not
  // swap: it had moved the earlier `sdkFolder` of `target` into its own
  // `aside` (open, at `asidePath`) and died before renaming the new one in.
  // When `target` holds no `sdkFolder`, the one moved aside last goes back;
  // returns whether it did.
  static bool PutBack(int target, int aside, const std::string& asidePath, const std::string& sdkFolder);

  struct Node {
    bool directory = false;
    std::string entry;  // the entry that made it, for messages
    std::map<std::string, Node> children;
  };

 private:
  Node root_{true, {}, {}};
};

}  // namespace corvel::utils
