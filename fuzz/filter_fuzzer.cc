// Checks on every input: the length never changes; only '/' and '*' ever
// become spaces; a second pass changes nothing; the range walk, over ranges
// cut where the input says, equals feeding every byte to Translate(); the
// check over the same ranges gives what its plain form gives; and whenever
// the check lets the rewrite be written, a C compiler's reading of the
// result has each changed comment as one comment, opening and closing where
// the filter's does. The readings behind the tool's decision, over ranges
// cut the same way, give what their plain forms give; and whenever the tool
// would write, the file did not read clean, and a C compiler's reading of
// what it writes has each changed comment as one comment, opening and
// closing where the rewrite's does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "filter/comment_nesting_filter.h"
#include "reading/clean_reading.h"
#include "reading/nesting_check.h"
#include "reading/rewrite_check.h"
#include "tests/support/chunks.h"
#include "tests/support/decision_model.h"
#include "tests/support/reading_model.h"
#include "tests/support/rewrite_check_model.h"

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

  RewriteCheck check;
  std::string checked = text;
  start = 0, cut = 1 + cut_seed % 41;
  while (start < checked.size()) {
    std::size_t length = std::min(cut, checked.size() - start);
    check.Feed(&checked[start], &checked[start] + length);
    start += length;
    cut = cut * 5 % 53 + 1;
  }
  const CheckResult result = check.Finish();
  const CheckResult model = rewrite_check_model::Check(text);
  Check(checked == once);
  Check(result.outcome == model.outcome);
  Check(result.offset == model.offset);
  if (result.outcome == CheckResult::kSafe) {
    std::vector<rewrite_check_model::Comment> outermost;
    rewrite_check_model::Rewrite(text, &outermost);
    const auto compiler = rewrite_check_model::CompilerComments(once);
    for (const auto& comment : outermost) {
      if (!comment.changed) continue;
      bool same = false;
      for (const auto& seen : compiler) {
        same =
            same || (seen.open == comment.open && seen.close == comment.close &&
                     comment.close != rewrite_check_model::kToTheEnd);
      }
      Check(same);
    }
  }

  const SourceEncoding encoding = reading_model::EncodingOf(text);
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
  NestingCheck nesting(encoding);
  std::string nesting_fed = text;
  FeedInChunks(&nesting_fed, cut_seed + 1,
               [&](char* begin, char* end) { nesting.Feed(begin, end); });
  const CheckResult nesting_result = nesting.Finish();
  Check(nesting_fed == nested);
  if (nesting_model.replaced.empty()) {
    Check(nesting_result.outcome == CheckResult::kNothingToChange);
  } else {
    const CheckResult expected = rewrite_check_model::CheckNesting(text);
    Check(nesting_result.outcome == expected.outcome);
    Check(nesting_result.offset == expected.offset);
  }

  using Decision = decision_model::Decision;
  const Decision decision = decision_model::Decide(text);
  if (decision.action == Decision::kWriteFilterRewrite ||
      decision.action == Decision::kWriteNestingRewrite) {
    Check(clean_model.Broken());
    std::vector<rewrite_check_model::Comment> outermost;
    rewrite_check_model::Rewrite(text, &outermost);
    Check(ReadAsMeant(decision.action == Decision::kWriteFilterRewrite
                          ? outermost
                          : nesting_model.comments,
                      decision.after, encoding));
  } else {
    Check(decision.after == text);
  }
  return 0;
}
