#include "tool/process_file.h"

#include <cstdint>

#include "filter/comment_nesting_filter.h"
#include "filter/rewrite_check.h"
#include "tool/platform.h"

namespace {

// Large enough that reads are few, small enough for any thread's stack (a
// Windows main thread has 1 MiB).
constexpr std::size_t kChunkSize = std::size_t{128} * 1024;

// Reads the file in chunks, from where the stream stands or, with rewind,
// from its start, handing each to use(chunk, size) until use returns false
// or the file ends. False when a read or the reposition failed.
template <typename Use>
bool ReadChunks(std::FILE* file, const StreamOps& ops, bool rewind, Use use) {
  if (rewind && ops.seek(file, 0) != 0) return false;
  char chunk[kChunkSize];
  for (;;) {
    std::size_t size = ops.read(chunk, kChunkSize, file);
    if (size < kChunkSize && ops.failed(file)) return false;
    if (size == 0) return true;
    if (!use(chunk, size)) return true;
    // A short read without an error is the end of the file.
    if (size < kChunkSize) return true;
  }
}

// Whether the filter would change any byte of the file just opened: it
// reads only up to the first change, at the speed of the filter alone.
bool FindChange(std::FILE* file, const StreamOps& ops, bool* changes) {
  CommentNestingFilter filter("/*", "*/");
  *changes = false;
  return ReadChunks(file, ops, false, [&](char* chunk, std::size_t size) {
    *changes = !filter.TranslateRange(chunk, chunk + size,
                                      [](const char*, char) { return false; });
    return !*changes;
  });
}

bool CheckRewrite(std::FILE* file, const StreamOps& ops, CheckResult* result) {
  RewriteCheck check;
  bool read = ReadChunks(file, ops, true, [&](char* chunk, std::size_t size) {
    check.Feed(chunk, chunk + size);
    return true;
  });
  *result = check.Finish();
  return read;
}

bool CountLines(std::FILE* file, const StreamOps& ops, std::uint64_t offset,
                std::uint64_t* line) {
  LineCounter counter;
  std::uint64_t left = offset;
  bool read = ReadChunks(file, ops, true, [&](char* chunk, std::size_t size) {
    std::size_t take = size < left ? size : static_cast<std::size_t>(left);
    counter.Feed(chunk, chunk + take);
    left -= take;
    return left != 0;
  });
  *line = counter.Line();
  return read;
}

// Writes the filter's result over the file, each changed byte at its own
// offset; false when any stream call failed.
bool RewriteStream(std::FILE* file, const StreamOps& ops) {
  CommentNestingFilter filter("/*", "*/");
  std::uint64_t chunk_offset = 0;
  bool written = true;
  bool read = ReadChunks(file, ops, true, [&](char* chunk, std::size_t size) {
    bool wrote = false;
    written = filter.TranslateRange(
        chunk, chunk + size, [&](const char* where, char replacement) {
          std::uint64_t offset =
              chunk_offset + static_cast<std::uint64_t>(where - chunk);
          wrote = true;
          return ops.write_at(file, offset,
                              static_cast<unsigned char>(replacement)) == 0;
        });
    chunk_offset += size;
    // A positioned write may move the file's position (on Windows it does):
    // put it back where the next chunk starts before reading on.
    if (written && wrote && size == kChunkSize &&
        ops.seek(file, chunk_offset) != 0) {
      written = false;
    }
    return written;
  });
  return read && written;
}

// Reads the file until it is known what to do with it: nothing, the
// refusal line, or a rewrite (*rewrite). kUnfinished when a call failed.
FileResult Examine(std::FILE* file, const char* path, Console& console,
                   const StreamOps& ops, bool* rewrite) {
  *rewrite = false;
  bool changes = false;
  if (!FindChange(file, ops, &changes)) return FileResult::kUnfinished;
  if (!changes) return FileResult::kDone;

  CheckResult check;
  if (!CheckRewrite(file, ops, &check)) return FileResult::kUnfinished;
  if (check.outcome == CheckResult::kCommentsDiffer ||
      check.outcome == CheckResult::kCommentNeverCloses) {
    std::uint64_t line = 0;
    if (!CountLines(file, ops, check.offset, &line)) {
      return FileResult::kUnfinished;
    }
    if (check.outcome == CheckResult::kCommentsDiffer) {
      console.CommentsDiffer(path, line);
    } else {
      console.CommentNeverCloses(path, line);
    }
    return FileResult::kRefused;
  }
  *rewrite = true;
  return FileResult::kDone;
}

FileResult Finish(FileResult result, bool closed, const char* path,
                  Console& console) {
  if (result == FileResult::kUnfinished || !closed) {
    console.Unfinished(path);
    return FileResult::kUnfinished;
  }
  return result;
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
  bool rewrite = false;
  FileResult result = Examine(file, path, console, ops, &rewrite);
  if (!rewrite) return Finish(result, ops.close(file) == 0, path, console);

  // From the first byte written to the close, an interrupt waits: a file is
  // never left half rewritten. What was printed goes out before the
  // interrupt may end the process.
  HoldInterrupts();
  if (!RewriteStream(file, ops)) result = FileResult::kUnfinished;
  result = Finish(result, ops.close(file) == 0, path, console);
  console.Flush();
  ReleaseInterrupts();
  return result;
}
