#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <initializer_list>

#include "tool/platform.h"

std::FILE* OpenRegularFileForUpdate(const char* path) {
  // Non-blocking, so that opening a FIFO cannot hang before it is turned
  // away; no controlling terminal is ever taken.
  int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
#ifdef POSIX_FADV_SEQUENTIAL
  // Every pass reads from the start to the end: a larger read-ahead.
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  std::FILE* file = fdopen(fd, "r+b");
  if (file == nullptr) close(fd);
  return file;
}

int SeekToOffset(std::FILE* file, std::uint64_t offset) {
  static_assert(sizeof(off_t) >= 8, "file offsets must be 64-bit");
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
}

int WriteByteAt(std::FILE* file, std::uint64_t offset, unsigned char byte) {
  ssize_t written;
  do {
    written = pwrite(fileno(file), &byte, 1, static_cast<off_t>(offset));
  } while (written < 0 && errno == EINTR);
  return written == 1 ? 0 : -1;
}

namespace {

sigset_t mask_before_hold;

}  // namespace

// The default actions stay; the signals are only held during writes.
void InstallInterruptHandling() {}

void HoldInterrupts() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &mask_before_hold);
}

void ReleaseInterrupts() {
  // A signal that came during the hold is delivered before this returns.
  sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);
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

void WritePathAsShiftJis(std::FILE* out, const char* path) {
  std::fputs(path, out);
}

void WriteUtf16Console(std::FILE* out, const char* utf8, std::size_t size) {
  std::fwrite(utf8, 1, size, out);
}
