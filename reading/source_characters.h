#ifndef UNNEST_READING_SOURCE_CHARACTERS_H_
#define UNNEST_READING_SOURCE_CHARACTERS_H_

// How bytes form the characters a compiler reads, and which characters are
// blanks: one place for every reading of a C text.

// A Shift_JIS pair: a lead byte followed by a trail byte is one character,
// whose second byte may be a backslash or a quote.
inline bool IsShiftJisLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
inline bool IsShiftJisTrail(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// What GCC takes for a blank between tokens, around a directive's '#' and
// name, and between a backslash and a line end that it still splices:
// spaces, tabs, form feeds, vertical tabs and NUL bytes (which it ignores
// with a warning).
inline bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\0';
}

// The bytes of a UTF-8 byte-order mark. GCC drops them at the text's start,
// so that a directive may follow at once.
constexpr unsigned char kUtf8Bom[3] = {0xEF, 0xBB, 0xBF};

#endif  // UNNEST_READING_SOURCE_CHARACTERS_H_
