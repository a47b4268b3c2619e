/*
 * Runs the filter over a text, writing its replacements into the caller's buffer while the
 * comparisons follow along. Chunks must come in text order, because the offset and the
 * comparisons' state carry over between them, and Finish() comes last.
 */
#include "check/filter_rewrite_check.h"

FilterRewriteCheck::FilterRewriteCheck()
    : filter("/*", "*/"), readings(CommentComparison(SourceEncoding::kUtf8)) {}

void FilterRewriteCheck::Feed(char* begin, char* end) {
  readings.See(begin, end);
  const std::uint64_t chunk_offset = offset;
  readings.ForEach([&](CommentComparison& reading) {
    reading.StartChunk(begin, end, chunk_offset);
  });
  filter.TranslateRange(
      begin, end,
      [&](const char* where, char replacement) {
        // Told before the write below, while the buffer still holds the original byte.
        readings.ForEach(
            [&](CommentComparison& reading) { reading.Changing(where); });
        begin[where - begin] = replacement;
        changes = true;
        last_change = chunk_offset + static_cast<std::uint64_t>(where - begin);
        return true;
      },
      [&](const char* last_byte, bool opened) {
        readings.ForEach([&](CommentComparison& reading) {
          if (opened) {
            // The '/' may be in the chunk before, so it goes as an offset: a '*' first in a chunk
            // at offset 8 gives 8 + 0 - 1 = 7.
            const std::uint64_t slash =
                chunk_offset + static_cast<std::uint64_t>(last_byte - begin) -
                1;
            reading.OuterOpened(last_byte, slash);
          } else {
            reading.OuterClosed(last_byte);
          }
        });
      });
  readings.ForEach([](CommentComparison& reading) { reading.EndChunk(); });
  offset += static_cast<std::uint64_t>(end - begin);
}

CheckResult FilterRewriteCheck::Finish() {
  if (!changes) return {CheckResult::kNothingToChange, 0};
  readings.ForEach([](CommentComparison& reading) { reading.TextEnded(); });
  return readings.Chosen().Finding();
}
