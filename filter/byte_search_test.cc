#include "filter/byte_search.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every length up to several vector widths, the wanted bytes at every place,
// and starting points off any alignment.
TEST(ByteSearchTest, FindsTheFirstWantedByteAtEveryPlace) {
  std::string haystack(80, 'x');
  for (std::size_t start = 0; start < 17; ++start) {
    for (std::size_t end = start; end <= haystack.size(); ++end) {
      const char* begin = haystack.data() + start;
      const char* stop = haystack.data() + end;
      ASSERT_EQ(FindByte(begin, stop, '/'), stop);
      ASSERT_EQ(FindEitherByte(begin, stop, '/', '*'), stop);
      for (std::size_t at = start; at < end; ++at) {
        for (char wanted : {'/', '*'}) {
          std::string text = haystack;
          text[at] = wanted;
          if (at + 1 < end) text[at + 1] = '/';  // later hits do not count
          const char* b = text.data() + start;
          const char* e = text.data() + end;
          ASSERT_EQ(FindEitherByte(b, e, '/', '*') - text.data(),
                    static_cast<std::ptrdiff_t>(at));
          if (wanted == '/') {
            ASSERT_EQ(FindByte(b, e, '/') - text.data(),
                      static_cast<std::ptrdiff_t>(at));
          }
        }
      }
    }
  }
}

TEST(ByteSearchTest, TreatsHighBytesAsBytes) {
  std::string text = "\x80\xfe\xff\xaa";
  text += std::string(20, '\x81');
  text += '\xff';
  const char* begin = text.data();
  const char* end = begin + text.size();
  EXPECT_EQ(FindEitherByte(begin, end, '\x2a', '\xaa') - begin, 3);
  EXPECT_EQ(FindEitherByte(begin + 4, end, '\x2a', '\xff') - begin, 24);
  EXPECT_EQ(FindByte(begin + 3, end, '\xff') - begin, 24);
}

}  // namespace
