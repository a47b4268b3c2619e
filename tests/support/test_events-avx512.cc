// The tests' walk with AVX-512BW, built as the tool's own are
// (check/clean_reading-avx512.cc).
#include "reading/block_classes.h"
#include "reading/compiler_comment_reader-inl.h"
#include "tests/support/test_events.h"

#if defined(UNNEST_WIDE_VECTORS)
#include <immintrin.h>

UNNEST_BEGIN_TARGET_AVX512
#include "reading/compiler_comment_blocks-avx512-inl.h"

template void CompilerCommentReader::RunBlockWalkAvx512<TestEvents>(
    const unsigned char*, const unsigned char*, std::uint64_t, TestEvents&);
UNNEST_END_TARGET
#endif
