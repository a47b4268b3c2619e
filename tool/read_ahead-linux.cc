// Reading ahead on Linux, where the system tells what a plain POSIX one
// does not: whether a look-up waited, whether a file is in the cache. The
// threads, the lock and the reads: read_ahead_common-posix.cc.
#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "tool/read_ahead-posix.h"

bool LookUpName(const char* path) {
  // A look-up the system answers from its cache never gives up the
  // processor; one that reads the disk waits for it. Being preempted is
  // not waiting.
  rusage before, after;
  const bool counted = getrusage(RUSAGE_THREAD, &before) == 0;
  struct stat status;
  stat(path, &status);
  return !counted || getrusage(RUSAGE_THREAD, &after) != 0 ||
         after.ru_nvcsw != before.ru_nvcsw;
}

bool OpenForReadAhead(const char* path, AheadFile* file) {
  // Non-blocking, so that a FIFO opens at once and is then turned away.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // The access time left as it was: only the owner may ask for it; anyone
  // else opens as usual.
  int fd = open(path, flags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = open(path, flags);
  return fd >= 0 && KeepIfRegular(fd, file);
}

bool IsInCache(const AheadFile& file, char* buffer) {
  iovec one_byte = {buffer, 1};
  return preadv2(static_cast<int>(file.handle), &one_byte, 1, 0, RWF_NOWAIT) >=
         0;
}

namespace {

#if defined(__SANITIZE_THREAD__)
#define UNNEST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define UNNEST_THREAD_SANITIZER 1
#endif
#endif

// Leaves the calling thread a table of open files of its own, with none of
// the others' in it, not even one its creator has open. A process whose
// threads share one table pays for every use of a descriptor, since the
// system counts each while another thread might close it. Where the system
// cannot (before Linux 5.9), the thread shares the table. ThreadSanitizer
// knows one table a process and would take a reader's descriptor for the
// tool's own of the same number: under it they share.
void TakeOwnDescriptors() {
#if defined(CLOSE_RANGE_UNSHARE) && !defined(UNNEST_THREAD_SANITIZER)
  close_range(0, ~0u, CLOSE_RANGE_UNSHARE);
#endif
}

}  // namespace

// A reader uses only the files it opens: it has no standard streams, and
// prints nothing.
void PrepareReaderThread() {
  TakeOwnDescriptors();
  // The lowest priority of the thread alone (on Linux a thread has one of
  // its own): a reader woken up seldom takes the processor from the thread
  // that decides the files, and its reads keep their class.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
}
