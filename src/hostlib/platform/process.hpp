// This process and others by their ids, as the names of scratch files record
// them; and this process's freed memory handed back to the system.
#pragma once

namespace vantle::platform {

int CurrentProcessId();

// True only when the system says that no process has this id: one that runs
// under another user still runs.
bool ProcessIsGone(int pid);

// Gives the pages of freed memory back to the system now, where the allocator
// would keep them for later use: after a large structure is dropped, before
// another large one is built.
void ReturnFreedMemory();

}  // namespace vantle::platform
