#include "tool/process_file.h"

#include <cstdint>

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
bool Decide(FileText& text, Decision* decision) {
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
  if (decision->refusal.outcome == CheckResult::kNothingToChange) return true;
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

// Writes a rewrite over the file, each replaced character's byte at its own
// offset: replacements(chunk, size, chunk_offset, replace) calls
// replace(offset) for each character of the chunk, at that offset in the
// text, that becomes a space; replace returns false once a replacement has
// failed, and writes nothing more. Each chunk is written only where it
// hashes as the one checked did, and the file ends where the checked one
// did; each replacement only where the file still holds the character
// there, so that a file another program changed meanwhile is neither grown
// nor written past what was read. False when any stream call failed, a
// chunk was not the one checked or a character was no longer there. *wrote
// tells whether any byte was written.
template <typename Replacements>
bool WriteRewrite(std::FILE* file, const StreamOps& ops, FileText& text,
                  const ChunkHashes& checked, bool* wrote_any,
                  Replacements replacements) {
  std::uint64_t chunk_offset = 0;
  bool written = true;
  text.ExpectHashes(&checked);
  bool read = ReadChunks(text, true, [&](char* chunk, std::size_t n) {
    bool wrote = false;
    auto replace = [&](std::uint64_t offset) {
      if (!written) return false;
      const auto replaced =
          static_cast<unsigned char>(chunk[offset - chunk_offset]);
      written = ops.replace_at(file, text.FileOffsetOf(offset), replaced,
                               CommentNestingFilter::kReplacement) == 0;
      wrote = written;
      *wrote_any = *wrote_any || written;
      return written;
    };
    replacements(chunk, n, chunk_offset, replace);
    chunk_offset += n;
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

bool WriteFilterRewrite(std::FILE* file, const StreamOps& ops, FileText& text,
                        const ChunkHashes& checked, bool* wrote_any) {
  CommentNestingFilter filter("/*", "*/");
  return WriteRewrite(
      file, ops, text, checked, wrote_any,
      [&](char* chunk, std::size_t n, std::uint64_t chunk_offset,
          auto& replace) {
        filter.TranslateRange(chunk, chunk + n, [&](const char* where, char) {
          return replace(chunk_offset +
                         static_cast<std::uint64_t>(where - chunk));
        });
      });
}

// Each replacement is reported at the delimiter's last character, in the
// chunk that holds it.
bool WriteNestingRewrite(std::FILE* file, const StreamOps& ops, FileText& text,
                         SourceEncoding encoding, const ChunkHashes& checked,
                         bool* wrote_any) {
  NestingRewrite rewrite(encoding);
  return WriteRewrite(
      file, ops, text, checked, wrote_any,
      [&](char* chunk, std::size_t n, std::uint64_t, auto& replace) {
        rewrite.Feed(chunk, chunk + n, [&](std::uint64_t at) { replace(at); });
      });
}

// Writes the rewrite the decision chose, held to the text its check read.
bool WriteDecided(std::FILE* file, const StreamOps& ops, FileText& text,
                  const Decision& decision, bool* wrote_any) {
  if (decision.action == Decision::kWriteFilterRewrite) {
    return WriteFilterRewrite(file, ops, text, decision.checked, wrote_any);
  }
  return WriteNestingRewrite(file, ops, text, decision.encoding,
                             decision.checked, wrote_any);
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

}  // namespace

FileResult ProcessFile(const char* open_path, const char* path,
                       Console& console, const StreamOps& ops) {
  // Read first: a file with nothing to write is never opened for update, so
  // a read-only one that needs nothing goes through without a word.
  FileStamp as_read;
  std::FILE* file = OpenRegularFileForReading(open_path, &as_read);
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
  {
    FileText text(file, ops, buffer);
    const bool decided = Decide(text, &decision);
    if (!decided || !Writes(decision)) {
      return EndUnwritten(file, text, decided, decision, path, console, ops);
    }
  }
  if (ops.close(file) != 0) {
    return Finish(FileResult::kUnfinished, true, path, console);
  }

  // A change to write: now opened for update. What is written is decided on
  // what this stream reads, so where the open reaches another file, or one
  // changed since it was read, the file is decided again.
  FileStamp as_opened;
  file = OpenRegularFileForUpdate(open_path, &as_opened);
  if (file == nullptr) {
    console.OpenFailed(path);
    return FileResult::kNotOpened;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  FileText text(file, ops, buffer);
  if (as_opened != as_read) {
    decision = Decision();
    const bool decided = Decide(text, &decision);
    if (!decided || !Writes(decision)) {
      return EndUnwritten(file, text, decided, decision, path, console, ops);
    }
  }

  // A write at or past the file-size limit would fail part way: such a
  // file is not started.
  if (decision.last_replaced >= FileSizeLimit()) {
    return Finish(FileResult::kUnfinished, ops.close(file) == 0, path, console);
  }

  // From the first byte written to the close, an interrupt waits: a file is
  // never left half rewritten. What was printed goes out before the
  // interrupt may end the process.
  HoldInterrupts();
  bool wrote_any = false;
  const bool written = WriteDecided(file, ops, text, decision, &wrote_any);
  FileResult result = Finish(!written    ? FileResult::kUnfinished
                             : wrote_any ? FileResult::kRewritten
                                         : FileResult::kDone,
                             ops.close(file) == 0, path, console);
  console.Flush();
  ReleaseInterrupts();
  return result;
}
