#include "filter/delimiter_matcher.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The positions (1-based byte counts) at which Feed() reports a match.
std::string MatchPositions(const char* delimiter, const std::string& text) {
  DelimiterMatcher matcher(delimiter);
  std::string positions;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (matcher.Feed(text[i])) positions += std::to_string(i + 1) + " ";
  }
  return positions;
}

TEST(DelimiterMatcherTest, ReportsTheByteThatCompletesEachOccurrence) {
  struct {
    const char* delimiter;
    const char* text;
    const char* positions;
  } cases[] = {
      {"/*", "/*", "2 "},
      {"/*", "//*", "3 "},  // the byte that breaks a match may begin one
      {"*/", "**/", "3 "},
      {"/*", "/*/*", "2 4 "},
      {"/*", "/ *", ""},
      {"*/", "*/*/", "2 4 "},
      // Longer ones compare only the first byte again, and so miss some.
      {"aab", "aaab", ""},
      {"abc", "xabcabc", "4 7 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.delimiter) + " in " + c.text);
    EXPECT_EQ(MatchPositions(c.delimiter, c.text), c.positions);
  }
}

TEST(DelimiterMatcherTest, ResetDropsAPartialMatch) {
  DelimiterMatcher matcher("/*");
  EXPECT_FALSE(matcher.Feed('/'));
  EXPECT_FALSE(matcher.Idle());
  matcher.Reset();
  EXPECT_TRUE(matcher.Idle());
  EXPECT_FALSE(matcher.Feed('*'));
}

}  // namespace
