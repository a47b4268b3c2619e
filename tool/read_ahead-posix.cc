// Reading ahead on a POSIX system that is not Linux: only what POSIX
// offers. The threads, the lock and the reads: read_ahead_common-posix.cc.
#include "tool/read_ahead-posix.h"

#include <fcntl.h>
#include <sys/stat.h>

bool LookUpName(const char* path) {
  struct stat status;
  stat(path, &status);
  return true;  // whether it waited, the system does not tell
}

bool OpenForReadAhead(const char* path, AheadFile* file) {
  // Non-blocking, so that a FIFO opens at once and is then turned away.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return fd >= 0 && KeepIfRegular(fd, file);
}

bool IsInCache(const AheadFile&, char*) { return false; }

void PrepareReaderThread() {}
