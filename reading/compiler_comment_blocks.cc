#include "reading/compiler_comment_blocks.h"

namespace {

bool ProcessorHasAvx2() {
#if defined(UNNEST_BLOCKS_AVX2)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace

const bool kBlocksUseAvx2 = ProcessorHasAvx2();
