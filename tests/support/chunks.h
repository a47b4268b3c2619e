#ifndef UNNEST_TESTS_SUPPORT_CHUNKS_H_
#define UNNEST_TESTS_SUPPORT_CHUNKS_H_

// For tests: a text fed in chunks cut at varying places, so that every
// state a reading carries across a chunk boundary gets tried.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

// A copy of [begin, end) in a heap block of just its size: a reading that
// looks past its chunk's end then reads past the block, which the
// sanitizers report, instead of reading the text's next bytes unseen.
class ExactChunk {
 public:
  ExactChunk(const char* begin, const char* end)
      : size(static_cast<std::size_t>(end - begin)),
        bytes(new char[size == 0 ? 1 : size]) {
    std::memcpy(bytes.get(), begin, size);
  }
  const char* begin() const { return bytes.get(); }
  const char* end() const { return bytes.get() + size; }

 private:
  std::size_t size;
  std::unique_ptr<char[]> bytes;
};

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
