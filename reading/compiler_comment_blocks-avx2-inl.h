#ifndef UNNEST_READING_COMPILER_COMMENT_BLOCKS_AVX2_INL_H_
#define UNNEST_READING_COMPILER_COMMENT_BLOCKS_AVX2_INL_H_

// The walk over blocks with AVX2 masks. Included only by a file that makes a
// listener's AVX2 walk, last, inside UNNEST_BEGIN_TARGET_AVX2: the walk and
// its masks are built for AVX2 and inline into each other, and the lexer,
// included before, is not.

// The lexer and the SSE2 classes come first, built for every processor;
// the walk first here, inside the region.
#if !defined(UNNEST_READING_COMPILER_COMMENT_READER_INL_H_) || \
    !defined(UNNEST_READING_BLOCK_CLASSES_H_) ||               \
    defined(UNNEST_READING_COMPILER_COMMENT_BLOCKS_INL_H_)
#error "include the lexer and block_classes.h before the region, the walk in it"
#endif

#include "reading/compiler_comment_blocks-inl.h"

namespace block_classes {

// Inlined into the walk however large it grows.
struct Avx2 {
  __attribute__((always_inline)) static __m256i Load(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  template <char... kBytes>
  __attribute__((always_inline)) static __m256i Hits(__m256i b) {
    __m256i hits = _mm256_setzero_si256();
    ((hits = _mm256_or_si256(hits,
                             _mm256_cmpeq_epi8(b, _mm256_set1_epi8(kBytes)))),
     ...);
    return hits;
  }
  __attribute__((always_inline)) static std::uint64_t Join(__m256i low,
                                                           __m256i high) {
    return Bits(_mm256_movemask_epi8(low)) | Bits(_mm256_movemask_epi8(high))
                                                 << 32;
  }
  template <char... kBytes>
  __attribute__((always_inline)) static std::uint64_t Mask(
      const unsigned char* p, ByteSet<kBytes...>) {
    return Join(Hits<kBytes...>(Load(p)), Hits<kBytes...>(Load(p + 32)));
  }
  __attribute__((always_inline)) static std::uint64_t High(
      const unsigned char* p) {
    return Join(Load(p), Load(p + 32));
  }
};

}  // namespace block_classes

template <typename Listener>
void CompilerCommentReader::RunBlockWalkAvx2(const unsigned char* begin,
                                             const unsigned char* stop,
                                             std::uint64_t base,
                                             Listener& listener) {
  BlockWalk<Listener, block_classes::Avx2>::ReadRange(*this, begin, stop, base,
                                                      listener);
}

#endif  // UNNEST_READING_COMPILER_COMMENT_BLOCKS_AVX2_INL_H_
