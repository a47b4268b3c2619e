/*
 * Feed() rewrites each chunk in place while one or two compiler readings follow behind over the
 * rewritten bytes. Where the filter opens or closes an outermost comment, each reading is first
 * brought up to that delimiter and then compared with the filter. Offsets count from the start of
 * the text, so comments may span chunks, while pointers serve one Feed() call. Finish() comes
 * after the last chunk, settles a comment still open and picks the reading that counts.
 */
#include "filter/rewrite_check.h"

#include <cstring>

RewriteCheck::RewriteCheck()
    : filter("/*", "*/"),
      utf8_reading(SourceEncoding::kUtf8),
      shift_jis_reading(SourceEncoding::kShiftJis) {}

void RewriteCheck::Feed(char* begin, char* end) {
  utf8.Feed(begin, end);
  // The copy must precede any reading of this chunk: utf8_reading then holds just the ASCII
  // prefix, and both go through the new bytes separately.
  if (linked && utf8.SawNonAscii()) {
    // Everything before this chunk was ASCII, which both read alike.
    shift_jis_reading = utf8_reading;
    shift_jis_reading.reader.SetEncoding(SourceEncoding::kShiftJis);
    linked = false;
  }
  if (utf8.Invalid()) utf8_reading_live = false;

  const std::uint64_t chunk_offset = offset;
  ForEachReading([&](Comparison& reading) {
    reading.chunk = begin;
    reading.chunk_offset = chunk_offset;
    reading.read_to = begin;
  });
  auto offset_of = [&](const char* p) {
    return chunk_offset + static_cast<std::uint64_t>(p - begin);
  };
  filter.TranslateRange(
      begin, end,
      [&](const char* where, char replacement) {
        begin[where - begin] = replacement;
        changes = true;
        ForEachReading([](Comparison& reading) { reading.OuterChanged(); });
        return true;
      },
      [&](const char* last_byte, bool opened) {
        // A compiler's reading up to here sees only rewritten bytes: every
        // replacement so far lies before the delimiter's last byte.
        ForEachReading([&](Comparison& reading) {
          reading.ReadTo(last_byte + 1);
          if (opened) {
            reading.OuterOpened(offset_of(last_byte) - 1);
          } else {
            reading.OuterClosed(offset_of(last_byte));
          }
        });
      });
  ForEachReading([&](Comparison& reading) { reading.ReadTo(end); });
  offset += static_cast<std::uint64_t>(end - begin);
}

CheckResult RewriteCheck::Finish() {
  if (!changes) return {CheckResult::kNothingToChange, 0};
  ForEachReading([](Comparison& reading) { reading.TextEnded(); });
  // Valid() is asked only here, at the end of the text.
  return utf8.Valid() ? utf8_reading.finding : shift_jis_reading.finding;
}

void RewriteCheck::Comparison::ReadTo(const char* to) {
  if (to <= read_to) return;
  reader.Read(read_to, to,
              chunk_offset + static_cast<std::uint64_t>(read_to - chunk),
              [this](std::uint64_t open, std::uint64_t close) {
                if (outer_open && compiler_opened && !compiler_closed &&
                    open == outer_start) {
                  compiler_closed = true;
                  compiler_close = close;
                }
              });
  read_to = to;
}

void RewriteCheck::Comparison::OuterOpened(std::uint64_t start) {
  outer_open = true;
  outer_changed = false;
  outer_start = start;
  compiler_opened = reader.InBlockComment() && reader.CommentStart() == start;
  compiler_closed = false;
}

void RewriteCheck::Comparison::OuterClosed(std::uint64_t close) {
  if (outer_changed) {
    if (!compiler_opened) {
      Fail(CheckResult::kCommentsDiffer, outer_start);
    } else if (!compiler_closed) {
      Fail(CheckResult::kCommentsDiffer, close);  // the compiler's is later
    } else if (compiler_close != close) {
      // The reader has gone no further than close, so a different compiler_close is earlier: with
      // 24 against 30, the readings part at 24.
      Fail(CheckResult::kCommentsDiffer, compiler_close);
    }
  }
  outer_open = false;
}

void RewriteCheck::Comparison::TextEnded() {
  if (!outer_open || !outer_changed) return;
  if (!compiler_opened) {
    Fail(CheckResult::kCommentsDiffer, outer_start);
  } else if (compiler_closed) {
    Fail(CheckResult::kCommentsDiffer, compiler_close);
  } else {
    Fail(CheckResult::kCommentNeverCloses, outer_start);
  }
}

void RewriteCheck::Comparison::Fail(CheckResult::Outcome outcome,
                                    std::uint64_t offset) {
  if (failed) return;  // the first changed comment that fails decides
  failed = true;
  finding = {outcome, offset};
}

// after_cr outlives the call, so a CR LF split between two chunks still counts once. "\r\n\n"
// gives two line ends: the first LF clears the flag and the second counts.
void LineCounter::Feed(const char* begin, const char* end) {
  for (const char* p = begin; p != end; ++p) {
    if (*p == '\n') {
      if (!after_cr) ++line_ends;  // a CR LF counted at its CR
      after_cr = false;
    } else if (*p == '\r') {
      ++line_ends;
      after_cr = true;
    } else {
      after_cr = false;
    }
  }
}
