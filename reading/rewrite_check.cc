/*
 * Rewrites nested comment delimiters in the caller's buffer while comparisons read the same bytes
 * as a compiler would, to tell whether the outermost comments still match. Chunks must come in
 * text order, with Finish() after the last.
 */
#include "reading/rewrite_check.h"

RewriteCheck::RewriteCheck()
    : filter("/*", "*/"), readings(CommentComparison(SourceEncoding::kUtf8)) {}

void RewriteCheck::Feed(char* begin, char* end) {
  readings.See(begin, end);
  const std::uint64_t chunk_offset = offset;
  readings.ForEach([&](CommentComparison& reading) {
    reading.StartChunk(begin, chunk_offset);
  });
  auto offset_of = [&](const char* p) {
    return chunk_offset + static_cast<std::uint64_t>(p - begin);
  };
  filter.TranslateRange(
      begin, end,
      [&](const char* where, char replacement) {
        // Must land before ReadTo() passes this byte, since the comparisons read this buffer.
        begin[where - begin] = replacement;
        changes = true;
        readings.ForEach(
            [](CommentComparison& reading) { reading.OuterChanged(); });
        return true;
      },
      [&](const char* last_byte, bool opened) {
        // A compiler's reading up to here sees only rewritten bytes: every
        // replacement so far lies before the delimiter's last byte.
        readings.ForEach([&](CommentComparison& reading) {
          reading.ReadTo(last_byte + 1);
          if (opened) {
            // The opener's '/' may lie in the previous chunk: a '*' first in a chunk starting at
            // 4096 gives 4095.
            reading.OuterOpened(offset_of(last_byte) - 1);
          } else {
            reading.OuterClosed(offset_of(last_byte));
          }
        });
      });
  // Reads what follows the chunk's last outermost delimiter.
  readings.ForEach([&](CommentComparison& reading) { reading.ReadTo(end); });
  offset += static_cast<std::uint64_t>(end - begin);
}

CheckResult RewriteCheck::Finish() {
  if (!changes) return {CheckResult::kNothingToChange, 0};
  readings.ForEach([](CommentComparison& reading) { reading.TextEnded(); });
  return readings.Chosen().Finding();
}
