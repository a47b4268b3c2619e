#include "tool/process_file.h"

#include <cstdint>
#include <new>
#include <vector>

#include "check/clean_reading.h"
#include "check/filter_rewrite_check.h"
#include "check/nesting_rewrite_check.h"
#include "check/splice_sign.h"
#include "filter/comment_nesting_filter.h"
#include "reading/line_counter.h"
#include "reading/nesting_reading.h"
#include "tool/file_text.h"
#include "tool/platform.h"

namespace {

// Reads the file's text chunk by chunk, from where it stands or, with
// rewind, from its start, handing each to use(chunk, size) until use
// returns false or the file ends. False when a read or the reposition
// failed.
template <typename Use>
bool ReadChunks(FileText& text, bool rewind, Use use) {
  if (rewind && !text.Rewind()) return false;
  for (;;) {
    std::size_t size = 0;
    if (!text.Next(&size)) return false;
    if (size == 0) return true;
    if (!use(text.Buffer(), size)) return true;
    if (text.AtEnd()) return true;
  }
}

// Feeds the whole text, from its start, to reading.Feed(begin, end); where
// hashes is given, it gets the hash of each chunk read.
template <typename Reading>
bool FeedWholeFile(FileText& text, Reading& reading,
                   ChunkHashes* hashes = nullptr) {
  text.RecordHashes(hashes);
  const bool read = ReadChunks(text, true, [&](char* chunk, std::size_t n) {
    reading.Feed(chunk, chunk + n);
    return true;
  });
  text.RecordHashes(nullptr);
  return read;
}

struct FirstChange {
  bool found = false;
  // Where none is found: whether the filter met a "*/" outside every
  // comment or left one open, or a splice follows a '*' or a '/'
  // (SpliceSign), the sign that the comments may break the build all the
  // same.
  bool broken_sign = false;
  // When the change lies in the file's first chunk, or that chunk is the
  // whole file, it is left in the buffer: its size, and whether it is the
  // whole file.
  std::size_t held = 0;
  bool held_whole_file = false;
};

// Whether the filter would change any byte of the file just opened: it
// reads only up to the first change, at the speed of the filter alone.
bool FindChange(FileText& text, FirstChange* first) {
  CommentNestingFilter filter("/*", "*/");
  SpliceSign splices;
  bool first_chunk = true;
  return ReadChunks(text, false, [&](char* chunk, std::size_t n) {
    first->found = !filter.TranslateRange(
        chunk, chunk + n, [](const char*, char) { return false; });
    if (!first->found) splices.Feed(chunk, chunk + n);
    if (first_chunk && (first->found || text.AtEnd())) {
      first->held = n;
      first->held_whole_file = text.AtEnd();
    }
    first_chunk = false;
    first->broken_sign =
        filter.MetCloserOutside() || filter.Depth() != 0 || splices.Seen();
    return !first->found;
  });
}

// Whether a compiler reading the file as it stands meets no mark of a
// broken nest. It reads on from the chunk FindChange left in the buffer, so
// that a file of one chunk is read once, and stops at the first mark.
bool ReadsClean(FileText& text, const FirstChange& first, bool* clean) {
  CleanReading reading;
  auto use = [&](char* chunk, std::size_t n) {
    reading.Feed(chunk, chunk + n);
    return !reading.Settled();
  };
  bool read = true;
  if (first.held == 0) {
    read = ReadChunks(text, true, use);
  } else if (use(text.Buffer(), first.held) && !first.held_whole_file) {
    read = ReadChunks(text, false, use);
  }
  *clean = !reading.Settled() && !reading.Finish().Any();
  return read;
}

// What the reading passes decided for one file.
struct Decision {
  enum Action { kLeave, kWriteFilterRewrite, kWriteNestingRewrite, kRefuse };
  Action action = kLeave;
  SourceEncoding encoding = SourceEncoding::kUtf8;
  CheckResult refusal = {CheckResult::kSafe, 0};  // and where to look
  // For a rewrite: the hashes of the chunks its check read, the text the
  // write pass must find again, and the file offset of the last byte it
  // replaces.
  ChunkHashes checked;
  std::uint64_t last_replaced = 0;
};

// A file with nothing to rewrite whose filter showed the sign: read as a
// compiler does, its first "*/" in code that closes nothing, else a
// comment left open at the end, is refused. A literal cut off alone is not:
// an apostrophe in "#if 0" text compiles.
bool RefuseWhatStillBreaks(FileText& text, const FirstChange& first,
                           Decision* decision) {
  CleanReading reading;
  if (first.held_whole_file) {
    reading.Feed(text.Buffer(), text.Buffer() + first.held);
  } else if (!FeedWholeFile(text, reading)) {
    return false;
  }
  const BrokenMarks marks = reading.Finish();
  if (marks.star_slash_in_code) {
    decision->action = Decision::kRefuse;
    decision->refusal = {CheckResult::kCommentsDiffer, marks.first_star_slash};
  } else if (marks.comment_open_at_end) {
    decision->action = Decision::kRefuse;
    decision->refusal = {CheckResult::kCommentNeverCloses, marks.open_comment};
  }
  return true;
}

// Reads the file, pass by pass, until it is known what to do with it. False
// when a read or a reposition failed.
bool DecideOrThrow(FileText& text, Decision* decision) {
  // The filter alone, to its first change: a file it leaves as it is is
  // read once, here.
  FirstChange first;
  if (!FindChange(text, &first)) return false;
  if (!first.found) {
    return !first.broken_sign || RefuseWhatStillBreaks(text, first, decision);
  }
  // A file that reads clean holds no nest that breaks a build.
  bool clean = false;
  if (!ReadsClean(text, first, &clean)) return false;
  if (clean) return true;
  // The filter's rewrite, if a compiler reads each changed comment as meant.
  FilterRewriteCheck filter_check;
  if (!FeedWholeFile(text, filter_check, &decision->checked)) return false;
  if (filter_check.Finish().outcome == CheckResult::kSafe) {
    decision->action = Decision::kWriteFilterRewrite;
    decision->last_replaced = text.FileOffsetOf(filter_check.LastChange());
    return true;
  }
  // Else the nesting reading's rewrite, checked the same way.
  decision->encoding = filter_check.Encoding();
  NestingRewriteCheck nesting_check(decision->encoding);
  if (!FeedWholeFile(text, nesting_check, &decision->checked)) return false;
  decision->refusal = nesting_check.Finish();
  if (decision->refusal.outcome == CheckResult::kNothingToChange) {
    // What the byte rule would change tells nothing then: the file gets
    // the line of what breaks, as one with nothing to rewrite does.
    FirstChange whole;
    return RefuseWhatStillBreaks(text, whole, decision);
  }
  if (decision->refusal.outcome == CheckResult::kSafe) {
    decision->action = Decision::kWriteNestingRewrite;
    decision->last_replaced = text.FileOffsetOf(nesting_check.LastChange());
    return true;
  }
  decision->action = Decision::kRefuse;
  if (decision->refusal.outcome != CheckResult::kCommentNeverCloses) {
    return true;
  }
  // A comment that never closes is named by its innermost opener still open.
  InnermostOpenerSearch search(decision->encoding, nesting_check.DepthAtEnd());
  if (!FeedWholeFile(text, search)) return false;
  decision->refusal.offset = search.Opener();
  return true;
}

// As DecideOrThrow; an allocation that fails (the hashes of a huge file, a
// check's record of a deep nest) leaves the file undecided too, with the
// unfinished line, and the run goes on.
bool Decide(FileText& text, Decision* decision) {
  try {
    return DecideOrThrow(text, decision);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CountLines(FileText& text, std::uint64_t offset, std::uint64_t* line) {
  LineCounter counter;
  std::uint64_t left = offset;
  bool read = ReadChunks(text, true, [&](char* chunk, std::size_t n) {
    std::size_t take = n < left ? n : static_cast<std::size_t>(left);
    counter.Feed(chunk, chunk + take);
    left -= take;
    return left != 0;
  });
  *line = counter.Line();
  return read;
}

// What the writes leave for the proof that the file holds what was
// decided: for each chunk, the hash of its bytes as decided, with every
// replacement in it, and whether any of them was written there.
struct WrittenChunks {
  ChunkHashes decided;
  std::vector<bool> written;
};

// Writes a rewrite over the file, each replaced character's byte at its own
// offset: replacements(chunk, size, chunk_offset, replace) calls
// replace(offset) for each character of the chunk, at that offset in the
// text, that becomes a space, in order; replace returns false once a
// replacement has failed, and writes nothing more. Each chunk is written
// only where it hashes as the one checked did, and the file ends where the
// checked one did; each replacement only where the file still holds the
// character there, so that a file another program changed meanwhile is
// neither grown nor written past what was read. Where another program's
// open for writing is held off (watched), the writes stop at the end of the
// chunk in which it came. False when any stream call failed, a chunk was
// not the one checked, a character was no longer there or another writer
// came. *wrote_any tells whether any byte was written.
template <typename Replacements>
bool WriteRewrite(std::FILE* file, const StreamOps& ops, FileText& text,
                  const ChunkHashes& checked, bool watched, bool* wrote_any,
                  WrittenChunks* done, Replacements replacements) {
  std::uint64_t chunk_offset = 0;
  bool written = true;
  done->decided = checked;
  done->written.assign(checked.size(), false);
  text.ExpectHashes(&checked);
  bool read = ReadChunks(text, true, [&](char* chunk, std::size_t n) {
    bool wrote = false;
    // The chunk's bytes as decided, hashed up to each replacement and then
    // with a space in its place.
    const char* bytes = text.ChunkBytes();
    const std::uint64_t start = text.ChunkStart();
    ChunkHash decided(RunHashKey());
    std::size_t hashed = 0;
    auto replace = [&](std::uint64_t offset) {
      if (!written) return false;
      const auto replaced =
          static_cast<unsigned char>(chunk[offset - chunk_offset]);
      const std::uint64_t at = text.FileOffsetOf(offset);
      const std::size_t in_chunk = static_cast<std::size_t>(at - start);
      // Replacements come in order; one that did not could not be proven.
      written = in_chunk >= hashed &&
                ops.replace_at(file, at, replaced,
                               CommentNestingFilter::kReplacement) == 0;
      if (!written) return false;
      decided.Add(bytes + hashed, in_chunk - hashed);
      const char space = CommentNestingFilter::kReplacement;
      decided.Add(&space, 1);
      hashed = in_chunk + 1;
      wrote = true;
      *wrote_any = true;
      return true;
    };
    replacements(chunk, n, chunk_offset, replace);
    chunk_offset += n;
    if (wrote) {
      decided.Add(bytes + hashed, text.ChunkByteCount() - hashed);
      done->decided[text.ChunkIndex()] = decided.Finish();
      done->written[text.ChunkIndex()] = true;
    }
    if (written && watched && ops.writer_waits(file)) written = false;
    // A positioned write may move the file's position (on Windows it does):
    // put it back where the next chunk starts before reading on.
    if (written && wrote && !text.AtEnd() &&
        ops.seek(file, text.FilePosition()) != 0) {
      written = false;
    }
    return written;
  });
  text.ExpectHashes(nullptr);
  return read && written;
}

// mended is told of each outermost comment and change.
bool WriteFilterRewrite(std::FILE* file, const StreamOps& ops, FileText& text,
                        const ChunkHashes& checked, bool watched,
                        bool* wrote_any, WrittenChunks* done,
                        MendedLines& mended) {
  CommentNestingFilter filter("/*", "*/");
  return WriteRewrite(
      file, ops, text, checked, watched, wrote_any, done,
      [&](char* chunk, std::size_t n, std::uint64_t chunk_offset,
          auto& replace) {
        auto at = [&](const char* p) {
          return chunk_offset + static_cast<std::uint64_t>(p - chunk);
        };
        mended.StartChunk(chunk, chunk_offset);
        filter.TranslateRange(
            chunk, chunk + n,
            [&](const char* where, char) {
              mended.Changed();
              return replace(at(where));
            },
            [&](const char* last_byte, bool opened) {
              // An opener's last byte is its '*', a closer's its '/'.
              mended.Outer(opened ? at(last_byte) - 1 : at(last_byte), opened);
            });
        mended.EndChunk(chunk + n);
      });
}

// Each replacement is reported at the delimiter's last character, in the
// chunk that holds it.
bool WriteNestingRewrite(std::FILE* file, const StreamOps& ops, FileText& text,
                         SourceEncoding encoding, const ChunkHashes& checked,
                         bool watched, bool* wrote_any, WrittenChunks* done,
                         MendedLines& mended) {
  NestingRewrite rewrite(encoding);
  return WriteRewrite(file, ops, text, checked, watched, wrote_any, done,
                      [&](char* chunk, std::size_t n,
                          std::uint64_t chunk_offset, auto& replace) {
                        mended.StartChunk(chunk, chunk_offset);
                        rewrite.Feed(
                            chunk, chunk + n,
                            [&](std::uint64_t at) {
                              mended.Changed();
                              replace(at);
                            },
                            [&](std::uint64_t slash, bool opened) {
                              mended.Outer(slash, opened);
                            });
                        mended.EndChunk(chunk + n);
                      });
}

// Writes the rewrite the decision chose, held to the text its check read.
// An allocation that fails stops the writes as a failed call does: what
// was written stays, each replacement complete.
bool WriteDecided(std::FILE* file, const StreamOps& ops, FileText& text,
                  const Decision& decision, bool watched, bool* wrote_any,
                  WrittenChunks* done, MendedLines& mended) {
  try {
    if (decision.action == Decision::kWriteFilterRewrite) {
      return WriteFilterRewrite(file, ops, text, decision.checked, watched,
                                wrote_any, done, mended);
    }
    return WriteNestingRewrite(file, ops, text, decision.encoding,
                               decision.checked, watched, wrote_any, done,
                               mended);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// After the last write: whether the file is on the device and holds what
// was decided, under the name it was opened by. The data is synced first,
// so that a device that fails at writeback (a full thin volume, EIO) says
// so; then the path must name the file written, of its size; then every
// chunk written, and the last, which tells where the file ends, must read
// back with the hash of its bytes as decided, so that an edit behind the
// writes, or in a chunk after its hash was checked, is seen. What is read
// back comes from the system's cache.
bool ProveWritten(std::FILE* file, const StreamOps& ops, FileText& text,
                  const char* open_path, bool watched,
                  const WrittenChunks& done) {
  if (watched && ops.writer_waits(file)) return false;
  if (ops.sync(file) != 0) return false;
  if (!StillNamedBy(file, open_path)) return false;
  const std::size_t last = done.decided.size() - 1;
  for (std::size_t chunk = 0; chunk <= last; ++chunk) {
    if ((done.written[chunk] || chunk == last) &&
        !text.ChunkHashesAs(chunk, done.decided[chunk])) {
      return false;
    }
  }
  return !watched || !ops.writer_waits(file);
}

FileResult Finish(FileResult result, bool closed, const char* path,
                  Console& console) {
  if (result == FileResult::kUnfinished || !closed) {
    console.Unfinished(path);
    return FileResult::kUnfinished;
  }
  return result;
}

// Ends a file that is not to be written: with the refusal line where the
// decision was a refusal, with the unfinished line where a call failed.
FileResult EndUnwritten(std::FILE* file, FileText& text, bool decided,
                        const Decision& decision, const char* path,
                        Console& console, const StreamOps& ops) {
  if (!decided) {
    return Finish(FileResult::kUnfinished, ops.close(file) == 0, path, console);
  }
  if (decision.action == Decision::kLeave) {
    return Finish(FileResult::kDone, ops.close(file) == 0, path, console);
  }
  std::uint64_t line = 0;
  if (!CountLines(text, decision.refusal.offset, &line)) {
    return Finish(FileResult::kUnfinished, ops.close(file) == 0, path, console);
  }
  if (decision.refusal.outcome == CheckResult::kCommentsDiffer) {
    console.CommentsDiffer(path, line);
  } else {
    console.CommentNeverCloses(path, line);
  }
  return Finish(FileResult::kRefused, ops.close(file) == 0, path, console);
}

bool Writes(const Decision& decision) {
  return decision.action == Decision::kWriteFilterRewrite ||
         decision.action == Decision::kWriteNestingRewrite;
}

// Opens the file as the run found it: a file the walk found only where no
// link stands in its place and, where the listing told which file it saw,
// only that one. Null, as for any path that does not open, otherwise.
std::FILE* OpenAsFound(const char* open_path, const Found& found,
                       bool for_update, FileStamp* stamp) {
  const bool follow = !found.walked;
  std::FILE* file = for_update
                        ? OpenRegularFileForUpdate(open_path, stamp, follow)
                        : OpenRegularFileForReading(open_path, stamp, follow);
  if (file != nullptr && found.listed_index != 0 &&
      stamp->index != found.listed_index) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

// A file whose reading showed more bytes than its size at the open is no
// file to decide on: /proc and /sys files report a size of 0, or of a page,
// and make their contents when read, and a write sets something else than
// bytes. Nothing is decided on a file read so, whatever the reason.
bool ReadPastItsSize(const FileText& text, const FileStamp& stamp) {
  return text.Furthest() > stamp.size;
}

// Decides the file on what text reads. False where that ends the file's
// processing, with *ended its result: nothing to write, or more bytes read
// than the file's size (a pseudo-file), which is left alone.
bool DecideOrEnd(std::FILE* file, FileText& text, const FileStamp& stamp,
                 const char* path, Console& console, const StreamOps& ops,
                 Decision* decision, FileResult* ended) {
  *decision = Decision();
  const bool decided = Decide(text, decision);
  if (ReadPastItsSize(text, stamp)) {
    ops.close(file);
    console.OpenFailed(path);
    *ended = FileResult::kNotOpened;
    return false;
  }
  if (!decided || !Writes(*decision)) {
    *ended = EndUnwritten(file, text, decided, *decision, path, console, ops);
    return false;
  }
  return true;
}

// Interrupts wait from the first byte written to the close, and are let go
// however the writes end.
struct InterruptsHeld {
  InterruptsHeld() { HoldInterrupts(); }
  ~InterruptsHeld() { ReleaseInterrupts(); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

}  // namespace

FileResult ProcessFile(const char* open_path, const char* path,
                       Console& console, const StreamOps& ops,
                       const Found& found, LineSpans* mended) {
  if (mended != nullptr) mended->clear();
  // Read first: a file with nothing to write is never opened for update, so
  // a read-only one that needs nothing goes through without a word.
  FileStamp as_read;
  std::FILE* file = OpenAsFound(open_path, found, false, &as_read);
  if (file == nullptr) {
    console.OpenFailed(path);
    return FileResult::kNotOpened;
  }
  // The rewriter buffers for itself. Unbuffered, each replacement goes
  // straight to its offset, and a reposition never reads a buffer back in.
  std::setvbuf(file, nullptr, _IONBF, 0);
  // Not on the stack, where a limit on the address space could refuse its
  // growth part way through a run; files are taken one at a time. Aligned
  // to the readings' blocks.
  alignas(64) static char buffer[FileText::kChunkSize];
  Decision decision;
  FileResult ended;
  {
    FileText text(file, ops, buffer);
    if (!DecideOrEnd(file, text, as_read, path, console, ops, &decision,
                     &ended)) {
      return ended;
    }
  }
  if (ops.close(file) != 0) {
    return Finish(FileResult::kUnfinished, true, path, console);
  }

  // A change to write: now opened for update. What is written is decided on
  // what this stream reads, so where the open reaches another file, or one
  // changed since it was read, the file is decided again.
  FileStamp as_opened;
  file = OpenAsFound(open_path, found, true, &as_opened);
  if (file == nullptr) {
    console.OpenFailed(path);
    return FileResult::kNotOpened;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  FileText text(file, ops, buffer);
  if (as_opened != as_read && !DecideOrEnd(file, text, as_opened, path, console,
                                           ops, &decision, &ended)) {
    return ended;
  }

  // A write at or past the file-size limit would fail part way: such a
  // file is not started.
  if (decision.last_replaced >= FileSizeLimit()) {
    return Finish(FileResult::kUnfinished, ops.close(file) == 0, path, console);
  }

  // From the first byte written to the close, an interrupt waits: a file is
  // never left half rewritten. What was printed goes out before the
  // interrupt may end the process. For a UTF-16 file, the write pass keeps
  // each chunk's bytes before they are narrowed, to hash them as decided.
  alignas(64) static char chunk_bytes[FileText::kChunkSize];
  text.KeepBytes(chunk_bytes);
  const InterruptsHeld held;
  const bool watched = ops.hold_off_writers(file);
  bool wrote_any = false;
  MendedLines mended_lines(mended);
  WrittenChunks done;
  const bool written =
      WriteDecided(file, ops, text, decision, watched, &wrote_any, &done,
                   mended_lines) &&
      (!wrote_any || ProveWritten(file, ops, text, open_path, watched, done));
  FileResult result = Finish(!written    ? FileResult::kUnfinished
                             : wrote_any ? FileResult::kRewritten
                                         : FileResult::kDone,
                             ops.close(file) == 0, path, console);
  console.Flush();
  return result;
}
