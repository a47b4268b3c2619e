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
