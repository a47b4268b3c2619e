#include "reading/compiler_comment_blocks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define UNNEST_HAVE_AVX2_PATH 1
#endif

namespace {

std::uint64_t Bits(int movemask) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(movemask));
}

// The classes of one block at p, which holds 64 readable bytes.
#if defined(__SSE2__)
inline __attribute__((always_inline)) BlockClasses ClassifySse2(
    const unsigned char* p) {
  const __m128i slash = _mm_set1_epi8('/');
  const __m128i double_quote = _mm_set1_epi8('"');
  const __m128i single_quote = _mm_set1_epi8('\'');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i star = _mm_set1_epi8('*');
  BlockClasses classes = {0, 0, 0, 0};
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const __m128i code =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, slash),
                                  _mm_cmpeq_epi8(bytes, double_quote)),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, single_quote),
                                  _mm_cmpeq_epi8(bytes, backslash)));
    const __m128i line_end =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr));
    auto mask = [&](__m128i hits) {
      return static_cast<std::uint64_t>(
                 static_cast<unsigned>(_mm_movemask_epi8(hits)))
             << (16 * part);
    };
    classes.code |= mask(code);
    classes.line_end |= mask(line_end);
    classes.star |= mask(_mm_cmpeq_epi8(bytes, star));
    classes.high |= mask(bytes);  // movemask takes bit 7
  }
  return classes;
}
#endif

#if !defined(__SSE2__)
BlockClasses ClassifyBytes(const unsigned char* p) {
  BlockClasses classes = {0, 0, 0, 0};
  for (unsigned i = 0; i < kBlockSize; ++i) {
    const unsigned char b = p[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (b == '/' || b == '"' || b == '\'' || b == '\\') classes.code |= bit;
    if (b == '\n' || b == '\r') classes.line_end |= bit;
    if (b == '*') classes.star |= bit;
    if (b >= 0x80) classes.high |= bit;
  }
  return classes;
}
#endif

#if defined(UNNEST_HAVE_AVX2_PATH)
inline __attribute__((always_inline, target("avx2"))) BlockClasses ClassifyAvx2(
    const unsigned char* p) {
  const __m256i slash = _mm256_set1_epi8('/');
  const __m256i double_quote = _mm256_set1_epi8('"');
  const __m256i single_quote = _mm256_set1_epi8('\'');
  const __m256i backslash = _mm256_set1_epi8('\\');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i star = _mm256_set1_epi8('*');
  BlockClasses classes = {0, 0, 0, 0};
  for (int part = 0; part < 2; ++part) {
    const __m256i bytes =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * part));
    const __m256i code =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, slash),
                                        _mm256_cmpeq_epi8(bytes, double_quote)),
                        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, single_quote),
                                        _mm256_cmpeq_epi8(bytes, backslash)));
    const __m256i line_end = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, lf),
                                             _mm256_cmpeq_epi8(bytes, cr));
    // No lambda here: it would not take this function's target.
    const unsigned shift = 32 * part;
    classes.code |= Bits(_mm256_movemask_epi8(code)) << shift;
    classes.line_end |= Bits(_mm256_movemask_epi8(line_end)) << shift;
    classes.star |= Bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, star)))
                    << shift;
    classes.high |= Bits(_mm256_movemask_epi8(bytes)) << shift;
  }
  return classes;
}
#endif

// Blocks of [p, end) into out, at most max; the last bytes, fewer than a
// block, padded with a byte of no class.
#define UNNEST_CLASSIFY_BLOCKS(classify)                                 \
  std::size_t n = 0;                                                     \
  for (; n != max && end - p >= static_cast<std::ptrdiff_t>(kBlockSize); \
       ++n, p += kBlockSize) {                                           \
    out[n] = classify(p);                                                \
  }                                                                      \
  if (n != max && p != end) {                                            \
    unsigned char padded[kBlockSize] = {};                               \
    std::memcpy(padded, p, static_cast<std::size_t>(end - p));           \
    out[n++] = classify(padded);                                         \
  }                                                                      \
  return n

std::size_t ClassifyPlain(const unsigned char* p, const unsigned char* end,
                          BlockClasses* out, std::size_t max) {
#if defined(__SSE2__)
  UNNEST_CLASSIFY_BLOCKS(ClassifySse2);
#else
  UNNEST_CLASSIFY_BLOCKS(ClassifyBytes);
#endif
}

#if defined(UNNEST_HAVE_AVX2_PATH)
__attribute__((target("avx2"))) std::size_t ClassifyWithAvx2(
    const unsigned char* p, const unsigned char* end, BlockClasses* out,
    std::size_t max) {
  UNNEST_CLASSIFY_BLOCKS(ClassifyAvx2);
}
#endif

using Classifier = std::size_t (*)(const unsigned char*, const unsigned char*,
                                   BlockClasses*, std::size_t);

Classifier ChooseClassifier() {
#if defined(UNNEST_HAVE_AVX2_PATH)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return ClassifyWithAvx2;
#endif
  return ClassifyPlain;
}

const Classifier kClassifier = ChooseClassifier();

}  // namespace

std::size_t ClassifyBlocks(const unsigned char* p, const unsigned char* end,
                           BlockClasses* out, std::size_t max) {
  return kClassifier(p, end, out, max);
}
