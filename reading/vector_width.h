#ifndef UNNEST_READING_VECTOR_WIDTH_H_
#define UNNEST_READING_VECTOR_WIDTH_H_

// How many bytes the readings compare at once: 16 (SSE2, or one at a time
// where there is none), 32 (AVX2) or 64 (AVX-512BW). The wide ones are
// built for x86-64 only, and taken where the processor runs them.
enum class VectorWidth : unsigned char { kNarrow, kAvx2, kAvx512 };

#if defined(__x86_64__) && defined(__GNUC__)
#define UNNEST_WIDE_VECTORS 1
// The targets of the functions that take them; ProcessorRuns() checks the
// same features.
#define UNNEST_TARGET_AVX2 __attribute__((target("avx2")))
#define UNNEST_TARGET_AVX512 __attribute__((target("avx512f,avx512bw")))
// The same for a region of a file, which the walks with the wide vectors
// are built in (compiler_comment_blocks-avx2-inl.h). What the file includes
// before the region, the lexer above all, stays built for every processor:
// a copy of it that the linker keeps may be called from any walk.
#if defined(__clang__)
// clang-format off
#define UNNEST_BEGIN_TARGET_AVX2 _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define UNNEST_BEGIN_TARGET_AVX512 _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512bw\"))), apply_to = function)")
// clang-format on
#define UNNEST_END_TARGET _Pragma("clang attribute pop")
#else
#define UNNEST_BEGIN_TARGET_AVX2 \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define UNNEST_BEGIN_TARGET_AVX512 \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512bw\")")
#define UNNEST_END_TARGET _Pragma("GCC pop_options")
#endif
#endif

// Whether this processor runs it.
bool ProcessorRuns(VectorWidth width);

// The one the readings take: the widest the processor runs, chosen as the
// program starts (before that, zero: kNarrow). Only tests set it, to hold
// each width against the plain readings, and only while no other thread
// reads.
extern VectorWidth vector_width;
static_assert(static_cast<int>(VectorWidth::kNarrow) == 0,
              "a read before the choice must take the narrow width");

#endif  // UNNEST_READING_VECTOR_WIDTH_H_
