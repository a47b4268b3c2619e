/*
 * Holds the nesting rewrite, the rewrite check and the search for the innermost open opener to
 * tables of texts and to the plain models in tests/support. Three helpers each feed a text in
 * pieces cut by a seed and return what the streamed code made of it. Check also returns the depth
 * at the end, which Innermost needs, so the check's pass comes before the search's. The first two
 * tests state their expected values by hand and hold the models to them too; the last relies on
 * the models, over random texts.
 */
#include "reading/nesting_reading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "check/nesting_rewrite_check.h"
#include "tests/support/check_model.h"
#include "tests/support/chunks.h"
#include "tests/support/random_c_text.h"
#include "tests/support/reading_model.h"

namespace {

// The largest value, since 0 is a real answer: a comment may open at the text's first byte.
constexpr std::uint64_t kNone = ~std::uint64_t{0};

// Applies the offsets to a copy, not to the bytes being fed. They count from the start of the
// whole text, not of the chunk, so they index out directly however the text is cut.
std::string Rewritten(const std::string& text, SourceEncoding encoding,
                      unsigned cut_seed) {
  std::string fed = text, out = text;
  NestingRewrite rewrite(encoding);
  FeedInChunks(&fed, cut_seed, [&](char* begin, char* end) {
    rewrite.Feed(begin, end, [&](std::uint64_t at) { out[at] = ' '; });
  });
  return out;
}

struct Checked {
  CheckResult result;
  std::uint64_t depth;
  std::string rewritten;
};

// Feeds the string in checked.rewritten itself: the check gets writable chunks and edits them in
// place, so after the last one the string holds its rewrite. Finish follows the last chunk, since
// the outcome can hang on the text's end, as with a comment that never closes.
Checked Check(const std::string& text, SourceEncoding encoding,
              unsigned cut_seed) {
  Checked checked{{CheckResult::kSafe, 0}, 0, text};
  NestingRewriteCheck check(encoding);
  FeedInChunks(&checked.rewritten, cut_seed,
               [&](char* begin, char* end) { check.Feed(begin, end); });
  checked.result = check.Finish();
  checked.depth = check.DepthAtEnd();
  return checked;
}

std::uint64_t Innermost(const std::string& text, SourceEncoding encoding,
                        std::uint64_t depth, unsigned cut_seed) {
  std::string fed = text;
  InnermostOpenerSearch search(encoding, depth);
  FeedInChunks(&fed, cut_seed,
               [&](char* begin, char* end) { search.Feed(begin, end); });
  return search.Opener();
}

const SourceEncoding kUtf8 = SourceEncoding::kUtf8;
// Matters for "\x95\x5c": in Shift_JIS 0x5c is the second byte of a character, and the quote after
// it closes the string; in UTF-8 it is a backslash that escapes the quote, so the string takes in
// the nest and nothing is replaced.
const SourceEncoding kSjis = SourceEncoding::kShiftJis;

TEST(NestingReadingTest, NestsCommentsInsideWhatACompilerReads) {
  struct {
    const char* name;
    SourceEncoding encoding;
    std::string text, rewritten;
    std::uint64_t innermost_open;  // kNone where every comment closes
    // The check refuses the rewrite: a '*' right after a comment's closer
    // would have the nest counted wrong.
    bool refused = false;
  } cases[] = {
      {"banners in code", kUtf8, "//****\n//****\n/* a /* b */ c */",
       "//****\n//****\n/* a /  b *  c */", kNone},
      {"the toggle in code", kUtf8, "//*\nf();\n//*/\n/* a /* b */ */",
       "//*\nf();\n//*/\n/* a /  b *  */", kNone},
      {"a glob in a string", kUtf8, "p = \"d/*.c\";\n/* a /* b */ */",
       "p = \"d/*.c\";\n/* a /  b *  */", kNone},
      {"// inside a comment is nothing special", kUtf8,
       "/* a // b /* c */ d */", "/* a // b /  c *  d */", kNone},
      {"but its /* counts", kUtf8, "/* x //* y */ */", "/* x //  y *  */",
       kNone},
      {"splices inside inner delimiters", kUtf8, "/* a /\\\n* b *\\\r\n/ c */",
       "/* a /\\\n  b *\\\r\n  c */", kNone},
      {"a line comment ended by a CR alone", kUtf8, "// x\r/* a /* b */ */\r",
       "// x\r/* a /  b *  */\r", kNone},
      {"a line comment ended by CR LF", kUtf8, "// x\r\n/* a /* b */ */\r\n",
       "// x\r\n/* a /  b *  */\r\n", kNone},
      {"a spliced line comment goes on", kUtf8, "// x\\\r/* a /* b */ */",
       "// x\\\r/* a /* b */ */", kNone},
      {"a digit separator", kUtf8, "n = 1'000; /* a /* b */ */",
       "n = 1'000; /* a /  b *  */", kNone},
      {"a shift_jis string ending in 0x5c", kSjis,
       "s = \"\x95\x5c\"; /* a /* b */ */", "s = \"\x95\x5c\"; /* a /  b *  */",
       kNone},
      {"the same bytes in utf-8 run the string on", kUtf8,
       "s = \"\x95\x5c\"; /* a /* b */ */", "s = \"\x95\x5c\"; /* a /* b */ */",
       kNone},
      {"depth three", kUtf8, "/* 1 /* 2 /* 3 */ 2 */ 1 */",
       "/* 1 /  2 /  3 *  2 *  1 */", kNone},
      {"/*/ inside a comment opens", kUtf8, "/* a /*/ b */ */",
       "/* a / / b *  */", kNone},
      {"*/* inside a comment closes and opens nothing", kUtf8,
       "/* a /* b */* c */", "/* a /  b * * c */", kNone, true},
      {"/*/ in code does not close", kUtf8, "/*/ a */", "/*/ a */", kNone},
      {"never closes, two deep at the end", kUtf8, "/* a /* b /* c */",
       "/* a /  b /  c * ", 5},
      {"never closes: the last opener to that depth", kUtf8,
       "/* a /* b */ /* c", "/* a /  b *  /  c", 13},
      {"never closes, one deep", kUtf8, "x;\n/* a /* b */", "x;\n/* a /  b * ",
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rewrite overwrites bytes and removes none, so a row with unequal lengths is a slip in
    // the table and stops the test.
    ASSERT_EQ(c.rewritten.size(), c.text.size());
    const reading_model::Reading model =
        reading_model::Read(c.text, c.encoding, true);
    EXPECT_EQ(reading_model::NestingRewrite(c.text, model), c.rewritten);
    // The model's innermost_open counts only while a comment is left open; otherwise kNone takes
    // its place.
    EXPECT_EQ(model.comment_open_at_end ? model.innermost_open : kNone,
              c.innermost_open);
    // The expected values are the same for each seed: where the chunks are cut must not show, even
    // inside a delimiter or a splice.
    for (unsigned seed = 0; seed < 19; ++seed) {
      SCOPED_TRACE(seed);
      EXPECT_EQ(Rewritten(c.text, c.encoding, seed), c.rewritten);
      const Checked checked = Check(c.text, c.encoding, seed);
      EXPECT_EQ(checked.rewritten, c.rewritten);
      const CheckResult::Outcome outcome =
          c.rewritten == c.text       ? CheckResult::kNothingToChange
          : c.refused                 ? CheckResult::kCommentsDiffer
          : c.innermost_open == kNone ? CheckResult::kSafe
                                      : CheckResult::kCommentNeverCloses;
      EXPECT_EQ(checked.result.outcome, outcome);
      // The depth comes from the check just run. At depth 1 the search answers from the outermost
      // opener's event, above that from an inner opener's; the rows cover both.
      if (c.innermost_open != kNone) {
        EXPECT_EQ(Innermost(c.text, c.encoding, checked.depth, seed),
                  c.innermost_open);
      }
    }
  }
}

// The nesting reading's rewrite fails where the result would still break
// the build, or where the comment it changes ends otherwise in the text as
// it stands: the offset of the first changed comment's closer that fails,
// else of the first mark, else of the backslash.
TEST(NestingReadingTest, CheckFindsWhereTheResultStillBreaks) {
  struct {
    const char* name;
    std::string text;
    std::uint64_t offset;
  } cases[] = {
      {"a spliced closer leaves a stray closer after it",
       "/* a /* b */ *\\\n/ c */\n", 21},
      {"the closer in a string that closes", "/*\n/* a */\nputs(\"*/\");\n*/\n",
       18},
      {"the closer in a line comment", "/* see /* below */\nint y; // end */\n",
       34},
      {"a blank splice in a string", "/* a /* b */ */\ns = \"x\\ \ny\";\n", 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Holding the model to the same offsets tells a wrong expected value from a fault in the
    // streamed check.
    const CheckResult model = check_model::CheckNesting(c.text);
    EXPECT_EQ(model.outcome, CheckResult::kCommentsDiffer);
    EXPECT_EQ(model.offset, c.offset);
    for (unsigned seed = 0; seed < 19; ++seed) {
      const Checked checked = Check(c.text, kUtf8, seed);
      EXPECT_EQ(checked.result.outcome, CheckResult::kCommentsDiffer);
      EXPECT_EQ(checked.result.offset, c.offset);
    }
  }
}

// Random texts made of what matters to the reading.
std::string RandomText(std::mt19937& random) {
  // Many pieces gain their meaning from their neighbours: "/" and "*" may join into a delimiter, a
  // splice may fall inside one, and the quote of "1'" may separate digits. "\x95\x5c" is not UTF-8
  // while "\xe8\xa1\xa8" is, so that both encodings come up.
  static const char* const kPieces[] = {"/*",
                                        "*/",
                                        "/*",
                                        "*/",
                                        "/",
                                        "*",
                                        "//",
                                        "\"",
                                        "'",
                                        "\\",
                                        "\\\n",
                                        "\\\r",
                                        "\\\r\n",
                                        "\n",
                                        "\r\n",
                                        "\r",
                                        "x",
                                        " ",
                                        "1",
                                        "1'",
                                        "\x95\x5c",
                                        "\xe8\xa1\xa8",
                                        "e+",
                                        ".",
                                        "/* a /* b */ c */",
                                        "/* d /* e */ */",
                                        "\"s\"",
                                        "'c'",
                                        "*/*",
                                        "\\ \n",
                                        "\n#define ",
                                        "\n#include <",
                                        ">",
                                        "\n#if 0\n",
                                        "\n#else\n",
                                        "\n#endif\n"};
  return RandomPiecesInGroups(random, kPieces, 40);
}

// Over chunks cut anywhere, against the plain form: the same rewrite, the
// same check and the same innermost opener.
TEST(NestingReadingTest, MatchesThePlainFormOnRandomTexts) {
  std::mt19937 random(1223);
  int outcomes[4] = {};
  for (int round = 0; round < 40000; ++round) {
    const std::string text = RandomText(random);
    // CheckNesting is given no encoding, so the streamed readings must run in the one the text
    // itself chooses, or the two sides would read different texts.
    const SourceEncoding encoding = reading_model::EncodingOf(text);
    const unsigned seed = static_cast<unsigned>(round);
    const reading_model::Reading model =
        reading_model::Read(text, encoding, true);
    const std::string rewritten = reading_model::NestingRewrite(text, model);
    ASSERT_EQ(Rewritten(text, encoding, seed), rewritten) << text;

    const Checked checked = Check(text, encoding, seed);
    ASSERT_EQ(checked.rewritten, rewritten) << text;
    const CheckResult expected = check_model::CheckNesting(text);
    ASSERT_EQ(checked.result.outcome, expected.outcome) << text;
    // For the other outcomes the offset is not compared.
    if (expected.outcome == CheckResult::kCommentNeverCloses ||
        expected.outcome == CheckResult::kCommentsDiffer) {
      ASSERT_EQ(checked.result.offset, expected.offset) << text;
    }
    // The outcome is the index, so outcomes needs a slot for each value that CheckResult::Outcome
    // can take.
    ++outcomes[expected.outcome];
    // With every comment closed there is no opener to look for, and the depth would name none.
    if (model.comment_open_at_end) {
      ASSERT_EQ(Innermost(text, encoding, checked.depth, seed),
                model.innermost_open)
          << text;
    }
  }
  // Every outcome comes up often.
  for (int count : outcomes) {
    EXPECT_GT(count, 1000) << outcomes[0] << " " << outcomes[1] << " "
                           << outcomes[2] << " " << outcomes[3];
  }
}

}  // namespace
