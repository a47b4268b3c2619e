// Checks on every input: the length never changes; only '/' and '*' ever
// become spaces; a second pass changes nothing; the range walk, over ranges
// cut where the input says, equals feeding every byte to Translate(); both
// checks over the same ranges give what their plain forms give. Whenever a
// check lets its rewrite be written, and whenever the tool would write, the
// rewrite mends only the nest: a C compiler's reading of the result has
// each changed comment as one comment, opening and closing where the
// rewrite's does; each closes where the file as it stands showed a "*/"
// that closes nothing or a cut-off literal, after which the result opens
// nothing that reads on past that literal's end; and the result reads
// clean but for literals the file as it stands cuts off at the same
// offsets, with no backslash that GCC and MSVC read apart. The file the tool
// writes did not read clean, and the readings behind the decision, over ranges
// cut the same way, give what their plain forms give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "filter/comment_nesting_filter.h"
#include "check/clean_reading.h"
#include "check/nesting_rewrite_check.h"
#include "check/filter_rewrite_check.h"
#include "tests/support/chunks.h"
#include "tests/support/decision_model.h"
#include "tests/support/reading_model.h"
#include "tests/support/check_model.h"

namespace {

std::string ByteByByte(const std::string& text, std::uint64_t* depth) {
  CommentNestingFilter filter("/*", "*/");
  std::string out;
  for (char c : text) out += filter.Translate(c);
  *depth = filter.Depth();
  return out;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

// Whether a compiler reads each changed comment of a rewrite as one
// comment with the same ends.
bool ReadAsMeant(const std::vector<reading_model::Comment>& rewrite,
                 const std::string& written, SourceEncoding encoding) {
  const auto compiler = reading_model::Read(written, encoding, false).comments;
  for (const auto& comment : rewrite) {
    if (!comment.changed) continue;
    bool same = false;
    for (const auto& seen : compiler) {
      same =
          same || (seen.open == comment.open && seen.close == comment.close &&
                   comment.close != reading_model::kToTheEnd);
    }
    if (!same) return false;
  }
  return true;
}

// Whether a written rewrite mends only where a nest broke the build: each
// changed comment closes where the text as it stands shows a "*/" in code
// that closes nothing or a cut-off literal around it, after which the
// written text opens nothing that reads on past that literal's end; the
// written text reads clean but for literals cut off at the same offsets as
// before, and holds no backslash that GCC and MSVC read apart.
bool MendsOnlyTheNest(const std::vector<reading_model::Comment>& rewrite,
                      const std::string& text, const std::string& written,
                      SourceEncoding encoding) {
  if (!ReadAsMeant(rewrite, written, encoding)) return false;
  const reading_model::Reading before =
      reading_model::Read(text, encoding, false);
  const reading_model::Reading after =
      reading_model::Read(written, encoding, false);
  auto holds = [](const std::vector<std::uint64_t>& list, std::uint64_t at) {
    for (std::uint64_t x : list) {
      if (x == at) return true;
    }
    return false;
  };
  for (const auto& comment : rewrite) {
    if (!comment.changed) continue;
    bool broke_here = holds(before.stray_closers, comment.close);
    for (const auto& literal : before.literals) {
      broke_here =
          broke_here || (literal.cut_off && literal.quote < comment.close &&
                         comment.close < literal.end);
    }
    if (!broke_here) return false;
    // Inside a cut-off literal, nothing opened after the closer reads on
    // past where that literal ends.
    if (!check_model::MeetsAtTheCut(text, before, after,
                                            comment.close)) {
      return false;
    }
  }
  if (!after.stray_closers.empty() || after.comment_open_at_end ||
      !after.blank_splices.empty()) {
    return false;
  }
  for (std::uint64_t cut : after.cut_offs) {
    if (!holds(before.cut_offs, cut)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  // The first byte sets where the ranges are cut; the rest is the text.
  const unsigned cut_seed = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::uint64_t depth = 0;
  const std::string once = ByteByByte(text, &depth);
  Check(once.size() == text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    Check(once[i] == text[i] ||
          (once[i] == ' ' && (text[i] == '/' || text[i] == '*')));
  }
  std::uint64_t second_depth = 0;
  Check(ByteByByte(once, &second_depth) == once);

  CommentNestingFilter walker("/*", "*/");
  std::string walked = text;
  std::size_t start = 0, cut = 1 + cut_seed % 37;
  while (start < text.size()) {
    std::size_t length = std::min(cut, text.size() - start);
    const char* base = walked.data();
    walker.TranslateRange(base + start, base + start + length,
                          [&](const char* where, char replacement) {
                            walked[static_cast<std::size_t>(where - base)] =
                                replacement;
                            return true;
                          });
    start += length;
    cut = cut * 7 % 61 + 1;
  }
  Check(walked == once);
  Check(walker.Depth() == depth);

  FilterRewriteCheck check;
  std::string checked = text;
  start = 0, cut = 1 + cut_seed % 41;
  while (start < checked.size()) {
    std::size_t length = std::min(cut, checked.size() - start);
    check.Feed(&checked[start], &checked[start] + length);
    start += length;
    cut = cut * 5 % 53 + 1;
  }
  const CheckResult result = check.Finish();
  const CheckResult model = check_model::Check(text);
  Check(checked == once);
  Check(result.outcome == model.outcome);
  Check(result.offset == model.offset);
  const SourceEncoding encoding = reading_model::EncodingOf(text);
  if (result.outcome == CheckResult::kSafe) {
    std::vector<check_model::Comment> outermost;
    check_model::Rewrite(text, &outermost);
    Check(MendsOnlyTheNest(outermost, text, once, encoding));
  }

  const reading_model::Reading clean_model =
      reading_model::Read(text, encoding, false);
  CleanReading clean;
  std::string fed = text;
  FeedInChunks(&fed, cut_seed,
               [&](char* begin, char* end) { clean.Feed(begin, end); });
  const BrokenMarks marks = clean.Finish();
  Check(marks.star_slash_in_code == clean_model.star_slash_in_code);
  Check(marks.literal_cut_off == clean_model.literal_cut_off);
  Check(marks.comment_open_at_end == clean_model.comment_open_at_end);

  const reading_model::Reading nesting_model =
      reading_model::Read(text, encoding, true);
  const std::string nested = reading_model::NestingRewrite(text, nesting_model);
  NestingRewriteCheck nesting(encoding);
  std::string nesting_fed = text;
  FeedInChunks(&nesting_fed, cut_seed + 1,
               [&](char* begin, char* end) { nesting.Feed(begin, end); });
  const CheckResult nesting_result = nesting.Finish();
  Check(nesting_fed == nested);
  if (nesting_model.replaced.empty()) {
    Check(nesting_result.outcome == CheckResult::kNothingToChange);
  } else {
    const CheckResult expected = check_model::CheckNesting(text);
    Check(nesting_result.outcome == expected.outcome);
    Check(nesting_result.offset == expected.offset);
    if (nesting_result.outcome == CheckResult::kSafe) {
      Check(MendsOnlyTheNest(nesting_model.comments, text, nested, encoding));
    }
  }

  using Decision = decision_model::Decision;
  const Decision decision = decision_model::Decide(text);
  if (decision.action == Decision::kWriteFilterRewrite ||
      decision.action == Decision::kWriteNestingRewrite) {
    Check(clean_model.Broken());
    std::vector<check_model::Comment> outermost;
    check_model::Rewrite(text, &outermost);
    Check(MendsOnlyTheNest(decision.action == Decision::kWriteFilterRewrite
                               ? outermost
                               : nesting_model.comments,
                           text, decision.after, encoding));
  } else {
    Check(decision.after == text);
  }
  return 0;
}
