#include "reading/line_counter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(LineCounterTest, CountsEachKindOfLineEndOnce) {
  struct {
    std::string text;
    std::uint64_t line;
  } cases[] = {
      {"", 1},         {"a", 1},
      {"\n", 2},       {"\r\n", 2},
      {"\r", 2},       {"\n\r", 3},
      {"\r\r\n", 3},   {"a\\\nb", 2},
      {"\r\n\r\n", 3}, {"a\nb\r\nc\rd\n\r\ne\r", 7},
  };
  for (const auto& c : cases) {
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      LineCounter counter;
      counter.Feed(c.text.data(), c.text.data() + cut);
      counter.Feed(c.text.data() + cut, c.text.data() + c.text.size());
      EXPECT_EQ(counter.Line(), c.line) << ::testing::PrintToString(c.text);
    }
  }
}

// Random texts of line ends and letters, fed in three pieces cut anywhere,
// against a second form: each CR LF made one LF, then every CR and LF
// counted.
TEST(LineCounterTest, CountsAsTheTextWithEachCrLfMadeOneLf) {
  std::mt19937 random(37);
  const char kBytes[] = {'\r', '\n', 'a', '\r', '\n'};
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = kBytes[random() % sizeof kBytes];
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
        joined += text[i];
      }
    }
    std::uint64_t expected = 1;
    for (char c : joined) expected += c == '\r' || c == '\n';
    std::size_t cuts[] = {random() % (text.size() + 1),
                          random() % (text.size() + 1)};
    if (cuts[0] > cuts[1]) std::swap(cuts[0], cuts[1]);
    LineCounter counter;
    const char* at = text.data();
    counter.Feed(at, at + cuts[0]);
    counter.Feed(at + cuts[0], at + cuts[1]);
    counter.Feed(at + cuts[1], at + text.size());
    EXPECT_EQ(counter.Line(), expected) << ::testing::PrintToString(text);
  }
}

}  // namespace
