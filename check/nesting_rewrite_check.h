#ifndef UNNEST_CHECK_NESTING_REWRITE_CHECK_H_
#define UNNEST_CHECK_NESTING_REWRITE_CHECK_H_

#include <cstdint>

#include "check/comment_comparison.h"
#include "reading/compiler_comment_reader.h"

// Decides whether the nesting reading's rewrite of a text (nesting_reading.h)
// may be written, as FilterRewriteCheck does for the filter's: a C compiler
// reading the rewritten text must open a comment at the opening '/' of each
// comment in which the nesting reading replaced a byte, and close it at its
// closing
// '/', with the same rules for the text as it stands and for the rest of the
// rewritten text (CommentComparison). The text's encoding is known by now,
// from the pass before.
//
// Feed the chunks of the original text in order: each is turned, in place,
// into the rewritten text. Plain value, no allocation.
class NestingRewriteCheck {
 public:
  explicit NestingRewriteCheck(SourceEncoding encoding);

  void Feed(char* begin, char* end);
  CheckResult Finish();
  // After Finish(): how deep the nesting reading's comments are open at the
  // end; 0 when none is.
  std::uint64_t DepthAtEnd() const { return nesting.Depth(); }
  // The offset of the last byte the rewrite changes, where it changes any.
  std::uint64_t LastChange() const { return last_change; }

 private:
  // What the nesting reading tells, through EventCalls.
  struct Walk {
    void CommentOpened(std::uint64_t open, std::uint64_t star);
    void CommentClosed(std::uint64_t open, std::uint64_t close);
    void InnerOpener(std::uint64_t open, std::uint64_t star,
                     std::uint64_t depth);
    void InnerCloser(std::uint64_t slash, std::uint64_t depth);
    void Replace(std::uint64_t at);
    char* At(std::uint64_t at) const {
      return chunk + static_cast<std::ptrdiff_t>(at - chunk_offset);
    }

    CommentComparison* comparison;
    bool* changes;
    std::uint64_t* last_change;
    char* chunk;
    std::uint64_t chunk_offset;
  };

  CompilerCommentReader nesting;
  CommentComparison comparison;
  bool changes = false;
  std::uint64_t last_change = 0;
  std::uint64_t offset = 0;  // of the next chunk
};

#endif  // UNNEST_CHECK_NESTING_REWRITE_CHECK_H_
