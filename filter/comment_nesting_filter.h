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
// discards the other's partial match. Closers outside a comment change
// nothing, but are noted (MetCloserOutside): with a comment left open at
// the end, the sign that a file's comments may break the build although
// nothing nests.
//
// TranslateRange() gives exactly the result of calling Translate() on every
// byte of a range, and leaves the same state, but passes over the bytes that
// cannot matter without looking at each.
class CommentNestingFilter {
 public:
  static constexpr char kReplacement = ' ';

  CommentNestingFilter(const char* opener_text, const char* closer_text)
      : opener(opener_text),
        closer(closer_text),
        outside(closer_text),
        depth(0) {}

  void Reset() {
    depth = 0;
    opener.Reset();
    closer.Reset();
    outside.Reset();
    closer_outside = false;
  }

  char Translate(char c) {
    if (opener.Feed(c)) {
      closer.Reset();
      outside.Reset();
      std::uint64_t old_depth = depth;
      ++depth;
      return old_depth == 0 ? c : kReplacement;
    }
    if (depth == 0) {
      closer_outside = outside.Feed(c) || closer_outside;
      return c;
    }
    if (closer.Feed(c)) {
      opener.Reset();
      --depth;
      return depth == 0 ? c : kReplacement;
    }
    return c;
  }

  // Feeds every byte of [begin, end) in order. For each byte whose translation
  // differs, calls on_change(position, replacement); if that returns false the
  // walk stops there and TranslateRange returns false.
  //
  // With two-byte delimiters and no partial match, a byte can matter only as
  // the start of a whole delimiter, or as the range's last byte, whose
  // successor is not yet known: the walk searches for the next delimiter,
  // steps over it whole and searches on. The search looks for the opener's
  // first byte, the anchor, alone and checks its neighbours; that finds every
  // delimiter that counts when the closer ends with the anchor, as "*/" ends
  // with the '/' that begins "/*", since outside a comment only openers
  // count. The anchor is rare in C text. Other delimiters go byte by byte.
  template <typename OnChange>
  bool TranslateRange(const char* begin, const char* end, OnChange on_change) {
    return TranslateRange(begin, end, on_change, [](const char*, bool) {});
  }

  // The same, and tells of each outermost comment's opener and closer as it
  // is completed: on_outer(last_byte, opened), where last_byte is the
  // delimiter's last byte and opened tells an opener from a closer.
  template <typename OnChange, typename OnOuter>
  bool TranslateRange(const char* begin, const char* end, OnChange on_change,
                      OnOuter on_outer) {
    const char* p = begin;
    // A partial match left by the range before resolves byte by byte.
    while (p != end && (!opener.Idle() || !closer.Idle() || !outside.Idle())) {
      if (!TranslateAt(p, on_change, on_outer)) return false;
      ++p;
    }
    if (p == end) return true;
    if (opener.Length() != 2 || closer.Length() != 2 ||
        closer.ByteAt(1) != opener.ByteAt(0)) {
      for (; p != end; ++p) {
        if (!TranslateAt(p, on_change, on_outer)) return false;
      }
      return true;
    }
    // From here on no partial match is ever left between delimiters, so only
    // the depth changes, kept in a local while the walk runs.
    const char anchor = opener.ByteAt(0), open_second = opener.ByteAt(1);
    const char close_first = closer.ByteAt(0);
    ByteFinder anchors(anchor);
    std::uint64_t open_count = depth;
    for (;;) {
      const char* pair = NextPair(p, end, open_count, anchors);
      if (pair == end) break;
      p = pair + 2;
      // Stepping over a whole delimiter gives what Translate() gives for its
      // two bytes; where the two texts are the same the opener wins, as it
      // does there.
      const bool opens = pair[0] == anchor && pair[1] == open_second;
      const bool inner = opens ? open_count++ != 0 : --open_count != 0;
      if (!inner) {
        depth = open_count;
        on_outer(pair + 1, opens);
      } else if (pair[1] != kReplacement) {
        depth = open_count;
        if (!on_change(pair + 1, kReplacement)) return false;
      }
    }
    depth = open_count;
    // The last byte, unless a delimiter took it, may begin one that the next
    // range completes, or a closer outside every comment.
    if (p == end) return true;
    const char last = end[-1];
    if (last == anchor || last == close_first) {
      return TranslateAt(end - 1, on_change, on_outer);
    }
    return true;
  }

  // Number of comments open; it cannot wrap for any text the tool can read.
  std::uint64_t Depth() const { return depth; }
  // Whether a closer completed outside every comment: one whose bytes all
  // came at depth 0, none of them completing an opener.
  bool MetCloserOutside() const { return closer_outside; }

 private:
  template <typename OnChange, typename OnOuter>
  bool TranslateAt(const char* p, OnChange& on_change, OnOuter& on_outer) {
    const std::uint64_t depth_before = depth;
    char translated = Translate(*p);
    if ((depth_before == 0) != (depth == 0)) on_outer(p, depth != 0);
    return translated == *p || on_change(p, translated);
  }

  // The first place in [p, end - 1) where a whole delimiter that counts
  // starts, with open_count comments open, or end. Every such delimiter
  // holds the anchor: the opener begins with it, the closer ends with it.
  // A closer met outside every comment is noted on the way.
  const char* NextPair(const char* p, const char* end, std::uint64_t open_count,
                       ByteFinder& anchors) {
    const char open_second = opener.ByteAt(1), close_first = closer.ByteAt(0);
    for (const char* q = p; (q = anchors.Next(q, end)) != end; ++q) {
      if (q != p && q[-1] == close_first) {
        if (open_count != 0) return q - 1;
        closer_outside = true;
      }
      if (q + 1 != end && q[1] == open_second) return q;
    }
    return end;
  }

  DelimiterMatcher opener;
  DelimiterMatcher closer;
  DelimiterMatcher outside;  // the closer, at depth 0
  std::uint64_t depth;
  bool closer_outside = false;
};

#endif  // UNNEST_FILTER_COMMENT_NESTING_FILTER_H_
