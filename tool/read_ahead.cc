#include "tool/read_ahead.h"

#include <new>
#include <string>

const ReadAheadOps& RealReadAheadOps() {
  // With the system reading in the background, eight readers up to 512
  // files ahead kept a disk busy on the Linux sources, given as a folder or
  // through xargs; four, or 128 ahead, were slower there, and more readers
  // no faster. The first 4 MiB of a file start the system's own read-ahead
  // for the rest.
  static const ReadAheadOps ops = {8,
                                   512,
                                   std::uint64_t{4} << 20,
                                   std::size_t{128} << 10,
                                   LookUpName,
                                   OpenForReadAhead,
                                   IsInCache,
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
    : sources(&sources), arguments(nullptr), size(sources.Size()), ops(ops) {
  Start();
}

ReadAhead::ReadAhead(int argument_count, const char* const* arguments,
                     const ReadAheadOps& ops)
    : sources(nullptr),
      arguments(arguments),
      size(argument_count > 0 ? static_cast<std::size_t>(argument_count) : 0),
      ops(ops) {
  // Looking up a name holds no text: every name may be looked up at once.
  this->ops.files_ahead = size;
  Start();
}

void ReadAhead::Start() {
  if (size < 2 || ops.readers <= 0) return;
  // Never more readers than files to read ahead.
  const int count = size - 1 < static_cast<std::size_t>(ops.readers)
                        ? static_cast<int>(size - 1)
                        : ops.readers;
  // One reader to begin with: in a tree in the cache it is all there is,
  // since starting a thread costs more than it finds. Each file it meets
  // that is not in the cache starts another (Found).
  // Readers that cannot have their memory are simply not there.
  try {
    threads.reset(new ReaderThreads(count, Run, Stop, this));
  } catch (const std::bad_alloc&) {
    return;
  }
  threads->Add();
}

void ReadAhead::Found(bool in_cache, std::size_t count) {
  if (in_cache) {
    found_in_cache += static_cast<int>(count);
    return;
  }
  found_in_cache = 0;
  threads->Add();
  if (waiting > 0) lock.WakeOne();
}

void ReadAhead::Run(void* self) {
  ReadAhead& ahead = *static_cast<ReadAhead*>(self);
  // Memory that a reader cannot have ends that reader, never the run. Its
  // buffer is left untouched where the system reads for it, so that it
  // costs no memory there.
  try {
    std::unique_ptr<char[]> buffer(new char[ahead.ops.buffer_size]);
    ahead.ReadFiles(buffer.get());
  } catch (const std::bad_alloc&) {
  }
}

void ReadAhead::Stop(void* self) {
  ReadAhead& ahead = *static_cast<ReadAhead*>(self);
  ahead.lock.Lock();
  ahead.stopping = true;
  ahead.lock.WakeAll();
  ahead.lock.Unlock();
}

void ReadAhead::Finish() {
  if (!threads) return;
  threads->Join();  // a reader may still add a thread until then
  threads.reset();
}

void ReadAhead::Reached(std::size_t index) {
  if (!threads) return;
  reached = index;
  if (waiting == 0 || wake_sent.load(std::memory_order_relaxed)) return;
  // Wake a reader once there is room for a good part of the window, not at
  // every file, and only one, which wakes the next where it finds a file
  // not in the cache: a tree in the cache costs this thread one wake-up in
  // half a window. A reader counts itself waiting and looks at reached a
  // last time under the lock, and stays counted only in Wait(): under the
  // lock, a count above 0 is a reader in Wait(), which this wakes. No other
  // wake-up is sent until a reader has come out of Wait().
  const std::size_t taken = Target(next);
  const std::size_t first = taken > index ? taken : index + 1;
  const std::size_t end = index + ops.files_ahead + 1;
  const std::size_t room = end > first ? end - first : 0;
  if (room == 0 || room < (ops.files_ahead + 1) / 2) return;
  lock.Lock();
  const bool wake = waiting > 0 && !wake_sent;
  if (wake) wake_sent = true;
  lock.Unlock();
  if (wake) lock.WakeOne();
}

std::size_t ReadAhead::Target(std::size_t taken) const {
  // In a warm tree, the files between two looked at are passed over at once.
  if (found_in_cache < kWarmFiles || taken % kWarmStride == 0) return taken;
  return taken + (kWarmStride - taken % kWarmStride);
}

std::size_t ReadAhead::RunAt(std::size_t take) const {
  // A name alone too where the names are warm: the stride passes over the
  // rest.
  if (sources != nullptr || found_in_cache >= kWarmFiles) return 1;
  return size - take < kLookUpRun ? size - take : kLookUpRun;
}

bool ReadAhead::Take(std::size_t* index, std::size_t* count) {
  for (;;) {
    if (stopping) return false;
    std::size_t taken = next;
    const std::size_t now = reached;
    // The files the run has reached are its own.
    if (taken <= now) {
      next.compare_exchange_weak(taken, now + 1);
      continue;
    }
    const std::size_t take = Target(taken);
    if (take >= size) return false;
    if (take <= now + ops.files_ahead) {
      const std::size_t run = RunAt(take);
      if (next.compare_exchange_weak(taken, take + run)) {
        *index = take;
        *count = run;
        return true;
      }
      continue;
    }
    lock.Lock();
    ++waiting;
    if (!stopping && Target(next) > reached + ops.files_ahead) {
      lock.Wait();
      wake_sent = false;
    }
    --waiting;
    lock.Unlock();
  }
}

void ReadAhead::LookUp(std::size_t first, std::size_t count) {
  // The first look-up of a run that waits starts another reader at once;
  // the names after it mostly find what that read brought. A run counts as
  // found in the cache only where no look-up in it waited.
  bool waited = false;
  for (std::size_t i = first; i < first + count && !stopping; ++i) {
    if (ops.look_up(arguments[i]) && !waited) {
      waited = true;
      Found(false);
    }
  }
  if (!waited) Found(true, count);
}

void ReadAhead::ReadFiles(char* buffer) {
  std::size_t index = 0;
  std::size_t count = 0;
  while (Take(&index, &count)) {
    if (sources == nullptr) {
      LookUp(index, count);
      continue;
    }
    if (sources->Unlisted(index)) continue;
    const std::string path = sources->OpenPath(index);
    AheadFile file;
    if (!ops.open(path.c_str(), &file)) continue;
    const bool cached = ops.in_cache(file, buffer);
    Found(cached);
    if (cached) {
      ops.close(file);
      continue;
    }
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
