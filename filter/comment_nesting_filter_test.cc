#include "filter/comment_nesting_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Feeds every byte to Translate(), as the definition of the result.
std::string TranslateByteByByte(CommentNestingFilter& filter,
                                const std::string& text) {
  std::string out;
  for (char c : text) out += filter.Translate(c);
  return out;
}

std::string TranslateWithSkips(CommentNestingFilter& filter,
                               const std::string& text) {
  std::string out = text;
  const char* base = text.data();
  filter.TranslateRange(
      base, base + text.size(), [&](const char* where, char replacement) {
        out[static_cast<std::size_t>(where - base)] = replacement;
        return true;
      });
  return out;
}

struct Case {
  const char* input;
  const char* output;  // null: unchanged
  std::uint64_t depth;
  bool closer_outside = false;  // a closer met outside every comment
};

TEST(CommentNestingFilterTest, TranslatesEdgeCases) {
  const Case cases[] = {
      {"/* a /* b */ c */", "/* a /  b *  c */", 0},
      {"/**/", nullptr, 0},
      {"/*/ x */", nullptr, 0},  // the slash after the opener closes nothing
      {"/*/*/", "/*/ /", 2},
      {"/*/**/*/", "/*/ * */", 0},
      {"/* /** doc */ */", "/* / * doc *  */", 0},
      {"*/ a */", nullptr, 0,
       true},                     // closers outside a comment change nothing
      {"*/*", nullptr, 1, true},  // the slash of the closer begins an opener
      {"/* */*/", nullptr, 0, true},
      {"/* *//", nullptr, 0},  // the closer's slash begins no other
      {"/*/ a", nullptr, 1},   // nor the opener's star
      {"//* x", nullptr, 1},   // an opener inside a line comment counts
      {"/* \"/*\" */", "/* \"/ \" * ", 1},  // strings inside comments too
      {"/* a /* b */", "/* a /  b * ", 1},
      {"**/ /* x **/", nullptr, 0, true},
      {"", nullptr, 0},
      // Shift_JIS text with slashes and asterisks only between characters.
      {"/* \x93\xfa\x96\x7b\x8c\xea */ \x82\xa0*\x82\xa2/", nullptr, 0},
      {"/* \x93\xfa /* \x96\x7b */ */", "/* \x93\xfa /  \x96\x7b *  */", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string input = c.input;
    std::string expected = c.output != nullptr ? c.output : c.input;

    CommentNestingFilter filter("/*", "*/");
    EXPECT_EQ(TranslateByteByByte(filter, input), expected);
    EXPECT_EQ(filter.Depth(), c.depth);
    EXPECT_EQ(filter.MetCloserOutside(), c.closer_outside);

    // In one range, and cut after each byte.
    CommentNestingFilter skipping("/*", "*/");
    EXPECT_EQ(TranslateWithSkips(skipping, input), expected);
    EXPECT_EQ(skipping.Depth(), c.depth);
    EXPECT_EQ(skipping.MetCloserOutside(), c.closer_outside);
    CommentNestingFilter cut("/*", "*/");
    for (char byte : input) TranslateWithSkips(cut, std::string(1, byte));
    EXPECT_EQ(cut.MetCloserOutside(), c.closer_outside);
  }
}

TEST(CommentNestingFilterTest, ResetReturnsToFreshState) {
  CommentNestingFilter filter("/*", "*/");
  TranslateByteByByte(filter, "/* /* *");
  ASSERT_EQ(filter.Depth(), 2u);
  filter.Reset();
  EXPECT_EQ(filter.Depth(), 0u);
  // Neither the open comments nor the closer's partial match survive.
  EXPECT_EQ(TranslateByteByByte(filter, "/ */ x"), "/ */ x");
  EXPECT_EQ(TranslateByteByByte(filter, "/* x */"), "/* x */");
  EXPECT_EQ(filter.Depth(), 0u);
}

// The count of open comments must not wrap: 256 and more open at once still
// close exactly where an unbounded counter says.
TEST(CommentNestingFilterTest, DeepNestingDoesNotWrap) {
  for (std::size_t levels : {255u, 256u, 257u, 100000u}) {
    SCOPED_TRACE(levels);
    std::string input, expected;
    for (std::size_t i = 0; i < levels; ++i) {
      input += "/*";
      expected += i == 0 ? "/*" : "/ ";
    }
    input += "x";
    expected += "x";
    for (std::size_t i = 0; i < levels; ++i) {
      input += "*/";
      expected += i + 1 == levels ? "*/" : "* ";
    }
    input += "*/ /**/";  // a stray closer after the nest, then a comment
    expected += "*/ /**/";

    CommentNestingFilter filter("/*", "*/");
    EXPECT_EQ(TranslateByteByByte(filter, input), expected);
    EXPECT_EQ(filter.Depth(), 0u);
    CommentNestingFilter skipping("/*", "*/");
    EXPECT_EQ(TranslateWithSkips(skipping, input), expected);
  }
}

// Random texts over the bytes that matter and some that do not, cut into
// ranges at random points: the skipping walk must equal feeding every byte,
// and so must the state it leaves for the next range. Besides the tool's own
// delimiters: others whose closer ends with the opener's first byte take the
// same search, and any others go byte by byte.
TEST(CommentNestingFilterTest, RangesMatchByteByByteOnRandomTexts) {
  const struct {
    const char* opener;
    const char* closer;
  } delimiters[] = {
      {"/*", "*/"}, {"{-", "-{"}, {"aa", "aa"}, {"(*", "*)"}, {"<!--", "-->"},
  };
  std::mt19937 random(20261222);
  for (const auto& d : delimiters) {
    SCOPED_TRACE(std::string(d.opener) + " " + d.closer);
    const std::string alphabet = std::string(d.opener) + d.closer + d.opener +
                                 std::string(" a\n\r\x1a\x82\xff\0", 8);
    for (int round = 0; round < 2000; ++round) {
      std::size_t size = random() % 300;
      std::string text;
      for (std::size_t i = 0; i < size; ++i) {
        text += round % 2 == 0 ? alphabet[random() % alphabet.size()]
                               : static_cast<char>(random() % 256);
      }
      CommentNestingFilter reference(d.opener, d.closer);
      std::string expected = TranslateByteByByte(reference, text);

      CommentNestingFilter skipping(d.opener, d.closer);
      std::string actual;
      std::size_t start = 0;
      while (start < size) {
        std::size_t length = std::min<std::size_t>(size - start, random() % 40);
        if (length == 0) length = 1;
        actual += TranslateWithSkips(skipping, text.substr(start, length));
        start += length;
      }
      ASSERT_EQ(actual, expected) << "round " << round;
      ASSERT_EQ(skipping.Depth(), reference.Depth());
      ASSERT_EQ(skipping.MetCloserOutside(), reference.MetCloserOutside())
          << "round " << round;
    }
  }
}

// Real sources, each wrapped whole in one more comment so that every comment
// inside becomes nested.
TEST(CommentNestingFilterTest, RangesMatchByteByByteOnRealSources) {
  const char* source_dir = UNNEST_SOURCE_DIR;
  int files = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(source_dir)) {
    auto extension = entry.path().extension();
    if (extension != ".cc" && extension != ".h" && extension != ".c") continue;
    if (entry.path().string().find("/build/") != std::string::npos) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string source((std::istreambuf_iterator<char>(in)),
                       std::istreambuf_iterator<char>());
    for (const std::string& text : {source, "/*\n" + source + "\n*/"}) {
      CommentNestingFilter reference("/*", "*/");
      CommentNestingFilter skipping("/*", "*/");
      ASSERT_EQ(TranslateWithSkips(skipping, text),
                TranslateByteByByte(reference, text))
          << entry.path();
    }
    ++files;
  }
  EXPECT_GT(files, 10);
}

}  // namespace
