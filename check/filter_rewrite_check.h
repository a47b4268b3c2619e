#ifndef UNNEST_CHECK_FILTER_REWRITE_CHECK_H_
#define UNNEST_CHECK_FILTER_REWRITE_CHECK_H_

#include <cstdint>

#include "check/comment_comparison.h"
#include "filter/comment_nesting_filter.h"
#include "reading/either_encoding.h"

// Decides, before anything is written, whether the filter's rewrite of a
// text may be written: a C compiler reading the rewritten text must open a
// comment at the opening '/' of each outermost comment that the rewrite
// changes (one that holds an inner delimiter) and close it at its closing
// '/', where the text as it stands shows a closer of nothing or a cut-off
// literal; and the rewritten text must read clean (CommentComparison has
// the rules). The compiler reads the text in its own encoding
// (EitherEncoding).
//
// Feed the chunks of the original text in order: each is turned, in place,
// into the rewritten text. Plain value, no allocation.
class FilterRewriteCheck {
 public:
  FilterRewriteCheck();

  void Feed(char* begin, char* end);
  CheckResult Finish();
  // After Finish(): the encoding the text was read in.
  SourceEncoding Encoding() const { return readings.Encoding(); }
  // The offset of the last byte the rewrite changes, where it changes any.
  std::uint64_t LastChange() const { return last_change; }

 private:
  CommentNestingFilter filter;
  EitherEncoding<CommentComparison> readings;
  bool changes = false;
  std::uint64_t last_change = 0;
  std::uint64_t offset = 0;  // of the next chunk
};

#endif  // UNNEST_CHECK_FILTER_REWRITE_CHECK_H_
