#ifndef UNNEST_TOOL_PLATFORM_POSIX_H_
#define UNNEST_TOOL_PLATFORM_POSIX_H_

#include <sys/types.h>

// What the POSIX platform layer (platform-posix.cc) takes from the part
// that differs between systems: Linux's own (file_system-linux.cc) or plain
// POSIX (file_system-posix.cc).

// Whether the open file fd, of the given device, lies on a file system
// whose files are made as they are read and whose writes set something
// else than bytes (on Linux /proc, /sys, debugfs, cgroups and the like).
// One thread at a time.
bool OnPseudoFileSystem(int fd, dev_t device);

#endif  // UNNEST_TOOL_PLATFORM_POSIX_H_
