#ifndef UNNEST_CHECK_SPLICE_SIGN_H_
#define UNNEST_CHECK_SPLICE_SIGN_H_

#include <cstdint>
#include <cstring>

#include "reading/source_characters.h"

// Whether a text holds a splice that joins a '*' to a '/', or a '/' to a
// '*' or a '/': a backslash right after the first, then blanks or none, a
// line end, and the second (or another backslash, which may splice on).
// Such a splice makes a "*/", "/*" or "//" that the byte rule, matching
// delimiters as bytes, does not see (`x = y *\` then `/ z;`): the sign that
// a text whose byte rule meets nothing amiss may still break the build,
// and is to be read as a compiler reads it. Fed chunk by chunk; it looks
// only at the backslashes, at the speed of memchr. Plain value, no
// allocation.
class SpliceSign {
 public:
  void Feed(const char* begin, const char* end) {
    if (seen || begin == end) return;
    const char* p = begin;
    while (p != end && after != kNothing) p = Pending(p, end);
    while (!seen && p != end) {
      const char* q = NextCandidate(begin, p, end);
      if (q == end) break;
      const char before = q == begin ? last : q[-1];
      p = q + 1;
      if (*q != '\\' || (before != '*' && before != '/')) continue;
      after = before == '*' ? kStarBackslash : kSlashBackslash;
      while (p != end && after != kNothing) p = Pending(p, end);
    }
    last = end[-1];
  }
  bool Seen() const { return seen; }

 private:
  enum After : unsigned char {
    kNothing,
    kStarBackslash,  // "*\", and blanks or none
    kSlashBackslash,
    kStarLineEnd,  // and a line end
    kSlashLineEnd,
    kStarCr,  // a CR, whose LF goes with it
    kSlashCr,
  };

  // The first byte from p on that may be a backslash after a '*' or a
  // '/', or end: 16 bytes at a time, each beside the one before it, where
  // backslashes are common (the lines of a macro) but rarely after those.
  static const char* NextCandidate(const char* begin, const char* p,
                                   const char* end) {
    if (p == begin) return p;  // its byte before is in the chunk before
    while (end - p >= 64 && !AnyIn64(p)) p += 64;
    while (end - p >= 16 && !AnyIn16(p)) p += 16;
    if (end - p >= 16) {
      while (!(*p == '\\' && (p[-1] == '*' || p[-1] == '/'))) ++p;
    }
    return p;  // a candidate, or one of the last bytes, to look at alone
  }
  typedef unsigned char Bytes __attribute__((vector_size(16)));
  static Bytes HitsIn16(const char* p) {
    Bytes at, before;
    std::memcpy(&at, p, 16);
    std::memcpy(&before, p - 1, 16);
    return (at == '\\') & ((before == '*') | (before == '/'));
  }
  static bool AnyOf(Bytes hits) {
    std::uint64_t halves[2];
    std::memcpy(halves, &hits, 16);
    return (halves[0] | halves[1]) != 0;
  }
  static bool AnyIn16(const char* p) { return AnyOf(HitsIn16(p)); }
  static bool AnyIn64(const char* p) {
    return AnyOf(HitsIn16(p) | HitsIn16(p + 16) | HitsIn16(p + 32) |
                 HitsIn16(p + 48));
  }

  // The byte at p after a backslash that follows a '*' or a '/'.
  const char* Pending(const char* p, const char*) {
    const char c = *p;
    const bool star =
        after == kStarBackslash || after == kStarLineEnd || after == kStarCr;
    switch (after) {
      case kStarBackslash:
      case kSlashBackslash:
        if (IsBlank(static_cast<unsigned char>(c))) return p + 1;
        if (c == '\n' || c == '\r') {
          after = c == '\r' ? (star ? kStarCr : kSlashCr)
                            : (star ? kStarLineEnd : kSlashLineEnd);
          return p + 1;
        }
        after = kNothing;
        return p;  // no splice: the byte is read as any other
      case kStarCr:
      case kSlashCr:
        if (c == '\n') {
          after = star ? kStarLineEnd : kSlashLineEnd;
          return p + 1;
        }
        [[fallthrough]];
      default:
        seen = c == '\\' || c == '/' || (!star && c == '*');
        after = kNothing;
        return p;
    }
  }

  bool seen = false;
  After after = kNothing;
  char last = 0;  // the last byte fed
};

#endif  // UNNEST_CHECK_SPLICE_SIGN_H_
