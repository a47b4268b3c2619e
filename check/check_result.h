#ifndef UNNEST_CHECK_CHECK_RESULT_H_
#define UNNEST_CHECK_CHECK_RESULT_H_

#include <cstdint>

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

#endif  // UNNEST_CHECK_CHECK_RESULT_H_
