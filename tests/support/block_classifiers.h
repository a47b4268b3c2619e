#ifndef UNNEST_TESTS_SUPPORT_BLOCK_CLASSIFIERS_H_
#define UNNEST_TESTS_SUPPORT_BLOCK_CLASSIFIERS_H_

// For tests: the walk classifies blocks the widest way the processor runs,
// so a test that holds Read() against the plain reading runs once with
// each way this processor has, or it would try only one.

#include <gtest/gtest.h>

#include <initializer_list>

#include "reading/compiler_comment_blocks.h"

inline const char* NameOf(BlockClassifier classifier) {
  switch (classifier) {
    case BlockClassifier::kPlain:
      return "plain";
    case BlockClassifier::kAvx2:
      return "avx2";
    case BlockClassifier::kAvx512:
      return "avx512";
  }
  return "?";
}

// Calls test() with each classifier this processor runs as the one Read()
// takes; the widest is taken again after.
template <typename Test>
void WithEachBlockClassifier(Test test) {
  struct Restore {
    BlockClassifier widest = block_classifier;
    ~Restore() { block_classifier = widest; }
  } restore;
  for (BlockClassifier classifier :
       {BlockClassifier::kPlain, BlockClassifier::kAvx2,
        BlockClassifier::kAvx512}) {
    if (!ProcessorRuns(classifier)) continue;
    SCOPED_TRACE(NameOf(classifier));
    block_classifier = classifier;
    test();
  }
}

#endif  // UNNEST_TESTS_SUPPORT_BLOCK_CLASSIFIERS_H_
