#ifndef UNNEST_READING_COMMENT_COMPARISON_H_
#define UNNEST_READING_COMMENT_COMPARISON_H_

#include <cstdint>

#include "reading/compiler_comment_reader.h"

// What a check makes of a whole text.
struct CheckResult {
  enum Outcome {
    kNothingToChange,     // the rewrite changes no byte
    kSafe,                // a compiler reads the rewritten text as meant
    kCommentsDiffer,      // a compiler reads it otherwise
    kCommentNeverCloses,  // a changed comment runs to the end for both
  };
  Outcome outcome;
  // Where the line to report stands: for kCommentsDiffer the place that
  // fails (see CommentComparison), for kCommentNeverCloses the comment's
  // opening '/'.
  std::uint64_t offset;
};

// Decides whether a rewrite of a text may be written, by reading both the
// rewritten text and the text as it stands as a C compiler does. The
// rewrite fails where:
// 1. a compiler does not open a comment at the opening '/' of a comment that
//    the rewrite changed, or does not close it at its closing '/'. The
//    offset is where the two readings part.
// 2. in the text as it stands, such a comment's closing "*/" is neither a
//    "*/" in code that closes nothing (its '/' begins no comment) nor inside
//    a literal that a line end or the end cuts off or a raw string whose
//    delimiter breaks. The offset is the closing '/'. So a compiler is back
//    in plain code after each changed comment in both texts.
// 3. the rewritten text holds a mark of a broken nest: a "*/" in code that
//    closes nothing, a comment open at the end, or a literal cut off, unless
//    the text as it stands cuts off a literal at the same offset. The offset
//    is that of the '/', the comment's opening '/', or where the literal is
//    cut off (the end of the text for one the end cuts off).
// 4. the rewritten text holds a backslash that only blanks (spaces, tabs,
//    form feeds, vertical tabs, NUL bytes) part from a line end, where GCC
//    and Clang splice the line and MSVC does not: in code, a literal or a
//    "//" comment, or in a block comment right after a '*', where GCC would
//    read a closer. Not elsewhere in a block comment,
//    where no splice changes where the comment ends, and not in a raw
//    string, which both read as it stands. The offset is the backslash.
// 5. in the text as it stands, an inner closer that the rewrite turns into
//    "* " is neither the closer of a comment, nor a "*/" in code that
//    closes nothing, nor inside a literal cut off: a "*/" that begins a
//    comment with its '/' ("*//", "*/*"), or one inside a "//" comment or a
//    literal that closes, would take the nest's count elsewhere than the
//    build broke. Nor may the closer of a comment be followed at once by a
//    '*' or a backslash: in "*/*" disabled code most likely meant a '*'
//    and a comment, which the nest would then count wrong. The offset is
//    the inner closer's '/'.
// Rule 4 holds for the text as it stands too: where it is read apart from
// the rewritten text, its own such backslashes fail the same way.
// The first changed comment that fails (1, 2 or 5) decides, at the first
// place that fails in it; else the first mark (3); else the first such
// backslash (4).
//
// The rewriter walks each chunk of the original text, rewriting it in place,
// and tells of each outermost comment as it opens, of each byte of it just
// before that byte changes, and of the comment as it closes. The reading of
// the rewritten text is brought up to each place it is told of, over bytes
// that are already rewritten. The reading of the text as it stands reads
// each byte before it changes; where its state comes to equal the other
// reading's, it stops, and starts again as that reading's copy at the next
// change. Plain value, no allocation.
class CommentComparison {
 public:
  explicit CommentComparison(SourceEncoding encoding)
      : reader(encoding), original(encoding) {}

  void SetEncoding(SourceEncoding encoding) {
    reader.SetEncoding(encoding);
    original.SetEncoding(encoding);
  }

  // The chunk [begin, end) now being walked, starting at offset in the text.
  void StartChunk(const char* begin, const char* end, std::uint64_t offset);
  // Once it is walked and rewritten.
  void EndChunk() { ReadTo(chunk_end); }

  // An outermost comment opened at offset start; its opener ends at star,
  // in the chunk.
  void OuterOpened(const char* star, std::uint64_t start);
  // The byte at where, in the chunk and in the outermost comment open, is
  // about to be replaced.
  void Changing(const char* where);
  // It closed, at slash in the chunk.
  void OuterClosed(const char* slash);
  void TextEnded();

  const CheckResult& Finding() const { return finding; }

 private:
  // Reading events of the rewritten text.
  struct RewrittenEvents : ReadingEvents {
    explicit RewrittenEvents(CommentComparison* comparison)
        : comparison(comparison) {}
    void CommentClosed(std::uint64_t open, std::uint64_t close);
    void StarSlashInCode(std::uint64_t slash);
    void LiteralCutOff(std::uint64_t where);
    void BackslashBeforeBlank(std::uint64_t backslash);
    CommentComparison* comparison;
  };
  // Reading events of the text as it stands.
  struct OriginalEvents : ReadingEvents {
    explicit OriginalEvents(CommentComparison* comparison)
        : comparison(comparison) {}
    void CommentOpened(std::uint64_t open, std::uint64_t star);
    void CommentClosed(std::uint64_t open, std::uint64_t close);
    void StarSlashInCode(std::uint64_t slash);
    void LiteralCutOff(std::uint64_t where);
    void LiteralClosed(std::uint64_t quote);
    void BackslashBeforeBlank(std::uint64_t backslash);
    CommentComparison* comparison;
  };

  // Which failures come first: a changed comment's, by its opening offset,
  // before any mark, before any backslash, each by its offset.
  enum Rank : std::uint8_t { kChangedComment, kMark, kBackslash };

  // Reads the rewritten text up to, not including, `to` in the chunk, and
  // the text as it stands as far, where it is read; with may_meet, stops
  // reading that one where both readings meet.
  void ReadTo(const char* to, bool may_meet = true);
  void ReadOriginalTo(const char* to);
  // What the text as it stands makes of a changed comment's closing '/'.
  void CheckCloser(std::uint64_t close);
  // What it makes of an inner closer's '/', about to change (rule 5).
  void CheckInnerCloser(std::uint64_t slash);
  void CheckCloserInLiteral(std::uint64_t slash);
  void CheckAfterCloser(const char* next, std::uint64_t slash,
                        std::uint64_t key);
  void CheckPendingStray();
  void SeeBlanksFrom(const char* p);
  const char* At(std::uint64_t offset) const {
    return chunk + static_cast<std::ptrdiff_t>(offset - chunk_offset);
  }
  std::uint64_t OffsetOf(const char* p) const {
    return chunk_offset + static_cast<std::uint64_t>(p - chunk);
  }
  void Fail(Rank rank, std::uint64_t key, CheckResult::Outcome outcome,
            std::uint64_t offset);
  void Fail(Rank rank, std::uint64_t offset) {
    Fail(rank, offset, CheckResult::kCommentsDiffer, offset);
  }

  CompilerCommentReader reader;  // of the rewritten text
  const char* chunk = nullptr;   // the chunk being read, from chunk_offset
  const char* chunk_end = nullptr;
  std::uint64_t chunk_offset = 0;
  const char* read_to = nullptr;

  // The text as it stands, read while its state differs from the rewritten
  // text's (apart); otherwise it is that reading.
  CompilerCommentReader original;
  bool apart = false;
  const char* original_to = nullptr;
  bool original_cut_seen = false;    // and its last literal cut off, since
  std::uint64_t original_cut = 0;    // it started as a copy
  bool original_close_seen = false;  // and the closing '/' of its last
  std::uint64_t original_close = 0;  // comment, since then

  // A changed comment's closer that the text as it stands has read as a
  // "*/" in code whose '/' may yet begin a comment (stray), or inside a
  // literal that may yet close (literal): its offset, and the opening
  // offset of its comment.
  bool stray_pending = false;
  std::uint64_t stray_at = 0;
  std::uint64_t stray_key = 0;
  bool literal_pending = false;
  std::uint64_t literal_closer = 0;
  std::uint64_t literal_key = 0;

  // An inner closer that closed a comment at the end of the chunk, whose
  // next byte is still to be seen.
  bool closer_end_pending = false;
  std::uint64_t closer_end_at = 0;
  std::uint64_t closer_end_key = 0;

  // A backslash followed by blanks up to the end of the chunk.
  bool blanks_pending = false;
  std::uint64_t blanks_backslash = 0;

  // The rewrite's outermost comment now open, and what the compiler made of
  // the place where it opened.
  bool outer_open = false;
  bool outer_changed = false;
  std::uint64_t outer_start = 0;
  bool compiler_opened = false;  // a comment opened at outer_start
  bool compiler_closed = false;  // and has closed, at compiler_close
  std::uint64_t compiler_close = 0;

  bool failed = false;
  Rank failed_rank = kChangedComment;
  std::uint64_t failed_key = 0;
  CheckResult finding = {CheckResult::kSafe, 0};
};

#endif  // UNNEST_READING_COMMENT_COMPARISON_H_
