#ifndef UNNEST_READING_RAW_STRING_START_H_
#define UNNEST_READING_RAW_STRING_START_H_

#include <cstdint>
#include <cstring>

// How a C++ raw string begins, as GCC reads it: one spelling for every
// reading that finds raw strings, so that they cannot disagree on where one
// opens.

// How far the characters just before, in code, spell a raw string's prefix
// from the start of a token.
enum RawPrefix : std::uint8_t {
  kNoPrefix,
  kPrefixSmallU,    // "u", which '8' or 'R' may continue
  kPrefixEncoding,  // "L", "U" or "u8", which 'R' may continue
  kPrefixR,         // a whole prefix, which '"' makes a raw string
};

// The prefix after c, in code, where prefix is spelled so far and
// in_word says whether c continues a word (else it begins a token).
inline RawPrefix NextRawPrefix(RawPrefix prefix, bool in_word, int c) {
  if (!in_word) {
    if (c == 'R') return kPrefixR;
    if (c == 'L' || c == 'U') return kPrefixEncoding;
    if (c == 'u') return kPrefixSmallU;
    return kNoPrefix;
  }
  if (prefix == kPrefixSmallU && c == '8') return kPrefixEncoding;
  if ((prefix == kPrefixSmallU || prefix == kPrefixEncoding) && c == 'R') {
    return kPrefixR;
  }
  return kNoPrefix;
}

// What GCC takes in a raw string's delimiter, between '"' and '(': the
// basic source characters but for blanks, '(', ')' and '\'.
inline bool IsRawDelimiterChar(unsigned char b) {
  return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') ||
         (b >= 'A' && b <= 'Z') || b == '_' ||
         (b != '\0' && std::strchr("{}[]#<>%:;.?*+-/^&|~!=,\"'", b) != nullptr);
}

#endif  // UNNEST_READING_RAW_STRING_START_H_
