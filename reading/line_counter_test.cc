/*
 * Feeds each short text in two pieces, cut at each place in turn, and checks the line number.
 */
#include "reading/line_counter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LineCounterTest, CountsEachKindOfLineEndOnce) {
  struct {
    std::string text;
    std::uint64_t line;
  } cases[] = {
      {"", 1},     {"a", 1},      {"\n", 2},     {"\r\n", 2},     {"\r", 2},
      {"\n\r", 3}, {"\r\r\n", 3}, {"a\\\nb", 2}, {"\r\n\r\n", 3},
  };
  for (const auto& c : cases) {
    // Cut 1 of a CR LF parts the pair: after_cr must carry over, so that the LF adds nothing.
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      LineCounter counter;
      counter.Feed(c.text.data(), c.text.data() + cut);
      counter.Feed(c.text.data() + cut, c.text.data() + c.text.size());
      EXPECT_EQ(counter.Line(), c.line) << ::testing::PrintToString(c.text);
    }
  }
}

}  // namespace
