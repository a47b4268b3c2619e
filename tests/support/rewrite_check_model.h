#ifndef UNNEST_TESTS_SUPPORT_REWRITE_CHECK_MODEL_H_
#define UNNEST_TESTS_SUPPORT_REWRITE_CHECK_MODEL_H_

// For tests: the check in its plainest form, on a whole text held in
// memory, to hold RewriteCheck against. The filter runs byte by byte, the
// compiler's reading one character at a time over the rewritten text, and
// the comments are matched up by searching lists.

#include <cstdint>
#include <string>
#include <vector>

#include "filter/comment_nesting_filter.h"
#include "reading/compiler_comment_reader.h"
#include "reading/rewrite_check.h"
#include "reading/utf8_validator.h"

namespace rewrite_check_model {

constexpr std::uint64_t kToTheEnd = ~std::uint64_t{0};

struct Comment {
  std::uint64_t open;   // the opening '/'
  std::uint64_t close;  // the closing '/', or kToTheEnd
  bool changed;
};

// The filter's result, and its outermost comments.
inline std::string Rewrite(const std::string& text,
                           std::vector<Comment>* outermost) {
  CommentNestingFilter filter("/*", "*/");
  std::string rewritten = text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint64_t depth_before = filter.Depth();
    rewritten[i] = filter.Translate(text[i]);
    if (depth_before == 0 && filter.Depth() == 1) {
      outermost->push_back({i - 1, kToTheEnd, false});
    } else if (depth_before == 1 && filter.Depth() == 0) {
      outermost->back().close = i;
    }
    if (rewritten[i] != text[i]) outermost->back().changed = true;
  }
  return rewritten;
}

inline SourceEncoding EncodingOf(const std::string& text) {
  Utf8Validator validator;
  validator.Feed(text.data(), text.data() + text.size());
  return validator.Valid() ? SourceEncoding::kUtf8 : SourceEncoding::kShiftJis;
}

// A C compiler's comments in a text.
inline std::vector<Comment> CompilerComments(const std::string& text) {
  std::vector<Comment> comments;
  CompilerCommentReader reader(EncodingOf(text));
  CommentClosedTo events([&](std::uint64_t open, std::uint64_t close) {
    comments.push_back({open, close, false});
  });
  reader.ReadByteByByte(text.data(), text.data() + text.size(), 0, events);
  if (reader.InBlockComment()) {
    comments.push_back({reader.CommentStart(), kToTheEnd, false});
  }
  return comments;
}

// The comparison of a rewrite's changed comments with a compiler's comments
// in the rewritten text: the first changed comment that the compiler reads
// otherwise decides.
inline CheckResult Compare(const std::vector<Comment>& rewrite,
                           const std::vector<Comment>& compiler) {
  for (const Comment& comment : rewrite) {
    if (!comment.changed) continue;
    const Comment* match = nullptr;
    for (const Comment& seen : compiler) {
      if (seen.open == comment.open) match = &seen;
    }
    if (match == nullptr) return {CheckResult::kCommentsDiffer, comment.open};
    if (match->close == comment.close) {
      if (comment.close == kToTheEnd) {
        return {CheckResult::kCommentNeverCloses, comment.open};
      }
      continue;
    }
    std::uint64_t earlier =
        match->close < comment.close ? match->close : comment.close;
    return {CheckResult::kCommentsDiffer, earlier};
  }
  return {CheckResult::kSafe, 0};
}

inline CheckResult Check(const std::string& text) {
  std::vector<Comment> outermost;
  const std::string rewritten = Rewrite(text, &outermost);
  if (rewritten == text) return {CheckResult::kNothingToChange, 0};
  return Compare(outermost, CompilerComments(rewritten));
}

}  // namespace rewrite_check_model

#endif  // UNNEST_TESTS_SUPPORT_REWRITE_CHECK_MODEL_H_
