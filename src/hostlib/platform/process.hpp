// This process and others by their ids, as the names of scratch files record them.
#pragma once

namespace vantle::platform {

int CurrentProcessId();

// True only when the system says that no process has this id: one that runs
// under another user still runs.
bool ProcessIsGone(int pid);

}  // namespace vantle::platform
