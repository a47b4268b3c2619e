#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "tool/read_ahead_platform.h"

bool LookUpName(const char* path) {
#ifdef RUSAGE_THREAD
  // A look-up the system answers from its cache never gives up the
  // processor; one that reads the disk waits for it. Being preempted is
  // not waiting.
  rusage before, after;
  const bool counted = getrusage(RUSAGE_THREAD, &before) == 0;
  struct stat status;
  stat(path, &status);
  return !counted || getrusage(RUSAGE_THREAD, &after) != 0 ||
         after.ru_nvcsw != before.ru_nvcsw;
#else
  struct stat status;
  stat(path, &status);
  return true;
#endif
}

bool OpenForReadAhead(const char* path, AheadFile* file) {
  // Non-blocking, so that a FIFO opens at once and is then turned away.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = -1;
#ifdef O_NOATIME
  // Only the owner may ask for it; anyone else opens as usual.
  fd = open(path, flags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = open(path, flags);
#else
  fd = open(path, flags);
#endif
  if (fd < 0) return false;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return false;
  }
  file->handle = fd;
  file->size = static_cast<std::uint64_t>(status.st_size);
  return true;
}

bool IsInCache(const AheadFile& file, char* buffer) {
#ifdef RWF_NOWAIT
  iovec one_byte = {buffer, 1};
  return preadv2(static_cast<int>(file.handle), &one_byte, 1, 0, RWF_NOWAIT) >=
         0;
#else
  (void)file;
  (void)buffer;
  return false;
#endif
}

std::size_t ReadAheadAt(const AheadFile& file, std::uint64_t offset,
                        char* buffer, std::size_t size) {
  if (offset >= file.size) return 0;
  const std::uint64_t left = file.size - offset;
  const std::size_t span = left < size ? static_cast<std::size_t>(left) : size;
  const int fd = static_cast<int>(file.handle);
#ifdef POSIX_FADV_WILLNEED
  // The system reads the span in on its own, in the background.
  (void)buffer;
  return posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(span),
                       POSIX_FADV_WILLNEED) == 0
             ? span
             : 0;
#else
  ssize_t read;
  do {
    read = pread(fd, buffer, span, static_cast<off_t>(offset));
  } while (read < 0 && errno == EINTR);
  return read > 0 ? static_cast<std::size_t>(read) : 0;
#endif
}

void CloseAheadFile(const AheadFile& file) {
  close(static_cast<int>(file.handle));
}

struct ReaderLock::State {
  std::mutex mutex;
  std::condition_variable woken;
};

ReaderLock::ReaderLock() : state(new State) {}
ReaderLock::~ReaderLock() = default;
void ReaderLock::Lock() { state->mutex.lock(); }
void ReaderLock::Unlock() { state->mutex.unlock(); }

void ReaderLock::Wait() {
  std::unique_lock<std::mutex> held(state->mutex, std::adopt_lock);
  state->woken.wait(held);
  held.release();  // still held, by the caller
}

void ReaderLock::WakeOne() { state->woken.notify_one(); }
void ReaderLock::WakeAll() { state->woken.notify_all(); }

namespace {

#if defined(__SANITIZE_THREAD__)
#define UNNEST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define UNNEST_THREAD_SANITIZER 1
#endif
#endif

// Leaves the calling thread a table of open files of its own, with none of
// the others' in it, not even one its creator has open; false where the
// system cannot, and the thread shares the table. A process whose threads
// share one table pays for every use of a descriptor, since the system
// counts each while another thread might close it. ThreadSanitizer knows
// one table a process and would take a reader's descriptor for the tool's
// own of the same number: under it they share.
bool TakeOwnDescriptors() {
#if defined(CLOSE_RANGE_UNSHARE) && !defined(UNNEST_THREAD_SANITIZER)
  return close_range(0, ~0u, CLOSE_RANGE_UNSHARE) == 0;
#else
  return false;
#endif
}

// A reader uses only the files it opens: it has no standard streams, and
// prints nothing.
void RunWithOwnFiles(void (*run)(void*), void* context) {
  TakeOwnDescriptors();
#ifdef __linux__
  // The lowest priority of the thread alone (on Linux a thread has one of
  // its own): a reader woken up seldom takes the processor from the thread
  // that decides the files, and its reads keep their class.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
  run(context);
}

struct Start {
  void (*run)(void*);
  void* context;
};

void* RunReader(void* start) {
  const Start& what = *static_cast<Start*>(start);
  RunWithOwnFiles(what.run, what.context);
  return nullptr;
}

constexpr int kMostThreads = 16;
// Ample for a reader, whose frames are few and small. The system's default
// (often 8 MiB) would take address space that the tool itself may need.
constexpr std::size_t kStackSize = std::size_t{256} << 10;

}  // namespace

bool ReaderThreads::ReadersHaveOwnDescriptors() {
  static const bool own = [] {
    bool taken = false;
    std::thread([&taken] { taken = TakeOwnDescriptors(); }).join();
    return taken;
  }();
  return own;
}

struct ReaderThreads::State {
  int most;
  Start start;
  void (*stop)(void*);
  std::mutex mutex;
  bool joining = false;
  pthread_t threads[kMostThreads];
  int count = 0;
};

ReaderThreads::ReaderThreads(int most, void (*run)(void*), void (*stop)(void*),
                             void* context)
    : state(new State{most < kMostThreads ? most : kMostThreads,
                      {run, context},
                      stop,
                      {},
                      false,
                      {},
                      0}) {}

ReaderThreads::~ReaderThreads() { Join(); }

bool ReaderThreads::Add() {
  std::lock_guard<std::mutex> held(state->mutex);
  if (state->joining || state->count >= state->most) return false;
  // A new thread starts with its creator's mask: every signal blocked.
  sigset_t every_signal, before;
  sigfillset(&every_signal);
  pthread_sigmask(SIG_SETMASK, &every_signal, &before);
  // Where a thread cannot start: fewer readers, or none, and the run is the
  // same.
  bool started = false;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) == 0) {
    pthread_attr_setstacksize(&attributes, kStackSize);
    started = pthread_create(&state->threads[state->count], &attributes,
                             RunReader, &state->start) == 0;
    pthread_attr_destroy(&attributes);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (started) ++state->count;
  return started;
}

void ReaderThreads::Join() {
  {
    std::lock_guard<std::mutex> held(state->mutex);
    state->joining = true;
  }
  state->stop(state->start.context);
  // No thread is added from here on.
  for (int i = 0; i < state->count; ++i) {
    pthread_join(state->threads[i], nullptr);
  }
  state->count = 0;
}
