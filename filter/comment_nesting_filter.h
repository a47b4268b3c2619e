#ifndef UNNEST_FILTER_COMMENT_NESTING_FILTER_H_
#define UNNEST_FILTER_COMMENT_NESTING_FILTER_H_

#include <cstddef>
#include <cstdint>

#include "filter/byte_search.h"
#include "filter/delimiter_matcher.h"

// Removes the nesting of block comments from a byte stream, one byte at a
// time. Translate(c) returns the byte to stand in c's place: c itself, or a
// space where c is the last byte of an inner opener or an inner closer. The
// opener and closer of each outermost comment pass unchanged, so a former nest
// reads as one comment. Output length always equals input length.
//
// The opener matcher sees every byte; the closer sees only bytes inside a
// comment that did not complete an opener. Completing either delimiter
// discards the other's partial match. Closers outside a comment are ignored.
//
// TranslateRange() gives exactly the result of calling Translate() on every
// byte of a range, but passes over runs of bytes that cannot matter at once.
class CommentNestingFilter {
 public:
  static constexpr char kReplacement = ' ';

  CommentNestingFilter(const char* opener_text, const char* closer_text)
      : opener(opener_text), closer(closer_text), depth(0) {}

  void Reset() {
    depth = 0;
    opener.Reset();
    closer.Reset();
  }

  char Translate(char c) {
    if (opener.Feed(c)) {
      closer.Reset();
      std::uint64_t old_depth = depth;
      ++depth;
      return old_depth == 0 ? c : kReplacement;
    }
    if (depth == 0) return c;
    if (closer.Feed(c)) {
      opener.Reset();
      --depth;
      return depth == 0 ? c : kReplacement;
    }
    return c;
  }

  // Returns the first byte in [begin, end) that may change the filter's state
  // or its own value; every byte before it would pass through Translate()
  // unchanged and leave the state as it is. Returns end if there is none.
  const char* SkipInert(const char* begin, const char* end) const {
    if (!opener.Idle() || !closer.Idle()) return begin;
    // Outside a comment the closer is not fed, so only the opener can react.
    if (depth == 0) return FindByte(begin, end, opener.FirstByte());
    return FindEitherByte(begin, end, opener.FirstByte(), closer.FirstByte());
  }

  // Feeds every byte of [begin, end) in order. For each byte whose translation
  // differs, calls on_change(position, replacement); if that returns false the
  // walk stops there and TranslateRange returns false.
  template <typename OnChange>
  bool TranslateRange(const char* begin, const char* end, OnChange on_change) {
    const char* p = begin;
    while ((p = SkipInert(p, end)) != end) {
      char translated = Translate(*p);
      if (translated != *p && !on_change(p, translated)) return false;
      ++p;
    }
    return true;
  }

  // Number of comments open; it cannot wrap for any text the tool can read.
  std::uint64_t Depth() const { return depth; }

 private:
  DelimiterMatcher opener;
  DelimiterMatcher closer;
  std::uint64_t depth;
};

#endif  // UNNEST_FILTER_COMMENT_NESTING_FILTER_H_
