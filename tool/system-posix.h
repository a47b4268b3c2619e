#ifndef UNNEST_TOOL_SYSTEM_POSIX_H_
#define UNNEST_TOOL_SYSTEM_POSIX_H_

#include <signal.h>
#include <sys/types.h>

#include <shared_mutex>

// What the POSIX platform layer (platform-posix.cc) takes from the part
// that differs between systems: Linux's own (system-linux.cc) or plain
// POSIX (system-posix.cc).

// Blocks every signal that can be blocked in the calling thread, and puts
// the mask it had into *before (unless null). On Linux also the two that
// the C library keeps for itself (32 and 33 in glibc: its cancellation and
// set-ID signals), which pthread_sigmask leaves as they were and which
// would end the process by their default action.
void BlockEverySignal(sigset_t* before);
// Sets the calling thread's mask to one BlockEverySignal returned, in full.
void RestoreSignalMask(const sigset_t& mask);

// Held alone from HoldInterrupts() to ReleaseInterrupts(). A reader thread
// is started only with it shared (ReaderThreads::Add), and the start holds
// it until the new thread has blocked every signal: the C library unblocks its
// cancellation signal in every thread it starts, so that in its first
// moments a new thread would take, and die of, a signal that the writing
// thread holds off.
// (platform-posix.cc)
std::shared_mutex& WritesGate();

// Where the system allows (Linux, the file's owner, a local file system):
// a lease on fd, open for reading and writing, that another program's open
// of the file or truncation breaks, and that makes that open wait until fd
// is closed (at most /proc/sys/fs/lease-break-time, 45 s by default). No
// signal is sent to this process for it. False where none was taken: the
// file is open elsewhere too, or the system gives none.
bool TakeWriteLease(int fd);
// Whether another program has since asked to open the file for writing or
// to truncate it, or the lease is gone.
bool WriteLeaseBroken(int fd);

// Whether the open file fd, of the given device, lies on a file system
// whose files are made as they are read and whose writes set something
// else than bytes (on Linux /proc, /sys, debugfs, cgroups and the like).
// One thread at a time.
bool OnPseudoFileSystem(int fd, dev_t device);

#endif  // UNNEST_TOOL_SYSTEM_POSIX_H_
