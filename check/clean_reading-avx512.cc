// The clean reading's walk with AVX-512BW, built for that target alone and
// taken only where the processor runs it (vector_width.h).
#include "check/clean_reading.h"
#include "reading/block_classes.h"
#include "reading/compiler_comment_reader-inl.h"

#if defined(UNNEST_WIDE_VECTORS)
#include <immintrin.h>

UNNEST_BEGIN_TARGET_AVX512
#include "reading/compiler_comment_blocks-avx512-inl.h"

template void CompilerCommentReader::RunBlockWalkAvx512<CleanReading::Reading>(
    const unsigned char*, const unsigned char*, std::uint64_t,
    CleanReading::Reading&);
UNNEST_END_TARGET
#endif
