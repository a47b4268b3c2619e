#include "reading/line_counter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void LineCounter::Feed(const char* begin, const char* end) {
  const char* p = begin;
#if defined(__SSE2__)
  // 16 bytes a step, without a branch on what they hold: a line end is a
  // CR, or an LF whose byte before is no CR. Each step adds one to a byte
  // lane for each; the lanes are summed before any can reach 256.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  __m128i before = _mm_setzero_si128();  // byte 15: 0xFF where after a CR
  if (after_cr) before = _mm_insert_epi16(before, 0xFF00, 7);
  while (end - p >= 16) {
    __m128i sums = _mm_setzero_si128();
    for (int step = 0; step < 255 && end - p >= 16; ++step, p += 16) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i crs = _mm_cmpeq_epi8(bytes, cr);
      const __m128i after =
          _mm_or_si128(_mm_slli_si128(crs, 1), _mm_srli_si128(before, 15));
      const __m128i ends =
          _mm_or_si128(crs, _mm_andnot_si128(after, _mm_cmpeq_epi8(bytes, lf)));
      sums = _mm_sub_epi8(sums, ends);
      before = crs;
    }
    const __m128i total = _mm_sad_epu8(sums, _mm_setzero_si128());
    line_ends +=
        static_cast<std::uint64_t>(_mm_cvtsi128_si32(total)) +
        static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(total, 8)));
  }
  after_cr = (_mm_movemask_epi8(before) & 0x8000) != 0;
#endif
  for (; p != end; ++p) {
    if (*p == '\n') {
      if (!after_cr) ++line_ends;  // a CR LF counted at its CR
      after_cr = false;
    } else if (*p == '\r') {
      ++line_ends;
      after_cr = true;
    } else {
      after_cr = false;
    }
  }
}
