#ifndef UNNEST_TESTS_SUPPORT_DECISION_MODEL_H_
#define UNNEST_TESTS_SUPPORT_DECISION_MODEL_H_

// For tests: what the tool does with a whole file, in the plainest form, to
// hold ProcessFile against: the plain readings (reading_model.h) and the
// plain checks (check_model.h), pass by pass in the tool's order.

#include <cstdint>
#include <string>
#include <vector>

#include "reading/source_characters.h"
#include "reading/utf16_units.h"
#include "tests/support/check_model.h"
#include "tests/support/reading_model.h"

namespace decision_model {

struct Decision {
  enum Action { kLeave, kWriteFilterRewrite, kWriteNestingRewrite, kRefuse };
  Action action = kLeave;
  // The step that decided: the filter changes nothing (and shows no sign,
  // or a compiler finds nothing broken), the file reads clean, the
  // filter's rewrite, the nesting reading changes nothing (and a compiler
  // finds nothing it refuses), its rewrite, the refusal, the refusal of a
  // file the filter does not change, or of one the nesting reading does
  // not.
  enum Step {
    kNoChange,
    kClean,
    kFilter,
    kNoNest,
    kNesting,
    kRefused,
    kRefusedWithoutNest,
    kRefusedNothingToMend
  };
  Step step = kNoChange;
  std::string after;                              // the file afterwards
  CheckResult refusal = {CheckResult::kSafe, 0};  // for kRefuse
  std::uint64_t line = 0;                         // for kRefuse
};

// The byte rule's sign that a file's comments may break the build though
// nothing nests: a "*/" both of whose bytes it reads outside every
// comment, or a comment it leaves open at the end.
inline bool ByteRuleSign(const std::string& text) {
  CommentNestingFilter filter("/*", "*/");
  std::uint64_t depth_before_last = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint64_t depth_before = filter.Depth();
    filter.Translate(text[i]);
    if (i > 0 && text[i - 1] == '*' && text[i] == '/' &&
        depth_before_last == 0 && depth_before == 0) {
      return true;
    }
    depth_before_last = depth_before;
  }
  return filter.Depth() != 0;
}

// A backslash right after a '*' or '/', then blanks or none, a line end,
// and a '/' (or a '*' after a '/', or another backslash): a splice that
// makes a delimiter the byte rule does not see.
inline bool SpliceSign(const std::string& text) {
  for (std::size_t k = 1; k < text.size(); ++k) {
    const char before = text[k - 1];
    if (text[k] != '\\' || (before != '*' && before != '/')) continue;
    std::size_t e = k + 1;
    while (e < text.size() && IsBlank(static_cast<unsigned char>(text[e]))) ++e;
    if (e == text.size() || (text[e] != '\n' && text[e] != '\r')) continue;
    e += text.compare(e, 2, "\r\n") == 0 ? 2 : 1;
    if (e < text.size() && (text[e] == '\\' || text[e] == '/' ||
                            (before == '/' && text[e] == '*'))) {
      return true;
    }
  }
  return false;
}

inline Decision Refuse(Decision d, const std::string& text, CheckResult refusal,
                       Decision::Step step = Decision::kRefused) {
  d.action = Decision::kRefuse;
  d.step = step;
  d.refusal = refusal;
  d.line = reading_model::LineOf(text, refusal.offset);
  return d;
}

inline Decision Decide(const std::string& text) {
  Decision d;
  d.after = text;
  std::vector<reading_model::Comment> outermost;
  const std::string filtered = check_model::Rewrite(text, &outermost);
  const SourceEncoding encoding = reading_model::EncodingOf(text);
  if (filtered == text) {
    // Nothing nests; with the sign, a compiler's reading tells whether the
    // comments break the build all the same.
    if (!ByteRuleSign(text) && !SpliceSign(text)) return d;
    const reading_model::Reading as_it_stands =
        reading_model::Read(text, encoding, false);
    if (!as_it_stands.stray_closers.empty()) {
      return Refuse(
          d, text,
          {CheckResult::kCommentsDiffer, as_it_stands.stray_closers.front()},
          Decision::kRefusedWithoutNest);
    }
    if (as_it_stands.comment_open_at_end) {
      return Refuse(
          d, text,
          {CheckResult::kCommentNeverCloses, as_it_stands.comments.back().open},
          Decision::kRefusedWithoutNest);
    }
    return d;
  }
  d.step = Decision::kClean;
  if (!reading_model::Read(text, encoding, false).Broken()) return d;
  d.step = Decision::kFilter;
  if (check_model::CheckRewrite(text, filtered, outermost).outcome ==
      CheckResult::kSafe) {
    d.action = Decision::kWriteFilterRewrite;
    d.after = filtered;
    return d;
  }
  d.step = Decision::kNoNest;
  const reading_model::Reading nesting =
      reading_model::Read(text, encoding, true);
  if (nesting.replaced.empty()) {
    // As for a file with nothing to rewrite, whatever the byte rule changes.
    const reading_model::Reading as_it_stands =
        reading_model::Read(text, encoding, false);
    if (!as_it_stands.stray_closers.empty()) {
      return Refuse(
          d, text,
          {CheckResult::kCommentsDiffer, as_it_stands.stray_closers.front()},
          Decision::kRefusedNothingToMend);
    }
    if (as_it_stands.comment_open_at_end) {
      return Refuse(
          d, text,
          {CheckResult::kCommentNeverCloses, as_it_stands.comments.back().open},
          Decision::kRefusedNothingToMend);
    }
    return d;
  }
  d.step = Decision::kNesting;
  const std::string rewritten = reading_model::NestingRewrite(text, nesting);
  d.refusal = check_model::CheckRewrite(text, rewritten, nesting.comments);
  if (d.refusal.outcome == CheckResult::kSafe) {
    d.action = Decision::kWriteNestingRewrite;
    d.after = rewritten;
    return d;
  }
  if (d.refusal.outcome == CheckResult::kCommentNeverCloses) {
    d.refusal.offset = nesting.innermost_open;
  }
  return Refuse(d, text, d.refusal);
}
// What the tool does with a whole file in any form: a UTF-16 file is
// decided on its units, one character a unit (below 0x80 itself, any other
// a letter), and each replacement lands on the byte of its unit that holds
// the character.
inline Decision DecideFile(const std::string& bytes) {
  const SourceForm form = FormOf(bytes.data(), bytes.data() + bytes.size());
  if (form == SourceForm::kBytes) return Decide(bytes);
  std::string units;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const unsigned first = static_cast<unsigned char>(bytes[i]);
    const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
    const unsigned unit = form == SourceForm::kUtf16BigEndian
                              ? first * 256 + second
                              : second * 256 + first;
    units += static_cast<char>(unit < 0x80 ? unit : 0x80);
  }
  Decision d = Decide(units);
  std::string after = bytes;
  for (std::size_t u = 0; u < units.size(); ++u) {
    if (d.after[u] != units[u]) after[FileOffsetOf(form, u)] = d.after[u];
  }
  d.after = after;
  return d;
}

}  // namespace decision_model

#endif  // UNNEST_TESTS_SUPPORT_DECISION_MODEL_H_
