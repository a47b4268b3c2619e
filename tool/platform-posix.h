#ifndef UNNEST_TOOL_PLATFORM_POSIX_H_
#define UNNEST_TOOL_PLATFORM_POSIX_H_

// What the POSIX platform layer (platform-posix.cc) takes from the part
// that differs between systems: Linux's own (file_system-linux.cc) or plain
// POSIX (file_system-posix.cc).

// Whether the open file fd lies on a file system whose files are made as
// they are read and whose writes set something else than bytes (on Linux
// /proc, /sys, debugfs, cgroups and the like).
bool OnPseudoFileSystem(int fd);

#endif  // UNNEST_TOOL_PLATFORM_POSIX_H_
