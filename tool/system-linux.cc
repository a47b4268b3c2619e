// What Linux tells and does beyond POSIX: the whole signal mask, the lease
// that tells when another program opens a file being written, and a file
// system's kind.
#include <errno.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>

#include "tool/platform.h"
#include "tool/system-posix.h"

namespace {

// The kernel's signal set: 64 signals, 8 bytes, on every architecture but
// MIPS (128). The C library's sigset_t is larger, and holds it at its
// start.
constexpr unsigned long kKernelSetBytes = 8;

}  // namespace

// Through the system call itself: the C library's sigprocmask and
// pthread_sigmask take its own signals (32, 33) out of every set, and
// sigfillset leaves them out.
void BlockEverySignal(sigset_t* before) {
  sigset_t every_signal;
  std::memset(&every_signal, 0xff, sizeof every_signal);
  sigset_t old;
  std::memset(&old, 0, sizeof old);
  syscall(SYS_rt_sigprocmask, SIG_BLOCK, &every_signal, &old, kKernelSetBytes);
  if (before != nullptr) *before = old;
}

void RestoreSignalMask(const sigset_t& mask) {
  syscall(SYS_rt_sigprocmask, SIG_SETMASK, &mask, nullptr, kKernelSetBytes);
}

// A write lease (F_WRLCK): the system grants it only where no other
// descriptor has the file open, to the file's owner (or with CAP_LEASE),
// on a file system that keeps leases (not NFS). A read lease would break
// only for writers, but it is refused on a descriptor open for writing,
// and this process's own open for writing would break it. A reader's open
// breaks the write lease too, but only asks it down to a read lease
// (F_GETLEASE then tells F_RDLCK): such a reader waits until the file is
// written, and the writes go on.
//
// The system signals a break to the lease's owner, by default with SIGIO,
// whose default action ends the process: the owner is taken away at once,
// and a signal for a break in between is taken off here. The caller holds
// every signal.
bool TakeWriteLease(int fd) {
  if (fcntl(fd, F_SETLEASE, F_WRLCK) != 0) return false;
  fcntl(fd, F_SETOWN, 0);
  if (fcntl(fd, F_GETLEASE) != F_WRLCK) {
    // Broken before the owner was gone: the system's SIGIO, if it came,
    // is pending. One another program sent goes back, to end the process
    // when the hold ends, as it would have.
    sigset_t io;
    sigemptyset(&io);
    sigaddset(&io, SIGIO);
    siginfo_t info;
    const timespec now = {0, 0};
    int taken;
    do {
      taken = sigtimedwait(&io, &info, &now);
    } while (taken < 0 && errno == EINTR);
    if (taken == SIGIO && info.si_code != SI_KERNEL) raise(SIGIO);
  }
  return true;
}

bool WriteLeaseBroken(int fd) { return fcntl(fd, F_GETLEASE) == F_UNLCK; }

// getrandom needs no descriptor, so that a run under "ulimit -n" with every
// one in use still draws its key.
bool DrawRandomBytes(void* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got =
        getrandom(static_cast<char*>(bytes) + done, size - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// --- Pseudo file systems.

namespace {

bool OfPseudoKind(int fd) {
  struct statfs system;
  if (fstatfs(fd, &system) != 0) return false;
  // Spelled out where an older linux/magic.h lacks the name.
  constexpr unsigned long kKinds[] = {
      PROC_SUPER_MAGIC, SYSFS_MAGIC,        DEBUGFS_MAGIC,
      0x74726163,  // tracefs
      SECURITYFS_MAGIC, CGROUP_SUPER_MAGIC,
      0x63677270,  // cgroup2
      0xcafe4a11,  // bpf
      0x62656570,  // configfs
      0xde5e81e4,  // efivarfs
      0x6165676c,  // pstore
      0x65735543,  // fusectl
      0x42494e4d,  // binfmt_misc
      0xf97cff8c,  // selinuxfs
      0x43415d53,  // smackfs
  };
  const auto kind = static_cast<unsigned long>(system.f_type);
  for (unsigned long pseudo : kKinds) {
    if (kind == pseudo) return true;
  }
  return false;
}

}  // namespace

// Asked once a device: the files of a tree mostly share one, and a file
// system's statfs may sum counters over every processor. A device number
// names one file system while it is mounted.
bool OnPseudoFileSystem(int fd, dev_t device) {
  static bool asked = false;
  static dev_t last_device;
  static bool last_answer;
  if (!asked || device != last_device) {
    last_answer = OfPseudoKind(fd);
    last_device = device;
    asked = true;
  }
  return last_answer;
}
