#ifndef UNNEST_READING_COMPILER_COMMENT_BLOCKS_AVX512_INL_H_
#define UNNEST_READING_COMPILER_COMMENT_BLOCKS_AVX512_INL_H_

// The walk over blocks with AVX-512BW masks, included as
// compiler_comment_blocks-avx2-inl.h is, inside UNNEST_BEGIN_TARGET_AVX512.

// The lexer and the SSE2 classes come first, built for every processor;
// the walk first here, inside the region.
#if !defined(UNNEST_READING_COMPILER_COMMENT_READER_INL_H_) || \
    !defined(UNNEST_READING_BLOCK_CLASSES_H_) ||               \
    defined(UNNEST_READING_COMPILER_COMMENT_BLOCKS_INL_H_)
#error "include the lexer and block_classes.h before the region, the walk in it"
#endif

#include "reading/compiler_comment_blocks-inl.h"

namespace block_classes {

// A compare yields the block's mask itself. Inlined into the walk, as the
// AVX2 masks are.
struct Avx512 {
  template <char... kBytes>
  __attribute__((always_inline)) static std::uint64_t Mask(
      const unsigned char* p, ByteSet<kBytes...>) {
    const __m512i b = _mm512_loadu_si512(p);
    std::uint64_t mask = 0;
    ((mask |= _mm512_cmpeq_epi8_mask(b, _mm512_set1_epi8(kBytes))), ...);
    return mask;
  }
  __attribute__((always_inline)) static std::uint64_t High(
      const unsigned char* p) {
    return _mm512_movepi8_mask(_mm512_loadu_si512(p));
  }
};

}  // namespace block_classes

template <typename Listener>
void CompilerCommentReader::RunBlockWalkAvx512(const unsigned char* begin,
                                               const unsigned char* stop,
                                               std::uint64_t base,
                                               Listener& listener) {
  BlockWalk<Listener, block_classes::Avx512>::ReadRange(*this, begin, stop,
                                                        base, listener);
}

#endif  // UNNEST_READING_COMPILER_COMMENT_BLOCKS_AVX512_INL_H_
