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

  // Returns the first byte of [begin, end) from which the walk must go byte
  // by byte, or end. Translating the bytes before it would change none of
  // them, and translating the returned byte next gives the same byte and the
  // same state whether or not they were fed first.
  //
  // With two-byte delimiters and no partial match, a byte can matter only as
  // the start of a whole delimiter, or as the range's last byte, whose
  // successor is not yet known. Outside a comment only openers count, since
  // the closer is not fed there.
  const char* SkipInert(const char* begin, const char* end) const {
    if (!opener.Idle() || !closer.Idle()) return begin;
    if (opener.Length() != 2 || closer.Length() != 2) return begin;
    const char open_first = opener.ByteAt(0), open_second = opener.ByteAt(1);
    const char close_first = closer.ByteAt(0), close_second = closer.ByteAt(1);
    if (begin == end) return end;
    if (depth == 0 || close_second == open_first) {
      return SkipToAnchoredPair(begin, end, open_first, open_second,
                                close_first);
    }
    const char* found = FindEitherPair(begin, end, open_first, open_second,
                                       close_first, close_second);
    if (found != end) return found;
    const char last = end[-1];
    return last == open_first || last == close_first ? end - 1 : end;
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
  // SkipInert where every delimiter that counts holds the opener's first
  // byte, the anchor: outside a comment only openers count, and inside one
  // the closer ends with the anchor (as "*/" ends with the '/' of "/*"). The
  // anchor is rare in C text, so the search looks for it alone and checks
  // its neighbours.
  const char* SkipToAnchoredPair(const char* begin, const char* end,
                                 char anchor, char open_second,
                                 char close_first) const {
    for (const char* p = begin; (p = FindByte(p, end, anchor)) != end; ++p) {
      if (depth != 0 && p != begin && p[-1] == close_first) return p - 1;
      if (p + 1 == end || p[1] == open_second) return p;
    }
    if (depth != 0 && end[-1] == close_first) return end - 1;
    return end;
  }

  DelimiterMatcher opener;
  DelimiterMatcher closer;
  std::uint64_t depth;
};

#endif  // UNNEST_FILTER_COMMENT_NESTING_FILTER_H_
