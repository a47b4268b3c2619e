#include "reading/line_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The count of a text with every CR LF made one LF, and then every CR and
// every LF one line end: a second form, not a step per byte.
std::uint64_t PlainLine(std::string text) {
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) {
    text.erase(at, 1);  // the CR before an LF, whose own CR stays one end
  }
  return 1 +
         static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n') +
                                    std::count(text.begin(), text.end(), '\r'));
}

// Texts dense with CR, LF and CR LF, long enough to cross the steps of 16
// bytes and the sums taken every 255 of them, fed in pieces of every size,
// so that a CR LF falls across a step and across a feed.
TEST(LineCounterTest, CountsLongTextsFedInPiecesAsThePlainFormDoes) {
  std::mt19937 random(35);
  for (int round = 0; round < 200; ++round) {
    const char kBytes[] = {'\r', '\n', 'a', ' ', '\r', '\n', '\0', '\x8d'};
    std::string text(random() % 9000, 'x');
    const unsigned density = 1 + random() % 8;  // of every 8 bytes
    for (char& c : text) {
      if (random() % 8 < density) c = kBytes[random() % sizeof kBytes];
    }
    // Line ends alone, fed whole: every lane of the sums at its limit.
    const bool whole = round % 4 == 0;
    if (whole) {
      const char* kUnits[] = {"\n", "\r", "\r\n\n"};
      const std::string unit = kUnits[round / 4 % 3];
      text.clear();
      while (text.size() < 4096 * 2) text += unit;
    }
    LineCounter counter;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t piece = std::min<std::size_t>(
          text.size() - at, whole                 ? text.size()
                            : random() % 100 < 10 ? random() % 8
                                                  : random() % 5000);
      counter.Feed(text.data() + at, text.data() + at + piece);
      at += piece;
    }
    EXPECT_EQ(counter.Line(), PlainLine(text)) << "round " << round;
  }
}

// Short texts of line ends and letters, fed in three pieces cut anywhere:
// the steps a byte at a time.
TEST(LineCounterTest, CountsAsTheTextWithEachCrLfMadeOneLf) {
  std::mt19937 random(37);
  const char kBytes[] = {'\r', '\n', 'a', '\r', '\n'};
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = kBytes[random() % sizeof kBytes];
    const std::uint64_t expected = PlainLine(text);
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
