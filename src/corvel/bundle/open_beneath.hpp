// Opening a file below a folder so that the file read is the file checked: no
// link on the way leads out of the folder, whatever changes on the disk while
// the path is resolved. The kernel resolves the whole path at once and refuses
// any link (openat2, RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS) where it can; a
// path with links in it, or a kernel without openat2, is walked element by
// element instead, each opened with O_NOFOLLOW from the folder opened before
// it. The walk reads a link it meets and follows it itself, only as long as it
// stays inside the folder.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "hostlib/platform/unique_fd.hpp"

namespace corvel::bundle {

struct OpenedBeneath {
  vantle::UniqueFd file;
  std::string path;  // where the file is, below the folder, links resolved: "schemas/pet.yaml"
};

struct BeneathFailure {
  enum Reason {
    Outside,     // a link leads out of the folder
    Missing,     // an element does not exist
    NotAFile,    // the path ends at a folder
    System,      // another error of the system, in `error`
  };
  Reason reason = System;
  int error = 0;
};

enum class BeneathResolution {
  KernelFirst,  // openat2 where the kernel has it, the walk where a link is met
  WalkOnly,     // the walk alone, as on a kernel without openat2
};

// Opens `relative` (slash-separated, without "." or ".." elements) below the
// folder open as `folder`, whose canonical path `folderPath` tells where an
// absolute link points. The file is opened read-only and non-blocking: a FIFO
// put in its place does not hang the reading.
std::expected<OpenedBeneath, BeneathFailure> OpenBeneath(int folder, std::string_view folderPath,
                                                         std::string_view relative,
                                                         BeneathResolution resolution = BeneathResolution::KernelFirst);

}  // namespace corvel::bundle
