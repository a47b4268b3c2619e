#ifndef UNNEST_TESTS_SUPPORT_VECTOR_WIDTHS_H_
#define UNNEST_TESTS_SUPPORT_VECTOR_WIDTHS_H_

// For tests: the readings compare as many bytes at once as the processor
// allows, so a test that holds them against the plain forms runs once with
// each width this processor has, or it would try only one.

#include <gtest/gtest.h>

#include <initializer_list>

#include "reading/vector_width.h"

inline const char* NameOf(VectorWidth width) {
  switch (width) {
    case VectorWidth::kNarrow:
      return "narrow";
    case VectorWidth::kAvx2:
      return "avx2";
    case VectorWidth::kAvx512:
      return "avx512";
  }
  return "?";
}

// Calls test() with each width this processor runs as the one the readings
// take; the widest is taken again after.
template <typename Test>
void WithEachVectorWidth(Test test) {
  struct Restore {
    VectorWidth widest = vector_width;
    ~Restore() { vector_width = widest; }
  } restore;
  for (VectorWidth width :
       {VectorWidth::kNarrow, VectorWidth::kAvx2, VectorWidth::kAvx512}) {
    if (!ProcessorRuns(width)) continue;
    SCOPED_TRACE(NameOf(width));
    vector_width = width;
    test();
  }
}

#endif  // UNNEST_TESTS_SUPPORT_VECTOR_WIDTHS_H_
