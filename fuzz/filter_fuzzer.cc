// Checks on every input: the length never changes; only '/' and '*' ever
// become spaces; a second pass changes nothing; the range walk, over ranges
// cut where the input says, equals feeding every byte to Translate(); the
// check over the same ranges gives what its plain form gives; and whenever
// the check lets the rewrite be written, a C compiler's reading of the
// result has each changed comment as one comment, opening and closing where
// the filter's does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "filter/comment_nesting_filter.h"
#include "reading/rewrite_check.h"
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
  return 0;
}
