#include "filter/byte_search.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every length up to several vector widths, a hit at every place, and
// starting points off any alignment.
TEST(ByteSearchTest, FindsTheFirstByteAtEveryPlace) {
  const std::string haystack(150, 'x');
  for (std::size_t start = 0; start < 17; ++start) {
    for (std::size_t end = start; end <= haystack.size(); ++end) {
      const char* stop = haystack.data() + end;
      ASSERT_EQ(FindByte(haystack.data() + start, stop, '/'), stop);
      for (std::size_t at = start; at < end; ++at) {
        std::string text = haystack;
        text[at] = '\xaf';
        if (at + 1 < end) text[end - 1] = '\xaf';  // a later one
        ASSERT_EQ(FindByte(text.data() + start, text.data() + end, '\xaf') -
                      text.data(),
                  static_cast<std::ptrdiff_t>(at))
            << start << " " << end;
      }
    }
  }
}

TEST(ByteSearchTest, FindsTheFirstPairAtEveryPlace) {
  const std::string haystack(80, 'x');
  for (std::size_t start = 0; start < 17; ++start) {
    for (std::size_t end = start; end <= haystack.size(); ++end) {
      const char* begin = haystack.data() + start;
      const char* stop = haystack.data() + end;
      ASSERT_EQ(FindEitherPair(begin, stop, '/', '*', '*', '/'), stop);
      for (std::size_t at = start; at + 1 < end; ++at) {
        for (const char* pair : {"/*", "*/"}) {
          std::string text = haystack;
          text[at] = pair[0];
          text[at + 1] = pair[1];
          if (at + 3 < end) text.replace(at + 2, 2, "/*");  // a later one
          const char* b = text.data() + start;
          const char* e = text.data() + end;
          ASSERT_EQ(FindEitherPair(b, e, '/', '*', '*', '/') - text.data(),
                    static_cast<std::ptrdiff_t>(at))
              << start << " " << end << " " << pair;
        }
      }
    }
  }
}

TEST(ByteSearchTest, NeedsBothBytesOfAPairInsideTheRange) {
  struct {
    std::string text;
    std::ptrdiff_t found;  // -1: none
  } cases[] = {
      {"", -1},
      {"/", -1},
      {"*", -1},
      {"x/", -1},
      {"//**", 1},
      {"**//", 1},
      {std::string(16, 'x') + "/", -1},  // the pair would need a 17th byte
      {std::string(15, 'x') + "/*", 15},
      {std::string(16, '/') + "*", 15},
      {"\x80\xff\x2f\x2a", 2},
      {"\xaf\xaa\x2f\x2a", 2},  // only the exact bytes count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const char* begin = c.text.data();
    const char* end = begin + c.text.size();
    const char* found = FindEitherPair(begin, end, '/', '*', '*', '/');
    EXPECT_EQ(found == end ? -1 : found - begin, c.found);
  }
}

}  // namespace
