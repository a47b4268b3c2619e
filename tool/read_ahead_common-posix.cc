// Reading ahead on every POSIX system: the reads, the lock and the threads.
// What differs between systems: read_ahead-linux.cc, read_ahead-posix.cc.
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <shared_mutex>

#include "tool/read_ahead-posix.h"
#include "tool/system-posix.h"

bool KeepIfRegular(int fd, AheadFile* file) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return false;
  }
  file->handle = fd;
  file->size = static_cast<std::uint64_t>(status.st_size);
  return true;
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

struct Start {
  void (*run)(void*);
  void* context;
  // Told by each new thread once it blocks every signal.
  std::mutex* mutex;
  std::condition_variable* blocked;
  int* blocked_count;
};

void* RunReader(void* start) {
  const Start& what = *static_cast<Start*>(start);
  // Its creator's mask, but for the C library's cancellation signal, which
  // the library unblocks in every thread it starts.
  BlockEverySignal(nullptr);
  {
    std::lock_guard<std::mutex> held(*what.mutex);
    ++*what.blocked_count;
  }
  what.blocked->notify_all();
  PrepareReaderThread();
  what.run(what.context);
  return nullptr;
}

constexpr int kMostThreads = 16;
// Ample for a reader, whose frames are few and small. The system's default
// (often 8 MiB) would take address space that the tool itself may need.
constexpr std::size_t kStackSize = std::size_t{256} << 10;

}  // namespace

struct ReaderThreads::State {
  int most;
  Start start;
  void (*stop)(void*);
  std::mutex mutex;
  std::condition_variable blocked;
  int blocked_count = 0;
  bool joining = false;
  pthread_t threads[kMostThreads];
  int count = 0;
};

ReaderThreads::ReaderThreads(int most, void (*run)(void*), void (*stop)(void*),
                             void* context)
    : state(new State{most < kMostThreads ? most : kMostThreads,
                      {run, context, nullptr, nullptr, nullptr},
                      stop,
                      {},
                      {},
                      0,
                      false,
                      {},
                      0}) {
  state->start.mutex = &state->mutex;
  state->start.blocked = &state->blocked;
  state->start.blocked_count = &state->blocked_count;
}

ReaderThreads::~ReaderThreads() { Join(); }

bool ReaderThreads::Add() {
  // Not while a file is written: a new thread takes signals in its first
  // moments. Where one is, fewer readers for now.
  std::shared_lock<std::shared_mutex> gate(WritesGate(), std::try_to_lock);
  if (!gate.owns_lock()) return false;
  std::unique_lock<std::mutex> held(state->mutex);
  if (state->joining || state->count >= state->most) return false;
  // A new thread starts with its creator's mask: every signal blocked.
  sigset_t before;
  BlockEverySignal(&before);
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
  RestoreSignalMask(before);
  if (!started) return false;
  const int started_count = ++state->count;
  // The gate stays held until as many threads as this one makes have
  // blocked every signal; an Add() still waiting holds it for the rest.
  state->blocked.wait(held,
                      [&] { return state->blocked_count >= started_count; });
  return true;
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
