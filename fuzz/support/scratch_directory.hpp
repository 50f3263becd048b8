// A private directory for harnesses that write files, made once per process on a
// memory file system when there is one, and removed when the process ends.
#pragma once

#include <string>

namespace corvel::fuzz {

// The directory's path; made on first use. Aborts when none can be made.
const std::string& ScratchDirectory();

// Removes everything inside the scratch directory, keeping the directory itself.
void ClearScratchDirectory();

}  // namespace corvel::fuzz
