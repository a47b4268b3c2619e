#include "filter/byte_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every length up to several windows, a hit at every place, and starting
// points off any alignment.
TEST(ByteSearchTest, FindsTheFirstByteAtEveryPlace) {
  const std::string haystack(150, 'x');
  for (std::size_t start = 0; start < 17; ++start) {
    for (std::size_t end = start; end <= haystack.size(); ++end) {
      const char* stop = haystack.data() + end;
      ASSERT_EQ(FindByte(haystack.data() + start, stop, '/'), stop);
      ASSERT_EQ(ByteFinder('/').Next(haystack.data() + start, stop), stop);
      for (std::size_t at = start; at < end; ++at) {
        std::string text = haystack;
        text[at] = '\xaf';
        if (at + 1 < end) text[end - 1] = '\xaf';  // a later one
        const char* b = text.data() + start;
        const char* e = text.data() + end;
        ASSERT_EQ(FindByte(b, e, '\xaf') - text.data(),
                  static_cast<std::ptrdiff_t>(at))
            << start << " " << end;
        ASSERT_EQ(ByteFinder('\xaf').Next(b, e) - text.data(),
                  static_cast<std::ptrdiff_t>(at))
            << start << " " << end;
      }
    }
  }
}

// Asked again from just past each hit, and from further on, the finder
// reports every later hit in order, within a window and across windows.
TEST(ByteSearchTest, FinderWalksEveryHitInOrder) {
  std::string text(300, 'x');
  const std::vector<std::size_t> hits = {0,   1,   2,   40,  63,  64, 65,
                                         127, 128, 200, 250, 298, 299};
  for (std::size_t at : hits) text[at] = '/';
  const char* begin = text.data();
  const char* end = begin + text.size();

  ByteFinder finder('/');
  std::vector<std::size_t> found;
  for (const char* p = begin; (p = finder.Next(p, end)) != end; ++p) {
    found.push_back(static_cast<std::size_t>(p - begin));
  }
  EXPECT_EQ(found, hits);

  ByteFinder skipping('/');
  EXPECT_EQ(skipping.Next(begin, end) - begin, 0);
  EXPECT_EQ(skipping.Next(begin + 41, end) - begin, 63);    // same window
  EXPECT_EQ(skipping.Next(begin + 129, end) - begin, 200);  // a later one
  EXPECT_EQ(skipping.Next(begin + 299, end) - begin, 299);  // in the tail
}

}  // namespace
