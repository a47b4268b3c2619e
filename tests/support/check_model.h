#ifndef UNNEST_TESTS_SUPPORT_CHECK_MODEL_H_
#define UNNEST_TESTS_SUPPORT_CHECK_MODEL_H_

// For tests: the checks of a rewrite in their plainest form, on whole texts
// held in memory, to hold FilterRewriteCheck and NestingRewriteCheck against.
// The filter runs byte by byte; both texts, as they stand and rewritten, are
// read whole by the plain reading (reading_model.h), and what the rules ask is
// looked up in its lists.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "check/comment_comparison.h"
#include "filter/comment_nesting_filter.h"
#include "tests/support/disabled_code_model.h"
#include "tests/support/reading_model.h"

namespace check_model {

using reading_model::Comment;
using reading_model::EncodingOf;
using reading_model::kToTheEnd;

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

// A C compiler's comments in a text.
inline std::vector<Comment> CompilerComments(const std::string& text) {
  return reading_model::Read(text, EncodingOf(text), false).comments;
}

// What a compiler makes of one changed comment in the rewritten text:
// kSafe where it opens and closes a comment at the same places.
inline CheckResult CompareOne(const Comment& comment,
                              const std::vector<Comment>& compiler) {
  const Comment* match = nullptr;
  for (const Comment& seen : compiler) {
    if (seen.open == comment.open) match = &seen;
  }
  if (match == nullptr) return {CheckResult::kCommentsDiffer, comment.open};
  if (match->close == comment.close) {
    if (comment.close == kToTheEnd) {
      return {CheckResult::kCommentNeverCloses, comment.open};
    }
    return {CheckResult::kSafe, 0};
  }
  std::uint64_t earlier =
      match->close < comment.close ? match->close : comment.close;
  return {CheckResult::kCommentsDiffer, earlier};
}

// The comparison of a rewrite's changed comments with a compiler's comments
// in the rewritten text: the first changed comment that the compiler reads
// otherwise decides.
inline CheckResult Compare(const std::vector<Comment>& rewrite,
                           const std::vector<Comment>& compiler) {
  for (const Comment& comment : rewrite) {
    if (!comment.changed) continue;
    const CheckResult one = CompareOne(comment, compiler);
    if (one.outcome != CheckResult::kSafe) return one;
  }
  return {CheckResult::kSafe, 0};
}

// Whether, in the text as it stands, a changed comment's closing '/' is
// where a nest broke the build: the '/' of a "*/" in code that closes
// nothing, or inside a literal cut off (or a raw string whose delimiter
// broke).
inline bool ClosesWhereTheBuildBroke(const reading_model::Reading& as_it_stands,
                                     std::uint64_t close) {
  const auto& strays = as_it_stands.stray_closers;
  if (std::find(strays.begin(), strays.end(), close) != strays.end()) {
    return true;
  }
  for (const reading_model::Literal& literal : as_it_stands.literals) {
    if (literal.cut_off && literal.Holds(close)) return true;
  }
  return false;
}

// Whether, after a changed comment's closer that the text as it stands
// reads as a "*/" in code, the rewritten text begins a directive on the
// same line (only comments between) that the text as it stands does not.
inline bool DirectiveOnlyAfter(const reading_model::Reading& as_it_stands,
                               const reading_model::Reading& rewritten,
                               std::uint64_t close) {
  const auto& strays = as_it_stands.stray_closers;
  if (std::find(strays.begin(), strays.end(), close) == strays.end()) {
    return false;
  }
  std::uint64_t line_end = kToTheEnd;
  for (std::uint64_t end : rewritten.code_line_ends) {
    if (end > close) {
      line_end = end;
      break;
    }
  }
  const auto& before = as_it_stands.directive_hashes;
  for (std::uint64_t hash : rewritten.directive_hashes) {
    if (hash > close && hash < line_end &&
        std::find(before.begin(), before.end(), hash) == before.end()) {
      return true;
    }
  }
  return false;
}

// Whether, in the text as it stands, offset lies inside a literal of a
// group that the compiler skips: no changed comment may close there.
inline bool InSkippedLiteral(const reading_model::Reading& as_it_stands,
                             std::uint64_t offset) {
  for (const reading_model::Literal& literal : as_it_stands.literals) {
    if (literal.skipped && literal.Holds(offset)) return true;
  }
  return false;
}

// Whether, in the text as it stands, a changed comment's closer inside a
// literal cut off meets the rewritten text where that literal ends: the
// rewritten text opens, from the closer on, no comment (a "//" one too,
// where a raw string's quote ends the literal), literal or header name
// that reads on past that place. A literal the end of the text cuts off
// ends with it, but where only the end cuts off a raw string (its
// delimiter held), the two never meet.
inline bool MeetsAtTheCut(const std::string& text,
                          const reading_model::Reading& as_it_stands,
                          const reading_model::Reading& rewritten,
                          std::uint64_t close) {
  for (const reading_model::Literal& literal : as_it_stands.literals) {
    if (!literal.cut_off || !literal.Holds(close)) continue;
    if (literal.end >= text.size()) {
      if (literal.raw && !literal.broken) return false;
      continue;
    }
    const std::uint64_t place = literal.end + 1;
    for (const auto* comments :
         {&rewritten.comments, &rewritten.line_comments}) {
      for (const Comment& comment : *comments) {
        if (comment.open > close && comment.open < place &&
            (comment.close == kToTheEnd || comment.close >= place)) {
          return false;
        }
      }
    }
    for (const auto* spans : {&rewritten.literals, &rewritten.header_names}) {
      for (const reading_model::Literal& other : *spans) {
        if (other.quote > close && other.quote < place && other.end >= place) {
          return false;
        }
      }
    }
  }
  return true;
}

// Whether two offsets lie in the same "//" comment or the same literal of
// the text as it stands.
inline bool InOneSpan(const reading_model::Reading& as_it_stands,
                      std::uint64_t a, std::uint64_t b) {
  for (const Comment& line : as_it_stands.line_comments) {
    if (line.open < a && a < line.close && line.open < b && b < line.close) {
      return true;
    }
  }
  for (const reading_model::Literal& literal : as_it_stands.literals) {
    if (literal.Holds(a) && literal.Holds(b)) return true;
  }
  return false;
}

// Whether, in the text as it stands, an inner closer's '/' (one the rewrite
// turns into a space) is a closer a compiler reads there as well: the
// closer of a comment not followed at once by a '*' or a backslash, or
// where a nest broke the build; or one in the same "//" comment or literal
// as its opener's '*' (paired_star), which changes no count.
inline bool InnerCloserHolds(const std::string& text,
                             const reading_model::Reading& as_it_stands,
                             std::uint64_t slash, std::uint64_t paired_star) {
  for (const Comment& comment : as_it_stands.comments) {
    if (comment.close == slash) {
      return slash + 1 == text.size() ||
             (text[slash + 1] != '*' && text[slash + 1] != '\\');
    }
  }
  return ClosesWhereTheBuildBroke(as_it_stands, slash) ||
         (paired_star != kToTheEnd &&
          InOneSpan(as_it_stands, paired_star, slash));
}

// The first closer, by offset, of a pair that the rewrite makes in the
// changed comment (the comment itself, or one inside it) where the pair's
// comment, read as code from its "/*" (inner comments nesting as the
// rewrite pairs them), does not end; kToTheEnd where each ends there. The
// code each once was begins a line where its "/*" did: for the changed
// comment as a compiler reads the rewritten text (after), for one inside
// as the reading of the comment around it found its opener.
inline std::uint64_t FirstUnpaired(const std::string& text,
                                   const std::string& rewritten,
                                   SourceEncoding encoding,
                                   const Comment& changed,
                                   const reading_model::Reading& after) {
  if (changed.close == kToTheEnd) return kToTheEnd;
  const std::vector<reading_model::Character> s =
      reading_model::Characters(text, encoding);
  std::size_t k = 0;
  while (s[k].where != changed.open) ++k;
  disabled_code_model::Pairs pairs;  // each opener's '*' to its closer
  std::vector<std::uint64_t> openers = {s[k + 1].where};
  for (std::uint64_t i = s[k + 1].where + 1; i < changed.close; ++i) {
    if (rewritten[i] == text[i]) continue;
    if (text[i] == '*') {
      openers.push_back(i);
    } else if (openers.size() > 1) {
      pairs[openers.back()] = i;
      openers.pop_back();
    }
  }
  pairs[openers.front()] = changed.close;
  const auto& starts = after.comments_at_line_start;
  std::vector<std::uint64_t> at_line_start;
  if (std::find(starts.begin(), starts.end(), changed.open) != starts.end()) {
    at_line_start.push_back(openers.front());
  }
  std::uint64_t first = kToTheEnd;
  // Outermost first: each is found before the ones inside it are read.
  for (const auto& pair : pairs) {
    const bool line_start =
        std::find(at_line_start.begin(), at_line_start.end(), pair.first) !=
        at_line_start.end();
    std::vector<std::uint64_t> inside;
    if (disabled_code_model::End(text, encoding, pair.first + 1, pairs,
                                 line_start, &inside) != pair.second) {
      first = std::min(first, pair.second);
    }
    at_line_start.insert(at_line_start.end(), inside.begin(), inside.end());
  }
  return first;
}

// The whole check of a rewrite of text into rewritten, whose comments are
// `rewrite` (those it changed marked): each changed comment in order, the
// first place that fails in it deciding: as a compiler reads it in the
// rewritten text; where it closes in the text as it stands, and whether
// the rewritten text meets that at the cut; what each of its inner closers
// is there; whether each comment the rewrite pairs in it, read as code, ends
// at its closer. Then the first mark of a broken nest in the rewritten text;
// then the first backslash that GCC and MSVC read apart, in either text.
inline CheckResult CheckRewrite(const std::string& text,
                                const std::string& rewritten,
                                const std::vector<Comment>& rewrite) {
  const SourceEncoding encoding = EncodingOf(text);
  const reading_model::Reading before =
      reading_model::Read(text, encoding, false);
  const reading_model::Reading after =
      reading_model::Read(rewritten, encoding, false);
  for (const Comment& comment : rewrite) {
    if (!comment.changed) continue;
    CheckResult first = CompareOne(comment, after.comments);
    auto fail_at = [&](std::uint64_t offset) {
      if (first.outcome == CheckResult::kSafe || offset < first.offset) {
        first = {CheckResult::kCommentsDiffer, offset};
      }
    };
    if (comment.close != kToTheEnd &&
        (!ClosesWhereTheBuildBroke(before, comment.close) ||
         InSkippedLiteral(before, comment.close) ||
         !MeetsAtTheCut(text, before, after, comment.close) ||
         DirectiveOnlyAfter(before, after, comment.close))) {
      fail_at(comment.close);
    }
    const std::uint64_t end =
        comment.close == kToTheEnd ? text.size() : comment.close;
    std::vector<std::uint64_t> openers;  // the inner openers' '*'
    for (std::uint64_t i = comment.open + 2; i < end; ++i) {
      if (rewritten[i] == text[i]) continue;
      if (text[i] == '*') {
        openers.push_back(i);
        continue;
      }
      std::uint64_t paired = kToTheEnd;
      if (!openers.empty()) {
        paired = openers.back();
        openers.pop_back();
      }
      if (!InnerCloserHolds(text, before, i, paired)) fail_at(i);
    }
    const std::uint64_t unpaired =
        FirstUnpaired(text, rewritten, encoding, comment, after);
    if (unpaired != kToTheEnd) fail_at(unpaired);
    if (first.outcome != CheckResult::kSafe) return first;
  }
  std::vector<std::uint64_t> marks = after.stray_closers;
  marks.insert(marks.end(), after.cut_offs.begin(), after.cut_offs.end());
  if (after.comment_open_at_end) marks.push_back(after.comments.back().open);
  if (after.conditionals_unbalanced) marks.push_back(rewritten.size());
  if (!marks.empty()) {
    return {CheckResult::kCommentsDiffer,
            *std::min_element(marks.begin(), marks.end())};
  }
  std::vector<std::uint64_t> splices = after.blank_splices;
  splices.insert(splices.end(), before.blank_splices.begin(),
                 before.blank_splices.end());
  if (!splices.empty()) {
    return {CheckResult::kCommentsDiffer,
            *std::min_element(splices.begin(), splices.end())};
  }
  return {CheckResult::kSafe, 0};
}

// The check of the filter's rewrite.
inline CheckResult Check(const std::string& text) {
  std::vector<Comment> outermost;
  const std::string rewritten = Rewrite(text, &outermost);
  if (rewritten == text) return {CheckResult::kNothingToChange, 0};
  return CheckRewrite(text, rewritten, outermost);
}

// The check of the nesting reading's rewrite.
inline CheckResult CheckNesting(const std::string& text) {
  const reading_model::Reading nesting =
      reading_model::Read(text, EncodingOf(text), true);
  if (nesting.replaced.empty()) return {CheckResult::kNothingToChange, 0};
  return CheckRewrite(text, reading_model::NestingRewrite(text, nesting),
                      nesting.comments);
}

}  // namespace check_model

#endif  // UNNEST_TESTS_SUPPORT_CHECK_MODEL_H_
