#ifndef UNNEST_FILTER_REWRITE_CHECK_H_
#define UNNEST_FILTER_REWRITE_CHECK_H_

#include <cstdint>

#include "filter/comment_nesting_filter.h"
#include "filter/compiler_comment_reader.h"
#include "filter/utf8_validator.h"

// What the check makes of a whole text.
struct CheckResult {
  enum Outcome {
    kNothingToChange,     // the filter changes no byte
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

// Decides, before anything is written, whether the filter's rewrite of a
// text may be written: a C compiler reading the rewritten text must open a
// comment at the opening '/' of each outermost comment that the rewrite
// changes (one that holds an inner delimiter) and close it at its closing
// '/'. The first changed comment that fails decides. Outermost comments that
// the rewrite leaves alone are not looked at.
//
// The compiler's reading follows the text's encoding: valid UTF-8 (plain
// ASCII included) is read byte by byte, anything else as Shift_JIS. That is
// known only at the end, so both readings run once a byte from 0x80 up has
// been met, and Finish() keeps one.
//
// Feed the chunks of the original text in order: each is turned, in place,
// into the rewritten text. Plain value, no allocation.
class RewriteCheck {
 public:
  RewriteCheck();

  void Feed(char* begin, char* end);
  CheckResult Finish();

 private:
  // One reading of the rewritten text set against the filter's comments.
  struct Comparison {
    explicit Comparison(SourceEncoding encoding) : reader(encoding) {}

    void ReadTo(const char* to);
    void OuterOpened(std::uint64_t start);
    void OuterChanged() { outer_changed = true; }
    void OuterClosed(std::uint64_t close);
    void TextEnded();
    void Fail(CheckResult::Outcome outcome, std::uint64_t offset);

    CompilerCommentReader reader;
    const char* chunk = nullptr;  // the chunk being read, from chunk_offset
    std::uint64_t chunk_offset = 0;
    const char* read_to = nullptr;

    // The filter's outermost comment now open, and what the compiler made
    // of the place where it opened.
    bool outer_open = false;
    bool outer_changed = false;
    std::uint64_t outer_start = 0;
    bool compiler_opened = false;  // a comment opened at outer_start
    bool compiler_closed = false;  // and has closed, at compiler_close
    std::uint64_t compiler_close = 0;

    bool failed = false;
    CheckResult finding = {CheckResult::kSafe, 0};
  };

  template <typename Action>
  void ForEachReading(Action action) {
    if (utf8_reading_live) action(utf8_reading);
    if (!linked) action(shift_jis_reading);
  }

  CommentNestingFilter filter;
  Utf8Validator utf8;
  Comparison utf8_reading;
  Comparison shift_jis_reading;
  // While the text is plain ASCII both readings are the same, and only the
  // UTF-8 one runs; the Shift_JIS one starts as its copy.
  bool linked = true;
  bool utf8_reading_live = true;  // false once the text is not UTF-8
  bool changes = false;
  std::uint64_t offset = 0;  // of the next chunk
};

// Counts lines as the check reports them: 1 plus the line ends (LF, CR LF
// once, CR alone) in the bytes fed.
class LineCounter {
 public:
  void Feed(const char* begin, const char* end);
  std::uint64_t Line() const { return 1 + line_ends; }

 private:
  std::uint64_t line_ends = 0;
  bool after_cr = false;  // the last byte fed was a CR
};

#endif  // UNNEST_FILTER_REWRITE_CHECK_H_
