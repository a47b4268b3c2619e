/*
 * Picks at start-up the widest classifier that ProcessorRuns() accepts, AVX-512 before AVX2, with
 * the plain one as fallback, and keeps it in a global.
 */
#include "reading/compiler_comment_blocks.h"

#include <initializer_list>

bool ProcessorRuns(BlockClassifier classifier) {
  switch (classifier) {
    case BlockClassifier::kPlain:
      return true;
#if defined(UNNEST_BLOCKS_WIDE)
    case BlockClassifier::kAvx2:
      // Widest() runs during static initialization, perhaps before the compiler runtime has filled
      // in its processor data.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
    case BlockClassifier::kAvx512:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx512f") &&
             __builtin_cpu_supports("avx512bw");
#else
    case BlockClassifier::kAvx2:
    case BlockClassifier::kAvx512:
      return false;
#endif
  }
  return false;
}

namespace {

BlockClassifier Widest() {
  for (BlockClassifier classifier :
       {BlockClassifier::kAvx512, BlockClassifier::kAvx2}) {
    if (ProcessorRuns(classifier)) return classifier;
  }
  return BlockClassifier::kPlain;
}

}  // namespace

BlockClassifier block_classifier = Widest();
