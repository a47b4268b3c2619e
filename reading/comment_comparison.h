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
// The rewriter walks the text and tells of each outermost comment as it
// opens, changes and closes; before each of those calls the compiler's
// reading is brought up to the delimiter's last byte with ReadTo(), over
// bytes that are already rewritten. Plain value, no allocation.
class CommentComparison {
 public:
  explicit CommentComparison(SourceEncoding encoding) : reader(encoding) {}

  void SetEncoding(SourceEncoding encoding) { reader.SetEncoding(encoding); }

  // The chunk of rewritten text now being walked, starting at offset.
  void StartChunk(const char* begin, std::uint64_t offset);
  // Reads the rewritten text up to, not including, `to` in the chunk.
  void ReadTo(const char* to);

  void OuterOpened(std::uint64_t start);
  void OuterChanged() { outer_changed = true; }
  void OuterClosed(std::uint64_t close);
  void TextEnded();

  const CheckResult& Finding() const { return finding; }

  // Reading events of the compiler's reading.
  struct CompilerEvents : ReadingEvents {
    explicit CompilerEvents(CommentComparison* comparison)
        : comparison(comparison) {}
    void CommentClosed(std::uint64_t open, std::uint64_t close);
    CommentComparison* comparison;
  };

 private:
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
