#include "tool/read_ahead.h"

#include <string>

const ReadAheadOps& RealReadAheadOps() {
  // Enough requests at once to keep a disk busy, few enough that they stay
  // cheap on a tree already in the cache.
  static const ReadAheadOps ops = {8,
                                   128,
                                   std::uint64_t{16} << 20,
                                   std::size_t{128} << 10,
                                   OpenForReadAhead,
                                   ReadAheadAt,
                                   CloseAheadFile};
  return ops;
}

const ReadAheadOps& NoReadAhead() {
  static const ReadAheadOps ops = [] {
    ReadAheadOps none = RealReadAheadOps();
    none.readers = 0;
    return none;
  }();
  return ops;
}

ReadAhead::ReadAhead(const SourceList& sources, const ReadAheadOps& ops)
    : sources(sources), ops(ops) {
  if (sources.Size() < 2 || ops.readers <= 0) return;
  // Never more readers than files to read ahead.
  const int count = sources.Size() - 1 < static_cast<std::size_t>(ops.readers)
                        ? static_cast<int>(sources.Size() - 1)
                        : ops.readers;
  // Left untouched, so that a reader that never uses its buffer costs no
  // memory.
  buffers.reset(new char[static_cast<std::size_t>(count) * ops.buffer_size]);
  threads.reset(new ReaderThreads(count, Run, Stop, this));
}

void ReadAhead::Run(void* self) {
  ReadAhead& ahead = *static_cast<ReadAhead*>(self);
  const int slot = ahead.buffers_given++;
  ahead.ReadFiles(ahead.buffers.get() +
                  static_cast<std::size_t>(slot) * ahead.ops.buffer_size);
}

void ReadAhead::Stop(void* self) {
  ReadAhead& ahead = *static_cast<ReadAhead*>(self);
  ahead.lock.Lock();
  ahead.stopping = true;
  ahead.lock.WakeAll();
  ahead.lock.Unlock();
}

void ReadAhead::Finish() { threads.reset(); }

void ReadAhead::Reached(std::size_t index) {
  if (!threads) return;
  lock.Lock();
  reached = index;
  // Wake the readers once there is room for a good part of the window, not
  // at every file, so that a tree in the cache costs few wake-ups.
  const std::size_t first = next > reached ? next : reached + 1;
  const std::size_t end = reached + ops.files_ahead + 1;
  const std::size_t room = end > first ? end - first : 0;
  if (waiting > 0 && room > 0 && room >= (ops.files_ahead + 1) / 2) {
    lock.WakeAll();
  }
  lock.Unlock();
}

bool ReadAhead::Take(std::size_t* index) {
  lock.Lock();
  bool taken = false;
  for (;;) {
    if (stopping) break;
    // The files the run has reached are its own.
    if (next <= reached) next = reached + 1;
    if (next >= sources.Size()) break;
    if (next <= reached + ops.files_ahead) {
      *index = next++;
      taken = true;
      break;
    }
    ++waiting;
    lock.Wait();
    --waiting;
  }
  lock.Unlock();
  return taken;
}

void ReadAhead::ReadFiles(char* buffer) {
  std::size_t index = 0;
  while (Take(&index)) {
    if (sources.Unlisted(index)) continue;
    const std::string path = sources.OpenPath(index);
    AheadFile file;
    if (!ops.open(path.c_str(), &file)) continue;
    std::uint64_t offset = 0;
    while (offset < ops.bytes_per_file && !stopping) {
      const std::size_t covered =
          ops.read(file, offset, buffer, ops.buffer_size);
      if (covered == 0) break;
      offset += covered;
    }
    ops.close(file);
  }
}
