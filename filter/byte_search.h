#ifndef UNNEST_FILTER_BYTE_SEARCH_H_
#define UNNEST_FILTER_BYTE_SEARCH_H_

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Returns the first p in [begin, end) holding wanted; end if there is none.
const char* FindByte(const char* begin, const char* end, char wanted);

// Finds the places of one byte value for a caller that asks again and again
// with a start that only moves forward: it keeps the bit mask of the last
// 64-byte window it read, so that hits close together cost no new search.
// Without SSE2 every call is a FindByte.
class ByteFinder {
 public:
  explicit ByteFinder(char wanted) : wanted(wanted) {}

  // The first place in [from, end) holding the byte, or end. Every call
  // passes the same end.
  const char* Next(const char* from, const char* end) {
#if defined(__SSE2__)
    if (window != nullptr && from >= window && from - window < kWindow) {
      std::uint64_t rest = bits & (~std::uint64_t{0} << (from - window));
      if (rest != 0) return window + __builtin_ctzll(rest);
      from = window + kWindow;
    }
    window = nullptr;
    const __m128i w = _mm_set1_epi8(wanted);
    while (end - from >= kWindow) {
      __m128i h0 = _mm_cmpeq_epi8(Load(from), w);
      __m128i h1 = _mm_cmpeq_epi8(Load(from + 16), w);
      __m128i h2 = _mm_cmpeq_epi8(Load(from + 32), w);
      __m128i h3 = _mm_cmpeq_epi8(Load(from + 48), w);
      __m128i any = _mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3));
      if (_mm_movemask_epi8(any) != 0) {
        window = from;
        bits = Mask(h0) | Mask(h1) << 16 | Mask(h2) << 32 | Mask(h3) << 48;
        return from + __builtin_ctzll(bits);
      }
      from += kWindow;
    }
#endif
    return FindByte(from, end, wanted);  // the tail of under 64 bytes
  }

 private:
#if defined(__SSE2__)
  static constexpr std::ptrdiff_t kWindow = 64;

  static __m128i Load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static std::uint64_t Mask(__m128i hits) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
  }

  const char* window = nullptr;  // start of the window bits describes
  std::uint64_t bits = 0;
#endif
  char wanted;
};

#endif  // UNNEST_FILTER_BYTE_SEARCH_H_
