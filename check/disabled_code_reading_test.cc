/*
 * Holds the chunked reading to a slower plain form and to ends worked out by hand. Texts go
 * through DisabledCodeReading in pieces, then EndText, and the offset where it ended is compared
 * with what disabled_code_model::End finds in the whole text at once. Fixed tables cover the rules
 * one by one and are put to the model as well, so the random texts are judged by a reference that
 * has met the same cases. Two further tests drive what a caller does between reads: telling the
 * reading of paired comments, and asking whether two readings have become interchangeable.
 */
#include "check/disabled_code_reading.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/disabled_code_model.h"
#include "tests/support/random_c_text.h"

namespace {

// The value the model gives for a text with no end, so that both sides compare equal when neither
// finds one.
constexpr std::uint64_t kNone = reading_model::kToTheEnd;

// The text with its control bytes and bytes from 0x80 up spelt out.
std::string Escaped(const std::string& text) {
  // A backslash is spelt out too, as \x5c, so that each one in the output begins an escape and a
  // failing text can be told byte for byte.
  std::string out;
  // Taken as unsigned: where char is signed, a byte such as 0x95 would be negative, and its
  // shifted value would index before kHex.
  for (unsigned char b : text) {
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += static_cast<char>(b);
    } else {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

// Reads text from its first byte, in chunks whose lengths cycle from
// cut_seed: the '/' where the reading ends, or kNone.
std::uint64_t EndInChunks(const std::string& text, SourceEncoding encoding,
                          unsigned cut_seed) {
  DisabledCodeReading reading(encoding, 0);
  // Lengths stay from 1 to 31, so the loop always moves on. Seed 0 cuts 1, 6, 31 and then 1 again,
  // since 31 * 5 % 31 + 1 is 1.
  std::size_t start = 0, cut = 1 + cut_seed % 23;
  while (start < text.size()) {
    const std::size_t length = std::min(cut, text.size() - start);
    reading.Read(text.data() + start, text.data() + start + length, start);
    start += length;
    cut = cut * 5 % 31 + 1;
  }
  reading.EndText();
  return reading.Ended() ? reading.End() : kNone;
}

TEST(DisabledCodeReadingTest, EndsAtTheFirstCloserInTheCodeItOnceWas) {
  // Where the reading should end: at the first "*/", the last, the last
  // '/', or nowhere.
  enum Where { kFirst, kLast, kLastSlash, kNowhere };
  const SourceEncoding kUtf8 = SourceEncoding::kUtf8;
  struct {
    const char* name;
    std::string text;
    Where where;
    SourceEncoding encoding;
  } cases[] = {
      {"a closer in code", "a */ b", kFirst, kUtf8},
      {"the last two characters", "a */", kFirst, kUtf8},
      {"a line comment hides it", "// end */\n*/", kLast, kUtf8},
      {"a string that closes hides it", "puts(\"*/\");\n*/", kLast, kUtf8},
      {"an escaped quote in the string", "s = \"*/\\\" */\" */", kLast, kUtf8},
      {"a string cut off is a quote", "x = \"a */ b\n*/", kFirst, kUtf8},
      {"a character constant hides it", "c = '*/';\n*/", kLast, kUtf8},
      {"four characters hide it", "'a */' x */", kLast, kUtf8},
      {"five characters do not", "'ab */' x */", kFirst, kUtf8},
      {"an escape is a constant", "'\\n' */", kFirst, kUtf8},
      {"an apostrophe in prose", "don't */ more", kFirst, kUtf8},
      {"a '*' before a line comment", "a = b *// note\n*/", kLast, kUtf8},
      {"a '*' before a block comment", "char */*buf*/ x;\n*/", kLast, kUtf8},
      {"*/* and its comment", "*/*x*/ */", kLast, kUtf8},
      {"an inner comment", "/* a */ */", kLast, kUtf8},
      {"an inner comment never closes", "/* never closed */", kNowhere, kUtf8},
      {"nothing to end at", "int x;\n", kNowhere, kUtf8},
      {"a raw string holding quotes", "s = R\"(a \"*/\" b)\";\n*/", kLast,
       kUtf8},
      {"a raw string with a delimiter", "R\"x()\" */ )x\" */", kLast, kUtf8},
      {"a broken raw string runs to a quote", "R\"a b */\" */", kLast, kUtf8},
      {"no raw string after a letter", "xR\"(*/ x", kFirst, kUtf8},
      {"a spliced closer", "a *\\\n/ b", kLastSlash, kUtf8},
      {"a spliced opener", "/\\\n* a */ */", kLast, kUtf8},
      {"a define line", "\n#define END */\n*/", kLast, kUtf8},
      {"blanks around the hash", "\n  #  undef X */\n*/", kLast, kUtf8},
      {"a define line through a comment", "\n#define X /* a\n b */ */\n*/",
       kLast, kUtf8},
      {"a line that began before the reading", "#define END */\n*/", kFirst,
       kUtf8},
      {"another directive", "\n#line 3 */\n*/", kFirst, kUtf8},
      // Where GCC only warns of extra tokens, as the compiler's reading
      // takes them.
      {"an #endif line", "\n#endif */\n*/", kLast, kUtf8},
      {"an include_next line", "\n#include_next <*/x.h>\n*/", kLast, kUtf8},
      {"an #if line is code", "\n#if X */\n*/", kFirst, kUtf8},
      {"an #if 0 group", "\n#if 0\n*/\n#endif\n*/", kLast, kUtf8},
      {"its #else", "\n#if 0\n#if X\n#endif\n*/\n#else\n*/", kLast, kUtf8},
      {"a comment after the 0", "\n#if 0 // off\n*/\n#endif\n*/", kLast, kUtf8},
      {"a block comment after the 0", "\n#if 0 /* off */ \n*/\n#endif\n*/",
       kLast, kUtf8},
      {"a 0 that is not alone", "\n#if 0 || X\n*/\n#endif\n*/", kFirst, kUtf8},
      {"its #elifdef", "\n#if 0\n*/\n#elifdef X */\n#endif\n*/", kLast, kUtf8},
      {"an #elif 0 group", "\n#ifdef X\n#elif 0\n*/\n#endif\n*/", kLast, kUtf8},
      {"an #elif 0 after an #if 0", "\n#if 0\n*/\n#elif 0 // c\n*/\n#else\n*/",
       kLast, kUtf8},
      {"an #elif whose 0 is not alone",
       "\n#ifdef X\n#elif 0 + 1\n*/\n#endif\n*/", kFirst, kUtf8},
      {"an #if 1 group is code", "\n#if 1\n*/\n#endif\n*/", kFirst, kUtf8},
      {"an #if 0 line that began before", "#if 0\n*/\n#endif\n*/", kFirst,
       kUtf8},
      {"a group never closed", "\n#if 0\n*/\n", kNowhere, kUtf8},
      // Groups after one compiled for certain are skipped up to the #endif.
      {"the #else of an #if 1", "\n#if 1\n#else\n*/\n#endif\n*/", kLast, kUtf8},
      {"the #elif of an #if 1", "\n#if 1\n#elif X\n*/\n#endif\n*/", kLast,
       kUtf8},
      {"every group after an #elif 1",
       "\n#ifdef X\n#elif 1\n#elif 0\n#else\n*/\n#endif\n*/", kLast, kUtf8},
      {"an #elif 1 after an #if 0 group",
       "\n#if 0\n*/\n#elif 1\n#else\n*/\n#endif\n*/", kLast, kUtf8},
      {"an #if 1 and a comment", "\n#if 1 // on\n#else\n*/\n#endif\n*/", kLast,
       kUtf8},
      {"a 1 that is not alone", "\n#if 1 || X\n#else\n*/\n#endif\n*/", kFirst,
       kUtf8},
      {"an #if 1 line that began before", "#if 1\n#else\n*/\n#endif\n*/",
       kFirst, kUtf8},
      {"an #else ending in the line end", "\n#if 1\n#else\n*/\n#endif\n*/",
       kLast, kUtf8},
      {"its #endif ends the skipping", "\n#if 1\n#else\n#endif\n*/\n*/", kFirst,
       kUtf8},
      // A comment is a blank on a directive's line; one over lines begins a
      // line after it.
      {"a comment before the hash", "\n/**/ #define E */\n*/", kLast, kUtf8},
      {"a comment after the hash", "\n#/**/define E */\n*/", kLast, kUtf8},
      {"a comment over lines before the hash", "x /*\n*/ #define E */\n*/",
       kLast, kUtf8},
      {"a comment before an #if 0's digit", "\n#if /* c */ 0\n*/\n#endif\n*/",
       kLast, kUtf8},
      // On an #if or #elif line, the <...> of __has_include( and
      // __has_include_next( is a header name that hides what it holds.
      {"__has_include's header name",
       "\n#if __has_include(<*/x.h>)\n#endif\n*/", kLast, kUtf8},
      {"__has_include_next, spaced and commented",
       "\n#elif X || __has_include_next /* c */ ( <a*/b.h> )\n*/", kLast,
       kUtf8},
      {"a header name that the line end cuts off",
       "\n#if __has_include(<a\n*/ x */", kFirst, kUtf8},
      {"a longer name takes none", "\n#if x__has_include(<*/x.h>)\n*/", kFirst,
       kUtf8},
      {"a number takes none", "\n#if 0__has_include(<*/x.h>)\n*/", kFirst,
       kUtf8},
      {"elsewhere no header name", "\nint a = __has_include(<*/x.h>);\n*/",
       kFirst, kUtf8},
      {"a condition goes on through a comment over lines",
       "\n#if X /*\n*/ #define E */", kLast, kUtf8},
      {"a Shift_JIS pair ends no string", "\"\x95\x5c\" \"*/\" */", kLast,
       SourceEncoding::kShiftJis},
      {"the same bytes as UTF-8", "\"\x95\x5c\" \"*/\" */", kFirst, kUtf8},
      {"a UTF-8 letter is one character", "'\xc3\xa9*/' */", kLast, kUtf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t expected = kNone;
    if (c.where == kFirst) expected = c.text.find("*/") + 1;
    if (c.where == kLast) expected = c.text.rfind("*/") + 1;
    if (c.where == kLastSlash) expected = c.text.rfind('/');
    // The three seeds give the chunk cycles 1, 6, 31, then 4, 21, 13, then 7, 5, 26, so the cuts
    // fall at different places in the same text. The result must not depend on them.
    for (unsigned seed : {0u, 3u, 1000000u}) {
      EXPECT_EQ(EndInChunks(c.text, c.encoding, seed), expected) << seed;
    }
    EXPECT_EQ(disabled_code_model::End(c.text, c.encoding, 0), expected);
  }
}

// Many pieces are only fragments, so that neighbours can form what neither holds: a "*" and a "/"
// a closer, a "\\" and a "\n" a splice, "u", "8" and "R\"(" a raw string's start.
std::string RandomDisabledCode(std::mt19937& random) {
  static const char* const kPieces[] = {
      "*/", "*/", "/*", "//", "/", "*", "\"", "'", "\\", "\\\n", "\n", "\r\n",
      "\r", " ", "x", "a", "R", "u8R", "L", "(", ")", "0", "1", "\x95\x5c",
      "\xc3\xa9", "'*/'", "\"*/\"", "R\"(", ")\"", "R\"x(", ")x\"", "R\"a b",
      "#", "#define ", "#if 0", "#if 0\n", "#if 1\n", "#else", "#endif",
      "#elif", "#ifdef X", "\n#", "\n#if 0 ", "\n#elif 0\n", "\n#endif\n",
      "don't", "*//", "*/*", "\t", "\n#include_next <", ">", "#elifdef X",
      "\n#if 0 || 1\n", "#undef", "\n#if __has_include(<", "__has_include",
      "__has_include_next", "\n#elif X ", "<", "#if ",
      // A prefix's letters inside a word or after a digit, which begin none,
      // beside those that do.
      "u", "U", "8", "xR", "Lu", "1u8", "uR\"(", "LR"};
  return RandomPieces(random, kPieces, 30);
}

// Over chunks cut anywhere and both encodings, against the plain form that
// looks each literal's close up ahead.
TEST(DisabledCodeReadingTest, MatchesThePlainFormOnRandomTexts) {
  // A fixed seed, so that a failing round comes back on the next run.
  std::mt19937 random(11);
  int ended = 0, not_ended = 0;
  for (int round = 0; round < 40000; ++round) {
    const std::string text = RandomDisabledCode(random);
    for (SourceEncoding encoding :
         {SourceEncoding::kUtf8, SourceEncoding::kShiftJis}) {
      const std::uint64_t model = disabled_code_model::End(text, encoding, 0);
      // The round is also the chunk seed, so the text and the round in the message are enough to
      // repeat the failing cuts.
      ASSERT_EQ(EndInChunks(text, encoding, static_cast<unsigned>(round)),
                model)
          << Escaped(text) << " round " << round;
      ++(model == kNone ? not_ended : ended);
    }
  }
  // Of the 80000 comparisons, both outcomes must be common; otherwise agreement could come from
  // texts that nearly all end, or nearly all do not.
  EXPECT_GT(ended, 10000);
  EXPECT_GT(not_ended, 10000);
}

// Where the rewrite pairs the comments the reading opens (Nest, Unnest): each
// runs to the closer the rewrite pairs it with, and one it does not pair
// ends the reading at its '*'.
TEST(DisabledCodeReadingTest, NestsTheCommentsTheRewritePairs) {
  struct {
    const char* name;
    std::string text;
    disabled_code_model::Pairs pairs;  // each opener's '*' to its closer
    std::uint64_t end;
  } cases[] = {
      {"a comment paired with its closer", "a /* b */ c */", {{3, 8}}, 13},
      {"a comment paired with a later closer",
       "a /* b */ */ c */",
       {{3, 11}},
       16},
      {"a region holding a region",
       "/* /* x */ */ y */",
       {{1, 12}, {4, 9}},
       17},
      {"a comment the rewrite does not pair", "a */* b */ c */", {}, 4},
      {"a paired comment over lines begins a line",
       "x /*\n*/ #define E */\n*/",
       {{3, 6}},
       22},
      {"a closer in a string after it", "/* a */ \"*/\" */", {{1, 6}}, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DisabledCodeReading reading(SourceEncoding::kUtf8, 0, true);
    bool line_end = false;
    // One byte at a time, because Nest and Unnest speak of the last byte read: each has to be
    // called right after its '*' or '/' and before the next byte.
    for (std::uint64_t i = 0; i < c.text.size(); ++i) {
      reading.Read(c.text.data() + i, c.text.data() + i + 1, i);
      if (c.text[i] == '\n') line_end = true;
      // Called for every paired opener, even one inside a comment the reading already waits in. In
      // the region holding a region, the pair 4 to 9 must leave the wait from 1 to 12 as it is.
      if (c.pairs.count(i) != 0) {
        reading.Nest(i);
        line_end = false;
      }
      // The pairs are keyed by opener, so a closer is found by going through them.
      for (const auto& pair : c.pairs) {
        if (pair.second == i) reading.Unnest(pair.first, line_end);
      }
    }
    reading.EndText();
    ASSERT_TRUE(reading.Ended());
    EXPECT_EQ(reading.End(), c.end);
    // A copy that gains one entry whose key is far beyond any offset in these texts, so it pairs
    // no comment of theirs. The case with no pairs of its own needs it to be read with nesting at
    // all.
    disabled_code_model::Pairs pairs = c.pairs;
    pairs[~std::uint64_t{0} - 1] = 0;  // not empty: every comment is paired
    EXPECT_EQ(disabled_code_model::End(c.text, SourceEncoding::kUtf8, 0, pairs),
              c.end);
  }
}

// Readings that come to the same state read on alike: the later one may
// go, the earlier names the line.
TEST(DisabledCodeReadingTest, ReadsOnAlikeOnceBothStandTheSame) {
  const std::string text = "a // x */\nb // y */\nc */";
  DisabledCodeReading first(SourceEncoding::kUtf8, 0);
  // Starts at the 'b' of the second line, so it passes over the whole first line.
  DisabledCodeReading second(SourceEncoding::kUtf8, 10);
  const std::size_t line_end = text.find('\n', 10) + 1;
  first.Read(text.data(), text.data() + 5, 0);
  second.Read(text.data(), text.data() + 5, 0);
  // After five bytes the first reading is inside the line comment, while the second has not yet
  // reached its start.
  EXPECT_FALSE(first.ReadsOnAlike(second));
  first.Read(text.data() + 5, text.data() + line_end, 5);
  second.Read(text.data() + 5, text.data() + line_end, 5);
  // Both have now read the line end at 19 and stand in code at the start of a line, with no
  // literal or conditional open, so their different starts no longer matter.
  EXPECT_TRUE(first.ReadsOnAlike(second));
  // The closers at 8 and 18 both stand behind a "//", so only the one on the last line can end it.
  EXPECT_FALSE(first.Ended());
  first.Read(text.data() + line_end, text.data() + text.size(), line_end);
  first.EndText();
  ASSERT_TRUE(first.Ended());
  EXPECT_EQ(first.End(), text.size() - 1);
}

}  // namespace
