// What a POSIX system that is not Linux offers: only what POSIX does.
#include "tool/system-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "tool/platform.h"

void BlockEverySignal(sigset_t* before) {
  sigset_t every_signal;
  sigfillset(&every_signal);
  pthread_sigmask(SIG_BLOCK, &every_signal, before);
}

void RestoreSignalMask(const sigset_t& mask) {
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

// POSIX has no leases.
bool TakeWriteLease(int) { return false; }
bool WriteLeaseBroken(int) { return false; }

bool DrawRandomBytes(void* bytes, std::size_t size) {
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, static_cast<char*>(bytes) + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  close(fd);
  return done == size;
}

// Plain POSIX tells no file system's kind; a pseudo-file that reports a size
// of 0 is still turned away by its reading (process_file.cc).
bool OnPseudoFileSystem(int, dev_t) { return false; }
