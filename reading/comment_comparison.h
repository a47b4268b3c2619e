#ifndef UNNEST_READING_COMMENT_COMPARISON_H_
#define UNNEST_READING_COMMENT_COMPARISON_H_

#include <cstdint>

#include "reading/compiler_comment_reader.h"

// What a check makes of a whole text.
struct CheckResult {
  enum Outcome {
    kNothingToChange,     // the rewrite changes no byte
    kSafe,                // every changed comment reads the same to a compiler
    kCommentsDiffer,      // a compiler sees a changed comment otherwise
    kCommentNeverCloses,  // a changed comment runs to the end for both
  };
  Outcome outcome;
  // Where the line to report stands: for kCommentsDiffer the '/' where the
  // two readings first part, for kCommentNeverCloses the comment's opening
  // '/'.
  std::uint64_t offset;
};

// Sets the outermost comments of a rewrite against a C compiler's reading
// of the rewritten text: the compiler must open a comment at the opening
// '/' of each comment that the rewrite changed and close it at its closing
// '/'. The first changed comment that fails decides. Comments the rewrite
// left alone are not looked at.
//
// The rewriter walks each chunk of the text, rewriting it in place, and
// tells of each outermost comment as it opens, changes and closes. At each
// opener and closer the compiler's reading is brought up to the delimiter's
// last byte, over bytes that are already rewritten: every replacement so
// far lies before it. Plain value, no allocation.
class CommentComparison {
 public:
  explicit CommentComparison(SourceEncoding encoding) : reader(encoding) {}

  void SetEncoding(SourceEncoding encoding) { reader.SetEncoding(encoding); }

  // The chunk of rewritten text now being walked, starting at offset, and
  // its end, once walked.
  void StartChunk(const char* begin, std::uint64_t offset);
  void EndChunk(const char* end) { ReadTo(end); }

  // An outermost comment opened at offset start; its opener ends at star,
  // in the chunk.
  void OuterOpened(const char* star, std::uint64_t start);
  void OuterChanged() { outer_changed = true; }
  // It closed, at slash in the chunk.
  void OuterClosed(const char* slash);
  void TextEnded();

  const CheckResult& Finding() const { return finding; }

 private:
  // Reading events of the compiler's reading.
  struct CompilerEvents : ReadingEvents {
    explicit CompilerEvents(CommentComparison* comparison)
        : comparison(comparison) {}
    void CommentClosed(std::uint64_t open, std::uint64_t close);
    CommentComparison* comparison;
  };

  // Reads the rewritten text up to, not including, `to` in the chunk.
  void ReadTo(const char* to);
  std::uint64_t OffsetOf(const char* p) const {
    return chunk_offset + static_cast<std::uint64_t>(p - chunk);
  }
  void Fail(CheckResult::Outcome outcome, std::uint64_t offset);

  CompilerCommentReader reader;
  const char* chunk = nullptr;  // the chunk being read, from chunk_offset
  std::uint64_t chunk_offset = 0;
  const char* read_to = nullptr;

  // The rewrite's outermost comment now open, and what the compiler made of
  // the place where it opened.
  bool outer_open = false;
  bool outer_changed = false;
  std::uint64_t outer_start = 0;
  bool compiler_opened = false;  // a comment opened at outer_start
  bool compiler_closed = false;  // and has closed, at compiler_close
  std::uint64_t compiler_close = 0;

  bool failed = false;
  CheckResult finding = {CheckResult::kSafe, 0};
};

#endif  // UNNEST_READING_COMMENT_COMPARISON_H_
