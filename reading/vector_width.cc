/*
 * Asks the processor which vector instructions it runs and sets the shared width from the answer.
 */
#include "reading/vector_width.h"

#include <initializer_list>

bool ProcessorRuns(VectorWidth width) {
  switch (width) {
    case VectorWidth::kNarrow:
      return true;
#if defined(UNNEST_WIDE_VECTORS)
    case VectorWidth::kAvx2:
      // Widest() gets here during static initialization, when the processor data that
      // __builtin_cpu_supports reads may not be filled in yet.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
    case VectorWidth::kAvx512:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx512f") &&
             __builtin_cpu_supports("avx512bw");
#else
    case VectorWidth::kAvx2:
    case VectorWidth::kAvx512:
      return false;
#endif
  }
  return false;
}

namespace {

VectorWidth Widest() {
  // Widest first, as the first match is returned.
  for (VectorWidth width : {VectorWidth::kAvx512, VectorWidth::kAvx2}) {
    if (ProcessorRuns(width)) return width;
  }
  return VectorWidth::kNarrow;
}

}  // namespace

VectorWidth vector_width = Widest();
