#include "filter/byte_search.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

[[maybe_unused]] const char* FindByteBytewise(const char* p, const char* end,
                                              char wanted) {
  while (p != end && *p != wanted) ++p;
  return p;
}

const char* FindEitherPairBytewise(const char* p, const char* end, char a_first,
                                   char a_second, char b_first, char b_second) {
  if (end - p < 2) return end;
  for (const char* last = end - 1; p != last; ++p) {
    if ((p[0] == a_first && p[1] == a_second) ||
        (p[0] == b_first && p[1] == b_second)) {
      return p;
    }
  }
  return end;
}

#if defined(__SSE2__)
inline __m128i Load(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline unsigned Mask(__m128i hits) {
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

}  // namespace

#if defined(__GLIBC__)

// The C library picks the widest vectors this processor has.
const char* FindByte(const char* begin, const char* end, char wanted) {
  const void* found = std::memchr(begin, static_cast<unsigned char>(wanted),
                                  static_cast<std::size_t>(end - begin));
  return found != nullptr ? static_cast<const char*>(found) : end;
}

#elif defined(__SSE2__)

// Sixty-four bytes a step, with one test for the common case of no hit.
const char* FindByte(const char* begin, const char* end, char wanted) {
  const __m128i w = _mm_set1_epi8(wanted);
  const char* p = begin;
  while (end - p >= 64) {
    __m128i h0 = _mm_cmpeq_epi8(Load(p), w);
    __m128i h1 = _mm_cmpeq_epi8(Load(p + 16), w);
    __m128i h2 = _mm_cmpeq_epi8(Load(p + 32), w);
    __m128i h3 = _mm_cmpeq_epi8(Load(p + 48), w);
    if (Mask(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3))) != 0) {
      unsigned low = Mask(h0) | Mask(h1) << 16;
      if (low != 0) return p + __builtin_ctz(low);
      unsigned high = Mask(h2) | Mask(h3) << 16;
      return p + 32 + __builtin_ctz(high);
    }
    p += 64;
  }
  while (end - p >= 16) {
    unsigned mask = Mask(_mm_cmpeq_epi8(Load(p), w));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
  return FindByteBytewise(p, end, wanted);
}

#else

const char* FindByte(const char* begin, const char* end, char wanted) {
  return FindByteBytewise(begin, end, wanted);
}

#endif

#if defined(__SSE2__)

// Sixteen places a step: the block at p against the first bytes, the block
// at p + 1 against the second ones.
const char* FindEitherPair(const char* begin, const char* end, char a_first,
                           char a_second, char b_first, char b_second) {
  const __m128i a0 = _mm_set1_epi8(a_first);
  const __m128i a1 = _mm_set1_epi8(a_second);
  const __m128i b0 = _mm_set1_epi8(b_first);
  const __m128i b1 = _mm_set1_epi8(b_second);
  const char* p = begin;
  while (end - p >= 17) {
    __m128i here = Load(p);
    __m128i next = Load(p + 1);
    __m128i a =
        _mm_and_si128(_mm_cmpeq_epi8(here, a0), _mm_cmpeq_epi8(next, a1));
    __m128i b =
        _mm_and_si128(_mm_cmpeq_epi8(here, b0), _mm_cmpeq_epi8(next, b1));
    unsigned mask = Mask(_mm_or_si128(a, b));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
  return FindEitherPairBytewise(p, end, a_first, a_second, b_first, b_second);
}

#else

const char* FindEitherPair(const char* begin, const char* end, char a_first,
                           char a_second, char b_first, char b_second) {
  return FindEitherPairBytewise(begin, end, a_first, a_second, b_first,
                                b_second);
}

#endif
