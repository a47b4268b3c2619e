#include "filter/byte_search.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const char* FindByte(const char* begin, const char* end, char wanted) {
  const void* found = std::memchr(begin, static_cast<unsigned char>(wanted),
                                  static_cast<std::size_t>(end - begin));
  return found != nullptr ? static_cast<const char*>(found) : end;
}

#if defined(__SSE2__)

// Sixteen bytes a step; the tail is done byte by byte.
const char* FindEitherByte(const char* begin, const char* end, char first,
                           char second) {
  const __m128i first_vector = _mm_set1_epi8(first);
  const __m128i second_vector = _mm_set1_epi8(second);
  const char* p = begin;
  while (end - p >= 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(block, first_vector),
                                _mm_cmpeq_epi8(block, second_vector));
    int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
  while (p != end && *p != first && *p != second) ++p;
  return p;
}

#else

const char* FindEitherByte(const char* begin, const char* end, char first,
                           char second) {
  const char* p = begin;
  while (p != end && *p != first && *p != second) ++p;
  return p;
}

#endif
