#ifndef UNNEST_READING_UTF8_VALIDATOR_H_
#define UNNEST_READING_UTF8_VALIDATOR_H_

#include <cstdint>
#include <cstring>

#include "reading/vector_width.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Tells whether a text fed in chunks is valid UTF-8, strictly: no overlong
// forms, no surrogates, nothing past U+10FFFF, no sequence cut off at the
// end. Plain ASCII is valid. Plain value, no allocation.
class Utf8Validator {
 public:
  void Feed(const char* begin, const char* end) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(begin);
    const unsigned char* stop = reinterpret_cast<const unsigned char*>(end);
    while (p != stop && !invalid) {
      if (pending == 0) {
        p = SkipAscii(p, stop);
        if (p == stop) break;
      }
      Step(*p++);
    }
  }

  // Valid so far, with no sequence left open: what the whole text is once
  // its last chunk is fed.
  bool Valid() const { return !invalid && pending == 0; }
  // Invalid whatever follows.
  bool Invalid() const { return invalid; }
  // Whether any byte from 0x80 up has been fed.
  bool SawNonAscii() const { return saw_non_ascii; }

 private:
  static const unsigned char* SkipAscii(const unsigned char* p,
                                        const unsigned char* end) {
    // Text that is mostly letters from 0x80 up comes here after each one:
    // the long steps only where the next eight bytes are ASCII.
    if (end - p >= 64 && IsAsciiWord(p)) {
#if defined(UNNEST_WIDE_VECTORS)
      if (vector_width == VectorWidth::kAvx512) {
        p = SkipAscii256(p, end);
      } else if (vector_width == VectorWidth::kAvx2) {
        p = SkipAscii128(p, end);
      }
#endif
#if defined(__SSE2__)
      while (end - p >= 64) {
        const __m128i* at = reinterpret_cast<const __m128i*>(p);
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
            _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
        if (_mm_movemask_epi8(any) != 0) break;
        p += 64;
      }
#endif
    }
    while (end - p >= 8 && IsAsciiWord(p)) p += 8;
    while (p != end && *p < 0x80) ++p;
    return p;
  }

  static bool IsAsciiWord(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return (word & 0x8080808080808080ull) == 0;
  }

#if defined(UNNEST_WIDE_VECTORS)
  // 256 bytes a step with AVX-512BW, 128 with AVX2.
  // Out of line, where <immintrin.h> is parsed for them alone: no caller
  // built for every processor could inline them anyway.
  UNNEST_TARGET_AVX512 static const unsigned char* SkipAscii256(
      const unsigned char* p, const unsigned char* end);
  UNNEST_TARGET_AVX2 static const unsigned char* SkipAscii128(
      const unsigned char* p, const unsigned char* end);
#endif

  void Step(unsigned char b) {
    if (b >= 0x80) saw_non_ascii = true;
    if (pending != 0) {
      if (b < low || b > high) {
        invalid = true;
        return;
      }
      --pending;
      low = 0x80, high = 0xBF;
      return;
    }
    if (b < 0x80) return;
    low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      pending = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      pending = 2;
      if (b == 0xE0) low = 0xA0;   // no overlong three-byte form
      if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      pending = 3;
      if (b == 0xF0) low = 0x90;   // no overlong four-byte form
      if (b == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
      invalid = true;
    }
  }

  int pending = 0;                        // continuation bytes still to come
  unsigned char low = 0x80, high = 0xBF;  // the range of the next one
  bool invalid = false;
  bool saw_non_ascii = false;
};

#endif  // UNNEST_READING_UTF8_VALIDATOR_H_
