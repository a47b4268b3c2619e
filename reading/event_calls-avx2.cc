// The walk with AVX2, built for that target alone and taken only where the
// processor runs it (vector_width.h).
#include "reading/block_classes.h"
#include "reading/compiler_comment_reader-inl.h"
#include "reading/event_calls.h"

#if defined(UNNEST_WIDE_VECTORS)
#include <immintrin.h>

UNNEST_BEGIN_TARGET_AVX2
#include "reading/compiler_comment_blocks-avx2-inl.h"

template void CompilerCommentReader::RunBlockWalkAvx2<EventCalls>(
    const unsigned char*, const unsigned char*, std::uint64_t, EventCalls&);
UNNEST_END_TARGET
#endif
