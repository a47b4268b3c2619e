#ifndef UNNEST_READING_VECTOR_WIDTH_H_
#define UNNEST_READING_VECTOR_WIDTH_H_

// How many bytes the readings compare at once: 16 (SSE2, or one at a time
// where there is none), 32 (AVX2) or 64 (AVX-512BW). The wide ones are
// built for x86-64 only, and taken where the processor runs them.
enum class VectorWidth : unsigned char { kNarrow, kAvx2, kAvx512 };

#if defined(__x86_64__) && defined(__GNUC__)
#define UNNEST_WIDE_VECTORS 1
#endif

// Whether this processor runs it.
bool ProcessorRuns(VectorWidth width);

// The one the readings take: the widest the processor runs. Tests set the
// others, to hold each against the plain readings.
extern VectorWidth vector_width;

#endif  // UNNEST_READING_VECTOR_WIDTH_H_
