/*
 * Tells a file's form from its first two bytes and narrows UTF-16 units to one byte each, capping
 * them at 0x80. With SSE2 most units go 16 at a time and the plain loop takes the rest; without it
 * that loop does all.
 */
#include "reading/utf16_units.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

SourceForm FormOf(const char* begin, const char* end) {
  if (end - begin < 2) return SourceForm::kBytes;
  const unsigned char first = static_cast<unsigned char>(begin[0]);
  const unsigned char second = static_cast<unsigned char>(begin[1]);
  if (first == 0xFF && second == 0xFE) return SourceForm::kUtf16LittleEndian;
  if (first == 0xFE && second == 0xFF) return SourceForm::kUtf16BigEndian;
  return SourceForm::kBytes;
}

void NarrowUnits(SourceForm form, const char* in, std::size_t count,
                 char* out) {
  const bool big_endian = form == SourceForm::kUtf16BigEndian;
  std::size_t i = 0;
#if defined(__SSE2__)
  // min(unit, 0x80) for 16 units a step: SSE2 compares only signed 16-bit
  // values, so the units are shifted by 0x8000 into signed order and back.
  const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
  // This is 0x80 after the flip. Unit 0x7F flips to 0x807F, just below it as a signed value, and
  // 0xFFFF to 0x7FFF, far above, so the signed minimum orders units as unsigned.
  const __m128i limit = _mm_set1_epi16(static_cast<short>(0x8080));
  auto narrow = [&](__m128i units) {
    if (big_endian) {
      units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
    }
    return _mm_xor_si128(_mm_min_epi16(_mm_xor_si128(units, flip), limit),
                         flip);
  };
  for (; i + 16 <= count; i += 16) {
    const __m128i low =
        narrow(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i)));
    const __m128i high = narrow(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i + 16)));
    // Both loads precede this store, so out may be in: at i = 16 it has read bytes 32 to 63 and
    // writes 16 to 31.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_packus_epi16(low, high));
  }
#endif
  for (; i < count; ++i) {
    const unsigned char first = static_cast<unsigned char>(in[2 * i]);
    const unsigned char second = static_cast<unsigned char>(in[2 * i + 1]);
    const unsigned unit =
        big_endian ? (first << 8u) | second : (second << 8u) | first;
    out[i] = static_cast<char>(unit < 0x80 ? unit : 0x80);
  }
}
