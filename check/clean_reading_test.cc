/*
 * Tests the clean reading against three judges: marks written by hand, the plain model in
 * reading_model, and g++ itself. The tables check the model and the chunked reading against the
 * same expected marks, which lets the random test rely on the model for texts nobody wrote down.
 * Most comparisons go through ReadInChunks() and Letters(), so a failure shows the marks as three
 * characters. Letters() leaves out unbalanced conditionals, which have a table of their own.
 */
#include "check/clean_reading.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/chunks.h"
#include "tests/support/gcc_preprocess.h"
#include "tests/support/random_c_text.h"
#include "tests/support/reading_model.h"
#include "tests/support/test_files.h"

namespace {

// Feeds the text in chunks whose lengths cycle from cut_seed.
BrokenMarks ReadInChunks(std::string text, unsigned cut_seed) {
  // The text is this function's own copy, since the chunks are handed out writable; the caller's
  // text stays as it was for the comparison and the failure message.
  CleanReading reading;
  FeedInChunks(&text, cut_seed,
               [&](char* begin, char* end) { reading.Feed(begin, end); });
  return reading.Finish();
}

// The marks as three letters: '*' for a "*/" in code, '"' for a literal cut
// off, '/' for a comment open at the end; '-' where the mark is missing.
std::string Letters(bool star_slash, bool literal, bool comment) {
  return std::string(star_slash ? "*" : "-") + (literal ? "\"" : "-") +
         (comment ? "/" : "-");
}
std::string Letters(const BrokenMarks& marks) {
  return Letters(marks.star_slash_in_code, marks.literal_cut_off,
                 marks.comment_open_at_end);
}
std::string Letters(const reading_model::Reading& model) {
  return Letters(model.star_slash_in_code, model.literal_cut_off,
                 model.comment_open_at_end);
}

TEST(CleanReadingTest, FindsTheMarksOfABrokenNest) {
  struct {
    const char* name;
    std::string text;
    const char* marks;
  } cases[] = {
      {"a nest's outer closer in code", "/* a /* b */ c */", "*--"},
      {"a star before a line comment", "a *// c", "---"},
      {"a star before a block comment", "char */*buf*/ p;", "---"},
      {"a stray closer before a letter", "a */b", "*--"},
      {"a stray closer at the end", "a */", "*--"},
      {"a spliced star before a comment", "a *\\\n/* c */ b", "---"},
      {"a spliced closer", "a *\\\n/ b", "*--"},
      {"star and slash apart", "a * / b", "---"},
      {"a closer in a comment", "/* **/", "---"},
      {"a closer in a string", "s = \"*/\";", "---"},
      {"a closer in a line comment", "// */\n", "---"},
      {"a string cut off by a line end", "s = \"abc\nx;", "-\"-"},
      {"a character constant cut off by a CR", "c = 'a\rb;", "-\"-"},
      {"a string cut off by the end", "s = \"abc", "-\"-"},
      {"a spliced string goes on", "s = \"a\\\nb\";", "---"},
      {"a digit separator is no literal", "n = 1'000;\n", "---"},
      {"a quote after a number at the end", "n = 1'", "-\"-"},
      {"a quote after an identifier", "a1'b';", "---"},
      {"a shift_jis string ending in 0x5c is closed", "s = \"\x95\x5c\";\n",
       "---"},
      {"a utf-8 string", "s = \"\xe8\xa1\xa8\";\n", "---"},
      {"a comment open at the end", "x; /* a", "--/"},
      {"a stray opener is one comment", "/* a /* b */", "---"},
      {"all three", "*/ \"\n/*", "*\"/"},
      // What GCC only warns of, and what it rejects on directive lines.
      {"a quote cut off on a define line", "#define Q don't\nint x;\n", "---"},
      {"a quote cut off in an #if 0 group", "#if 0\nit's */\n#endif\n", "---"},
      {"a quote cut off on an #if line", "#if 'a\n#endif\n", "-\"-"},
      {"a quote on a define line at the end", "#define Q 'a", "---"},
      {"an include's header name cut off", "#include <a.h\n/* x /* y */\n",
       "-\"-"},
      {"a header name cut off in an #if 0 group",
       "#if 0\n#include <a.h\n#endif\n", "---"},
      {"a define after a UTF-8 byte-order mark",
       "\xEF\xBB\xBF#define END */\nint x;\n", "---"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The model is told the encoding, worked out from the whole text, while CleanReading has to
    // settle on it from the chunks.
    const SourceEncoding encoding = reading_model::EncodingOf(c.text);
    EXPECT_EQ(Letters(reading_model::Read(c.text, encoding, false)), c.marks);
    for (unsigned seed = 0; seed < 19; ++seed) {
      EXPECT_EQ(Letters(ReadInChunks(c.text, seed)), c.marks) << seed;
    }
  }
}

// GCC rejects conditionals that do not balance; a comment that ends early
// or late leaves them so.
TEST(CleanReadingTest, FindsConditionalsThatDoNotBalance) {
  struct {
    const char* name;
    std::string text;
    bool unbalanced;
  } cases[] = {
      {"balanced groups", "#if 0\n#elif 0\n#else\n#endif\n#ifdef X\n#endif\n",
       false},
      {"an #endif closed by the end of the text", "#ifndef X\n#endif", false},
      {"a nested group in a skipped one",
       "#if 0\n#if 1\n#else\n#endif\n#endif\n", false},
      {"an #endif after a comment's closer", "/*\n/* n */\n#endif */\n", true},
      {"an #else without its #if", "#else\n", true},
      {"an #elif without its #if", "#elif 0\n", true},
      {"an #elifdef without its #if", "#elifdef X\n", true},
      {"an #ifdef open at the end", "#ifdef X\nint a;\n", true},
      {"an #if open at the end of its line", "#if 1", true},
      {"an #endif that only a comment holds", "#if 0\n/*\n#endif */\n", true},
      {"an #endif in a comment", "#if 1\n/*\n#endif\n*/\n#endif\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SourceEncoding encoding = reading_model::EncodingOf(c.text);
    EXPECT_EQ(
        reading_model::Read(c.text, encoding, false).conditionals_unbalanced,
        c.unbalanced);
    for (unsigned seed = 0; seed < 19; ++seed) {
      EXPECT_EQ(ReadInChunks(c.text, seed).conditionals_unbalanced,
                c.unbalanced)
          << seed;
    }
  }
}

// Settled once every reading that may still be chosen has a mark: a mark
// that only the UTF-8 reading meets settles nothing while the text may yet
// turn out Shift_JIS.
TEST(CleanReadingTest, SettlesOnceEveryEncodingHasAMark) {
  CleanReading ascii;
  // The comment opened at offset 0 ends at the inner closer, so the '/' at offset 16 follows a '*'
  // in code. The space after it shows that this '/' opens no comment. Being ASCII, the text reads
  // alike in both encodings.
  const std::string nest = "/* a /* b */ c */ ";
  ascii.Feed(nest.data(), nest.data() + nest.size());
  EXPECT_TRUE(ascii.Settled());

  // "\x95\x5c" ends the string in Shift_JIS; in UTF-8 the backslash takes
  // the quote and the line end cuts the string off.
  CleanReading either;
  const std::string text = "s = \"\x95\x5c\";\n";
  either.Feed(text.data(), text.data() + text.size());
  EXPECT_FALSE(either.Settled());
  // 0x95 cannot start a UTF-8 character, so Finish() answers from the Shift_JIS reading, where the
  // string is closed, and the UTF-8 reading's mark is dropped.
  EXPECT_FALSE(either.Finish().Any());
}

TEST(CleanReadingTest, MatchesThePlainFormOnRandomTexts) {
  // The fixed seed repeats the same random sequence on each run, so a failure can be reproduced.
  std::mt19937 random(1224);
  int broken = 0;
  for (int round = 0; round < 20000; ++round) {
    const SourceEncoding generated =
        round % 2 == 0 ? SourceEncoding::kUtf8 : SourceEncoding::kShiftJis;
    const std::string text = RandomCText(random, generated);
    // The encoding is taken from the finished bytes, not from the one asked of the generator: a
    // text made as Shift_JIS may turn out to be plain ASCII.
    const SourceEncoding encoding = reading_model::EncodingOf(text);
    const reading_model::Reading model =
        reading_model::Read(text, encoding, false);
    ASSERT_EQ(Letters(ReadInChunks(text, static_cast<unsigned>(round))),
              Letters(model))
        << ::testing::PrintToString(text);
    broken += model.Broken();
  }
  // Between a tenth and nine tenths of the 20000 texts must be broken. With nearly all of one
  // kind, a reading that gave the same answer each time would hardly be noticed.
  EXPECT_GT(broken, 2000);
  EXPECT_LT(broken, 18000);
}

#ifndef _WIN32
// Where the reading finds a literal or a comment left open, g++ says so:
// a missing terminating character or an unterminated comment; where it finds
// neither, g++ says neither.
TEST(CleanReadingTest, AgreesWithGccOnWhatIsLeftOpen) {
  if (!HaveGcc()) {
    GTEST_SKIP() << "g++ is not installed: the comparison with GCC is skipped";
  }
  TemporaryDirectory dir;
  std::mt19937 random(1225);
  const int kTexts = 400;
  std::vector<std::string> texts;
  std::string list;
  for (int i = 0; i < kTexts; ++i) {
    // One text in three is Shift_JIS: 133 of the 400, from text2 on.
    const SourceEncoding generated =
        i % 3 == 2 ? SourceEncoding::kShiftJis : SourceEncoding::kUtf8;
    texts.push_back(RandomCText(random, generated));
    const std::string id = std::to_string(i);
    WriteFileBytes(dir.PathOf("text" + id + ".cc"), texts.back());
    // Each line holds the options and the file name for one text, as in "-finput-charset=cp932
    // text2.cc". g++ is told the encoding; CleanReading is not.
    list += std::string(generated == SourceEncoding::kShiftJis
                            ? "-finput-charset=cp932"
                            : "-finput-charset=utf-8") +
            " text" + id + "\n";
  }
  WriteFileBytes(dir.PathOf("list"), list);
  ASSERT_TRUE(PreprocessAll(dir.PathOf(""), "list"));

  int left_open = 0;
  for (int i = 0; i < kTexts; ++i) {
    const std::string& text = texts[static_cast<std::size_t>(i)];
    SCOPED_TRACE(::testing::PrintToString(text));
    const BrokenMarks marks = ReadInChunks(text, static_cast<unsigned>(i));
    const std::string messages =
        ReadFileBytes(dir.PathOf("text" + std::to_string(i) + ".err"));
    // Compared as equal truth values, so both a mark that g++ does not confirm and a message
    // without its mark fail. The words leave out which character is missing, since a string and a
    // character constant differ there.
    EXPECT_EQ(messages.find("missing terminating") != std::string::npos,
              marks.literal_cut_off)
        << messages;
    EXPECT_EQ(messages.find("unterminated comment") != std::string::npos,
              marks.comment_open_at_end)
        << messages;
    // Adds one for a text, even where both marks are set.
    left_open += marks.literal_cut_off || marks.comment_open_at_end;
  }
  // More than 40 and fewer than 360 of the 400 texts must leave something open, so that both
  // answers are really put to g++.
  EXPECT_GT(left_open, kTexts / 10);
  EXPECT_LT(left_open, kTexts - kTexts / 10);
}
#endif  // _WIN32

}  // namespace
