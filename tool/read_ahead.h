#ifndef UNNEST_TOOL_READ_AHEAD_H_
#define UNNEST_TOOL_READ_AHEAD_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "tool/read_ahead_platform.h"
#include "tool/source_list.h"

// How the next files of a run are read ahead, gathered so that tests can
// turn the readers off or hand them slow or failing calls.
struct ReadAheadOps {
  int readers;                        // 0: no reading ahead
  std::size_t files_ahead;            // how far past the file being processed
  std::uint64_t bytes_per_file;       // how much of each file, from its start
  std::size_t buffer_size;            // each reader's one buffer
  bool (*look_up)(const char* path);  // true where it waited
  bool (*open)(const char* path, AheadFile* file);
  bool (*in_cache)(const AheadFile& file, char* buffer);
  std::size_t (*read)(const AheadFile& file, std::uint64_t offset, char* buffer,
                      std::size_t size);
  void (*close)(const AheadFile& file);
};

const ReadAheadOps& RealReadAheadOps();
const ReadAheadOps& NoReadAhead();

// While one file of the list is decided and rewritten, a few readers bring
// the next ones into the system's cache, so that the disk serves many
// requests at once instead of one read after the other. Each reader takes
// the next path not yet taken, no further than files_ahead past the file
// being processed, and reads it (ReadAheadAt) into its one buffer, throwing
// the text away. One reader starts; each file or name it meets that is not
// in the cache starts one more, up to ops.readers. Where file after file is
// in the cache already (a tree read a moment ago), they look at one file in
// kWarmStride only, until one is not, so that a warm tree costs little: one
// thread, a wake-up in half a window. Names are looked up kLookUpRun at a
// take: neighbouring names mostly share a folder and the system's blocks of
// entries and inodes, so that readers looking up neighbours would all wait
// for the same read, while readers a run apart keep as many reads in
// flight. The readers only read: they print nothing, write nothing, and a
// path they cannot open or read is simply passed over. Every decision and
// every write stays on the thread that calls Reached(), in list order.
class ReadAhead {
 public:
  static constexpr int kWarmFiles = 16;
  static constexpr std::size_t kWarmStride = 32;
  // On the Linux sources through xargs, runs of 64 took half the time of
  // single names to list, and runs of 16 or 256 more than 64.
  static constexpr std::size_t kLookUpRun = 64;

  // The list must outlive the object. No reader starts for a list of one.
  explicit ReadAhead(const SourceList& sources,
                     const ReadAheadOps& ops = RealReadAheadOps());
  // While the list is made from the arguments, the readers only look their
  // names up (LookUpName), each once, ahead of the listing's own look at
  // them, a run of kLookUpRun at a take, and open nothing. The arguments
  // must outlive the object.
  ReadAhead(int argument_count, const char* const* arguments,
            const ReadAheadOps& ops = RealReadAheadOps());
  ~ReadAhead() { Finish(); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The file at index is being processed now: read ahead from the next.
  void Reached(std::size_t index);
  // Stops the readers and waits for each; none runs after this returns.
  void Finish();

 private:
  static void Run(void* self);
  static void Stop(void* self);
  void Start();
  // Counts files or names found in the cache, in a row; one that is not
  // starts another reader, and wakes one that waits, to keep the disk busy.
  void Found(bool in_cache, std::size_t count = 1);
  void ReadFiles(char* buffer);
  void LookUp(std::size_t first, std::size_t count);
  // The next paths to read, from *index, *count of them: waiting while the
  // readers are files_ahead past the file being processed; false when there
  // is none or they stop.
  bool Take(std::size_t* index, std::size_t* count);
  // The path to take when next is taken: in a warm tree, the next one in
  // kWarmStride.
  std::size_t Target(std::size_t taken) const;
  // How many paths from take make one take: a file, or a run of names.
  std::size_t RunAt(std::size_t take) const;

  const SourceList* sources;  // null while the arguments are looked up
  const char* const* arguments;
  const std::size_t size;
  ReadAheadOps ops;
  std::atomic<bool> stopping{false};
  std::atomic<int> found_in_cache{0};  // files or names in a row
  // Taking a path costs no lock; only a reader that has to wait for room
  // ahead takes it, and the thread that processes files only to wake one.
  // The file being processed, on a cache line of its own, so that setting
  // it never waits for the readers' changes:
  alignas(64) std::atomic<std::size_t> reached{0};
  alignas(64) std::atomic<std::size_t> next{1};  // no reader has taken it
  std::atomic<int> waiting{0};                   // under the lock
  // Under the lock; read without it only to pass over the lock at once.
  std::atomic<bool> wake_sent{false};  // and no reader has woken since
  ReaderLock lock;
  // Last, so that the readers start once everything above is made.
  std::unique_ptr<ReaderThreads> threads;
};

#endif  // UNNEST_TOOL_READ_AHEAD_H_
