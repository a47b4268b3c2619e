#ifndef UNNEST_READING_EVENT_CALLS_H_
#define UNNEST_READING_EVENT_CALLS_H_

#include <cstdint>

#include "reading/compiler_comment_reader.h"
#include "reading/reading_events.h"

// A listener that hands each event, with `context`, to the function set for
// it, if any. The tool's readings all listen through it, so that the walk is
// made once for each vector width (event_calls.cc, event_calls-avx2.cc,
// event_calls-avx512.cc), not once for each reading: the events are few
// beside the bytes walked, and one not set costs a test.
struct EventCalls : ReadingEvents {
  static constexpr bool kEveryVectorWidth = true;

  void CommentOpened(std::uint64_t open, std::uint64_t star) {
    if (comment_opened != nullptr) comment_opened(context, open, star);
  }
  void CommentClosed(std::uint64_t open, std::uint64_t close) {
    if (comment_closed != nullptr) comment_closed(context, open, close);
  }
  void InnerOpener(std::uint64_t open, std::uint64_t star,
                   std::uint64_t depth) {
    if (inner_opener != nullptr) inner_opener(context, open, star, depth);
  }
  void InnerCloser(std::uint64_t slash, std::uint64_t depth) {
    if (inner_closer != nullptr) inner_closer(context, slash, depth);
  }
  void StarSlashInCode(std::uint64_t slash) {
    if (star_slash_in_code != nullptr) star_slash_in_code(context, slash);
  }
  void LiteralCutOff(std::uint64_t where) {
    if (literal_cut_off != nullptr) literal_cut_off(context, where);
  }
  void LiteralClosed(std::uint64_t quote) {
    if (literal_closed != nullptr) literal_closed(context, quote);
  }
  void BackslashBeforeBlank(std::uint64_t backslash) {
    if (backslash_before_blank != nullptr) {
      backslash_before_blank(context, backslash);
    }
  }

  using Pair = void (*)(void*, std::uint64_t, std::uint64_t);
  using One = void (*)(void*, std::uint64_t);
  void* context = nullptr;
  Pair comment_opened = nullptr;  // (open, star)
  Pair comment_closed = nullptr;  // (open, close)
  void (*inner_opener)(void*, std::uint64_t, std::uint64_t,
                       std::uint64_t) = nullptr;  // (open, star, depth)
  Pair inner_closer = nullptr;                    // (slash, depth)
  One star_slash_in_code = nullptr;
  One literal_cut_off = nullptr;
  One literal_closed = nullptr;
  One backslash_before_blank = nullptr;
};

#endif  // UNNEST_READING_EVENT_CALLS_H_
