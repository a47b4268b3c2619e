/*
 * Passes over leading ASCII in whole vector blocks, leaving the rest to the caller's shorter
 * steps.
 */
#include "reading/utf8_validator.h"

#if defined(UNNEST_WIDE_VECTORS)
#include <immintrin.h>

UNNEST_TARGET_AVX512 const unsigned char* Utf8Validator::SkipAscii256(
    const unsigned char* p, const unsigned char* end) {
  while (end - p >= 256) {
    const __m512i any = _mm512_or_si512(
        _mm512_or_si512(_mm512_loadu_si512(p), _mm512_loadu_si512(p + 64)),
        _mm512_or_si512(_mm512_loadu_si512(p + 128),
                        _mm512_loadu_si512(p + 192)));
    // The mask gathers each byte's top bit, set from 0x80 up. p stays at the block's start, so
    // ASCII before that byte is not yet skipped.
    if (_mm512_movepi8_mask(any) != 0) break;
    p += 256;
  }
  return p;
}
UNNEST_TARGET_AVX2 const unsigned char* Utf8Validator::SkipAscii128(
    const unsigned char* p, const unsigned char* end) {
  while (end - p >= 128) {
    const __m256i* at = reinterpret_cast<const __m256i*>(p);
    const __m256i any = _mm256_or_si256(
        _mm256_or_si256(_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1)),
        _mm256_or_si256(_mm256_loadu_si256(at + 2),
                        _mm256_loadu_si256(at + 3)));
    if (_mm256_movemask_epi8(any) != 0) break;
    p += 128;
  }
  // Of 300 ASCII bytes, two steps pass 256 and leave 44.
  return p;
}
#endif
