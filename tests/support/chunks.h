#ifndef UNNEST_TESTS_SUPPORT_CHUNKS_H_
#define UNNEST_TESTS_SUPPORT_CHUNKS_H_

// For tests: a text fed in chunks cut at varying places, so that every
// state a reading carries across a chunk boundary gets tried.

#include <algorithm>
#include <string>

// Hands *text to feed(begin, end) in chunks whose lengths cycle from seed.
template <typename Feed>
void FeedInChunks(std::string* text, unsigned seed, Feed feed) {
  std::size_t start = 0, cut = 1 + seed % 19;
  while (start < text->size()) {
    const std::size_t length = std::min(cut, text->size() - start);
    feed(&(*text)[start], &(*text)[start] + length);
    start += length;
    cut = cut * 7 % 31 + 1;
  }
}

#endif  // UNNEST_TESTS_SUPPORT_CHUNKS_H_
