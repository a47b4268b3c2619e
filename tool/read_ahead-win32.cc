#include <windows.h>

#include <cstring>
#include <string>

#include "tool/platform-win32.h"
#include "tool/read_ahead_platform.h"

// Windows does not tell whether a look-up waited for the disk.
bool LookUpName(const char* path) {
  const std::wstring wide_path =
      ExtendedLengthPath(Utf8ToUtf16(path, std::strlen(path)));
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (!wide_path.empty()) {
    GetFileAttributesExW(wide_path.c_str(), GetFileExInfoStandard, &attributes);
  }
  return true;
}

bool OpenForReadAhead(const char* path, AheadFile* file) {
  const std::wstring wide_path =
      ExtendedLengthPath(Utf8ToUtf16(path, std::strlen(path)));
  if (wide_path.empty()) return false;
  // Every share flag: the tool's own open for update, and any other
  // program's, succeeds while a reader holds the file.
  HANDLE handle =
      CreateFileW(wide_path.c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
    CloseHandle(handle);
    return false;
  }
  file->handle = reinterpret_cast<std::intptr_t>(handle);
  file->size = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

// Windows tells neither whether a file is in its cache nor has a call that
// asks for a file's bytes without reading them.
bool IsInCache(const AheadFile&, char*) { return false; }

std::size_t ReadAheadAt(const AheadFile& file, std::uint64_t offset,
                        char* buffer, std::size_t size) {
  if (offset >= file.size) return 0;
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(file.handle), buffer,
                static_cast<DWORD>(size), &read, &at)) {
    return 0;
  }
  return read;
}

void CloseAheadFile(const AheadFile& file) {
  CloseHandle(reinterpret_cast<HANDLE>(file.handle));
}

struct ReaderLock::State {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE woken = CONDITION_VARIABLE_INIT;
};

ReaderLock::ReaderLock() : state(new State) {}
ReaderLock::~ReaderLock() = default;
void ReaderLock::Lock() { AcquireSRWLockExclusive(&state->lock); }
void ReaderLock::Unlock() { ReleaseSRWLockExclusive(&state->lock); }

void ReaderLock::Wait() {
  SleepConditionVariableSRW(&state->woken, &state->lock, INFINITE, 0);
}

void ReaderLock::WakeOne() { WakeConditionVariable(&state->woken); }
void ReaderLock::WakeAll() { WakeAllConditionVariable(&state->woken); }

namespace {

constexpr int kMostThreads = 16;
// What a reader may still take after it is told to stop: one open and one
// read.
constexpr DWORD kExitWaitMilliseconds = 2000;

struct Start {
  void (*run)(void*);
  void* context;
};

DWORD WINAPI RunReader(void* start) {
  const Start& what = *static_cast<Start*>(start);
  what.run(what.context);
  return 0;
}

struct RunningReaders {
  Start start;
  void (*stop)(void*);
  int most;
  SRWLOCK lock = SRWLOCK_INIT;  // over the threads and joining
  bool joining = false;
  HANDLE threads[kMostThreads];
  DWORD count = 0;
  RunningReaders* next = nullptr;
};

// The readers running now, for the console control handler.
SRWLOCK running_lock = SRWLOCK_INIT;
RunningReaders* running = nullptr;

// No thread is added to readers after this; the threads it has may be
// waited for.
void StopAdding(RunningReaders& readers) {
  AcquireSRWLockExclusive(&readers.lock);
  readers.joining = true;
  ReleaseSRWLockExclusive(&readers.lock);
}

}  // namespace

struct ReaderThreads::State {
  RunningReaders readers;
};

ReaderThreads::ReaderThreads(int most, void (*run)(void*), void (*stop)(void*),
                             void* context)
    : state(new State) {
  RunningReaders& readers = state->readers;
  readers.start = {run, context};
  readers.stop = stop;
  readers.most = most < kMostThreads ? most : kMostThreads;
  AcquireSRWLockExclusive(&running_lock);
  readers.next = running;
  running = &readers;
  ReleaseSRWLockExclusive(&running_lock);
}

ReaderThreads::~ReaderThreads() { Join(); }

bool ReaderThreads::Add() {
  RunningReaders& readers = state->readers;
  AcquireSRWLockExclusive(&readers.lock);
  bool started = false;
  if (!readers.joining && static_cast<int>(readers.count) < readers.most) {
    HANDLE thread = CreateThread(nullptr, 64 * 1024, RunReader, &readers.start,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread != nullptr) {  // else fewer readers: the run is the same
      readers.threads[readers.count++] = thread;
      started = true;
    }
  }
  ReleaseSRWLockExclusive(&readers.lock);
  return started;
}

void ReaderThreads::Join() {
  RunningReaders& readers = state->readers;
  // Out of the list first, and the lock let go before the wait: a console
  // control event meanwhile must not wait for a slow read.
  AcquireSRWLockExclusive(&running_lock);
  for (RunningReaders** link = &running; *link != nullptr;
       link = &(*link)->next) {
    if (*link == &readers) {
      *link = readers.next;
      break;
    }
  }
  ReleaseSRWLockExclusive(&running_lock);
  StopAdding(readers);
  readers.stop(readers.start.context);
  if (readers.count > 0) {
    WaitForMultipleObjects(readers.count, readers.threads, TRUE, INFINITE);
  }
  for (DWORD i = 0; i < readers.count; ++i) CloseHandle(readers.threads[i]);
  readers.count = 0;
}

void StopReadersBeforeExit() {
  // Kept from here on: the process is ending, and no reader starts again.
  AcquireSRWLockExclusive(&running_lock);
  for (RunningReaders* readers = running; readers != nullptr;
       readers = readers->next) {
    StopAdding(*readers);
    readers->stop(readers->start.context);
    if (readers->count > 0) {
      WaitForMultipleObjects(readers->count, readers->threads, TRUE,
                             kExitWaitMilliseconds);
    }
  }
}
