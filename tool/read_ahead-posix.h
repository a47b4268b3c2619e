#ifndef UNNEST_TOOL_READ_AHEAD_POSIX_H_
#define UNNEST_TOOL_READ_AHEAD_POSIX_H_

#include "tool/read_ahead_platform.h"

// What the read-ahead of every POSIX system (read_ahead_common-posix.cc)
// shares with the parts that differ: Linux's own (read_ahead-linux.cc) or
// plain POSIX (read_ahead-posix.cc).

// Takes fd as *file where it is a regular file; else closes it. False then.
bool KeepIfRegular(int fd, AheadFile* file);

// What a reader thread does before it runs, with every signal blocked.
void PrepareReaderThread();

#endif  // UNNEST_TOOL_READ_AHEAD_POSIX_H_
