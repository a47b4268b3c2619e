#ifndef UNNEST_TOOL_READ_AHEAD_PLATFORM_H_
#define UNNEST_TOOL_READ_AHEAD_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>

// What reading ahead needs from the platform, behind one interface for
// Linux (read_ahead-linux.cc), other POSIX systems (read_ahead-posix.cc)
// and Windows (read_ahead-win32.cc): a file opened for reading alone, a lock
// with a wake-up, and threads. On Windows these are Win32's own, so that the
// exe carries no threads library.

// A file a reader holds open: the platform's handle and the file's size.
struct AheadFile {
  std::intptr_t handle;
  std::uint64_t size;
};

// Looks the name up as listing a path does (stat), so that the system has
// its folders and its entry at hand; opens nothing. True where the look-up
// had to wait (Linux: the thread gave up the processor meanwhile, as for a
// read from the disk), or where the system cannot tell.
bool LookUpName(const char* path);

// Opens path for reading alone, and only a regular file: never waiting for
// a writer (a FIFO), never taking a terminal, and on Windows with every
// share flag, so that no open of the tool's own fails for it. On Linux the
// file's access time is left as it was where the system allows. False when
// the path cannot be opened so.
bool OpenForReadAhead(const char* path, AheadFile* file);

// Whether the system tells that the file's first bytes are in its cache
// already (Linux: a read that may not wait, of one byte into buffer). False
// when they are not, or where the system cannot tell.
bool IsInCache(const AheadFile& file, char* buffer);

// Has the system bring size bytes of the file from offset into its cache:
// where the system can be asked to (posix_fadvise) without a read, buffer
// is not used; elsewhere the bytes are read into it and thrown away.
// Returns how many bytes that covered; 0 at the end of the file or on an
// error.
std::size_t ReadAheadAt(const AheadFile& file, std::uint64_t offset,
                        char* buffer, std::size_t size);

void CloseAheadFile(const AheadFile& file);

// One lock, and a wait for a wake-up under it.
class ReaderLock {
 public:
  ReaderLock();
  ~ReaderLock();
  ReaderLock(const ReaderLock&) = delete;
  ReaderLock& operator=(const ReaderLock&) = delete;

  void Lock();
  void Unlock();
  // With the lock held: releases it until a wake-up and takes it again.
  // It may also return without one.
  void Wait();
  void WakeOne();  // one thread in Wait(), where any waits
  void WakeAll();

 private:
  struct State;
  std::unique_ptr<State> state;
};

// Threads that each run run(context) until it returns, started one at a
// time by Add(), up to `most` of them. stop(context) must make every run
// return soon; Join() calls it and waits for every thread, and no Add()
// starts one after it has begun. The destructor joins.
// - POSIX: the threads block every signal (on Linux the C library's own
//   too), so that an interrupt always reaches the thread that holds it off
//   while a file is written, and the process ends by it as before. None
//   starts while a file is written (Add() is false then). On Linux they run at
//   the lowest priority (nice 19), and each keeps a table of open files of its
//   own, holding none of the tool's where the system can (Linux 5.9 on), so
//   that the tool's own descriptors cost what they cost in a process of one
//   thread.
// - Windows: the console control handler calls stop(context) and waits for
//   the threads (StopReadersBeforeExit) before the process is ended.
class ReaderThreads {
 public:
  ReaderThreads(int most, void (*run)(void*), void (*stop)(void*),
                void* context);
  ~ReaderThreads();
  ReaderThreads(const ReaderThreads&) = delete;
  ReaderThreads& operator=(const ReaderThreads&) = delete;

  // Starts one more thread; false where `most` run, Join() has begun or
  // the system starts none. Any thread may call it, a reader too.
  bool Add();
  void Join();

 private:
  struct State;
  std::unique_ptr<State> state;
};

#endif  // UNNEST_TOOL_READ_AHEAD_PLATFORM_H_
