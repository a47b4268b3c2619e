// The tests' walk with AVX2, built as the tool's own are
// (check/clean_reading-avx2.cc).
#include "reading/block_classes.h"
#include "reading/compiler_comment_reader-inl.h"
#include "tests/support/test_events.h"

#if defined(UNNEST_WIDE_VECTORS)
#include <immintrin.h>

UNNEST_BEGIN_TARGET_AVX2
#include "reading/compiler_comment_blocks-avx2-inl.h"

template void CompilerCommentReader::RunBlockWalkAvx2<TestEvents>(
    const unsigned char*, const unsigned char*, std::uint64_t, TestEvents&);
UNNEST_END_TARGET
#endif
