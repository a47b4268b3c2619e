#include "tool/process_file.h"

#include <cstdint>

#include "filter/comment_nesting_filter.h"
#include "tool/platform.h"

namespace {

// Large enough that reads are few, small enough for any thread's stack (a
// Windows main thread has 1 MiB).
constexpr std::size_t kChunkSize = std::size_t{128} * 1024;

// Rewrites the open stream; false when any stream call failed.
bool RewriteStream(std::FILE* file, const StreamOps& ops) {
  CommentNestingFilter filter("/*", "*/");
  char chunk[kChunkSize];
  std::uint64_t chunk_offset = 0;
  for (;;) {
    std::size_t size = ops.read(chunk, kChunkSize, file);
    if (size < kChunkSize && ops.failed(file)) return false;
    if (size == 0) return true;
    // A short read without an error is the end of the file.
    bool at_end = size < kChunkSize;

    bool wrote = false;
    bool ok = filter.TranslateRange(
        chunk, chunk + size, [&](const char* where, char replacement) {
          std::uint64_t offset =
              chunk_offset + static_cast<std::uint64_t>(where - chunk);
          if (ops.seek(file, offset) != 0) return false;
          wrote = true;
          return ops.put(static_cast<unsigned char>(replacement), file) != EOF;
        });
    if (!ok) return false;
    chunk_offset += size;
    // A write must be followed by a reposition before the next read.
    if (wrote && !at_end && ops.seek(file, chunk_offset) != 0) return false;
    if (at_end) return true;
  }
}

}  // namespace

FileResult ProcessFile(const char* path, Console& console,
                       const StreamOps& ops) {
  std::FILE* file = OpenRegularFileForUpdate(path);
  if (file == nullptr) {
    console.OpenFailed(path);
    return FileResult::kNotOpened;
  }
  // The rewriter buffers for itself. Unbuffered, each replacement goes
  // straight to its offset, and a reposition never reads a buffer back in.
  std::setvbuf(file, nullptr, _IONBF, 0);
  bool rewritten = RewriteStream(file, ops);
  bool closed = ops.close(file) == 0;
  if (!rewritten || !closed) {
    console.Unfinished(path);
    return FileResult::kUnfinished;
  }
  return FileResult::kDone;
}
