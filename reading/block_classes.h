#ifndef UNNEST_READING_BLOCK_CLASSES_H_
#define UNNEST_READING_BLOCK_CLASSES_H_

// The classes of byte that the walk over 64-byte blocks
// (compiler_comment_blocks-inl.h) stops at, and their masks: bit i of a mask
// stands for byte i of the block: here with SSE2, or a byte at a time where
// there is none; with AVX2 and AVX-512BW in compiler_comment_blocks-avx2-inl.h
// and -avx512-inl.h, which only the files built for those targets include.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace block_classes {

constexpr std::size_t kBlockSize = 64;

// The classes, as bits of a set.
enum : unsigned {
  kCode = 1,
  kLineEnd = 2,
  kStar = 4,
  kHigh = 8,  // from 0x80 up
  kNestingStops = 16,
};
// The bytes of each class but kHigh, each set written here alone.
template <char... kBytes>
struct ByteSet {};
// Where a run of code stops; a '#' may begin a directive.
using CodeBytes = ByteSet<'/', '"', '\'', '\\', '#'>;
using LineEndBytes = ByteSet<'\n', '\r'>;
using StarBytes = ByteSet<'*'>;
using NestingStopBytes = ByteSet<'/', '*'>;  // in a comment, with nesting

inline std::uint64_t Bits(int movemask) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(movemask));
}

// A class's mask of the 64 bytes at p: bit i stands for byte i.
#if defined(__SSE2__)
struct Sse2 {
  static __m128i Load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  template <char... kBytes>
  static std::uint64_t Mask(const unsigned char* p, ByteSet<kBytes...>) {
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i b = Load(p + 16 * part);
      __m128i hits = _mm_setzero_si128();
      ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(b, _mm_set1_epi8(kBytes)))),
       ...);
      mask |= Bits(_mm_movemask_epi8(hits)) << (16 * part);
    }
    return mask;
  }
  static std::uint64_t High(const unsigned char* p) {
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {  // movemask takes bit 7
      mask |= Bits(_mm_movemask_epi8(Load(p + 16 * part))) << (16 * part);
    }
    return mask;
  }
};
using Plain = Sse2;
#else
struct Bytes {
  template <char... kBytes>
  static std::uint64_t Mask(const unsigned char* p, ByteSet<kBytes...>) {
    std::uint64_t mask = 0;
    for (unsigned i = 0; i < kBlockSize; ++i) {
      if (((p[i] == static_cast<unsigned char>(kBytes)) || ...)) {
        mask |= std::uint64_t{1} << i;
      }
    }
    return mask;
  }
  static std::uint64_t High(const unsigned char* p) {
    std::uint64_t mask = 0;
    for (unsigned i = 0; i < kBlockSize; ++i) {
      if (p[i] >= 0x80) mask |= std::uint64_t{1} << i;
    }
    return mask;
  }
};
using Plain = Bytes;
#endif

}  // namespace block_classes

#endif  // UNNEST_READING_BLOCK_CLASSES_H_
