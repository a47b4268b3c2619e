#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <shared_mutex>

#include "tool/platform.h"
#include "tool/system-posix.h"

std::shared_mutex& WritesGate() {
  static std::shared_mutex gate;
  return gate;
}

namespace {

std::FILE* OpenRegularFile(const char* path, int access, const char* mode,
                           FileStamp* stamp, bool follow_links) {
  // Non-blocking, so that opening a FIFO cannot hang before it is turned
  // away; no controlling terminal is ever taken.
  if (!follow_links) access |= O_NOFOLLOW;
  int fd = open(path, access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      OnPseudoFileSystem(fd, status.st_dev)) {
    close(fd);
    return nullptr;
  }
  if (stamp != nullptr) {
    stamp->volume = static_cast<std::uint64_t>(status.st_dev);
    stamp->index = static_cast<std::uint64_t>(status.st_ino);
    stamp->size = static_cast<std::uint64_t>(status.st_size);
    stamp->modified =
        static_cast<std::uint64_t>(status.st_mtim.tv_sec) * 1000000000u +
        static_cast<std::uint64_t>(status.st_mtim.tv_nsec);
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
#ifdef POSIX_FADV_SEQUENTIAL
  // Every pass reads from the start to the end: a larger read-ahead, where
  // a file is larger than the system's usual most (128 KiB).
  if (status.st_size > (std::int64_t{128} << 10)) {
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
#endif
  std::FILE* file = fdopen(fd, mode);
  if (file == nullptr) close(fd);
  return file;
}

}  // namespace

std::FILE* OpenRegularFileForReading(const char* path, FileStamp* stamp,
                                     bool follow_links) {
  return OpenRegularFile(path, O_RDONLY, "rb", stamp, follow_links);
}

std::FILE* OpenRegularFileForUpdate(const char* path, FileStamp* stamp,
                                    bool follow_links) {
  return OpenRegularFile(path, O_RDWR, "r+b", stamp, follow_links);
}

int SeekToOffset(std::FILE* file, std::uint64_t offset) {
  static_assert(sizeof(off_t) >= 8, "file offsets must be 64-bit");
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
}

int ReplaceByteAt(std::FILE* file, std::uint64_t offset, unsigned char expected,
                  unsigned char replacement) {
  const int fd = fileno(file);
  const off_t at = static_cast<off_t>(offset);
  unsigned char there = 0;
  ssize_t done;
  do {
    done = pread(fd, &there, 1, at);
  } while (done < 0 && errno == EINTR);
  // Nothing read: the file ends before the offset, and a write there
  // would make it longer.
  if (done != 1 || there != expected) return -1;
  do {
    done = pwrite(fd, &replacement, 1, at);
  } while (done < 0 && errno == EINTR);
  return done == 1 ? 0 : -1;
}

int SyncFile(std::FILE* file) {
  int result;
  do {
    result = fdatasync(fileno(file));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : -1;
}

bool StillNamedBy(std::FILE* file, const char* path) {
  struct stat open, named;
  return fstat(fileno(file), &open) == 0 && stat(path, &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino &&
         open.st_size == named.st_size;
}

bool HoldOffOtherWriters(std::FILE* file) {
  return TakeWriteLease(fileno(file));
}

bool OtherWriterWaits(std::FILE* file) {
  return WriteLeaseBroken(fileno(file));
}

std::uint64_t FileSizeLimit() {
  rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return UINT64_MAX;
  }
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

namespace {

sigset_t mask_before_hold;

}  // namespace

// The default actions stay, and the signals are only held during writes;
// but a write past the file-size limit fails with EFBIG instead of raising
// SIGXFSZ, which would end the run at that file.
void InstallInterruptHandling() { signal(SIGXFSZ, SIG_IGN); }

// Every signal that can be held is held: any of them (SIGUSR1, SIGPIPE,
// SIGALRM, SIGXCPU, the real-time ones, the C library's own ...) would
// otherwise end the process in the middle of a file. SIGKILL and SIGSTOP
// cannot be held. Those of a fault (SIGSEGV, SIGBUS, SIGABRT ...) are held
// too, for another program may send them; a real fault of the tool's own,
// the system delivers all the same. No reader thread starts meanwhile.
void HoldInterrupts() {
  WritesGate().lock();
  BlockEverySignal(&mask_before_hold);
}

void ReleaseInterrupts() {
  // A signal that came during the hold is delivered before this returns.
  RestoreSignalMask(mask_before_hold);
  WritesGate().unlock();
}

ConsoleEncoding ChooseConsoleEncoding(std::FILE* out) {
  if (!isatty(fileno(out))) return ConsoleEncoding::kShiftJis;
  // Look at the user's codeset only, and leave the C library in the C locale.
  ConsoleEncoding encoding = ConsoleEncoding::kShiftJis;
  if (std::setlocale(LC_CTYPE, "") != nullptr &&
      std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
    encoding = ConsoleEncoding::kUtf8;
  }
  std::setlocale(LC_CTYPE, "C");
  return encoding;
}

void WritePathAsShiftJis(std::FILE* out, const char* path, std::size_t size) {
  std::fwrite(path, 1, size, out);
}

void WriteUtf16Console(std::FILE* out, const char* utf8, std::size_t size) {
  std::fwrite(utf8, 1, size, out);
}
