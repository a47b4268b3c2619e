#include "check/filter_rewrite_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/check_model.h"
#include "tests/support/random_c_text.h"

namespace {

// Feeds the text in chunks whose lengths cycle from cut_seed; the text
// becomes the rewritten one.
CheckResult CheckInChunks(std::string* text, unsigned cut_seed) {
  FilterRewriteCheck check;
  std::size_t start = 0, cut = 1 + cut_seed % 29;
  while (start < text->size()) {
    std::size_t length = std::min(cut, text->size() - start);
    check.Feed(&(*text)[start], &(*text)[start] + length);
    start += length;
    cut = cut * 5 % 37 + 1;
  }
  return check.Finish();
}

CheckResult CheckWhole(const std::string& text) {
  std::string copy = text;
  return CheckInChunks(&copy, 1000000);
}

TEST(RewriteCheckTest, FindsWhereTheReadingsPart) {
  const CheckResult::Outcome kNone = CheckResult::kNothingToChange;
  const CheckResult::Outcome kSafe = CheckResult::kSafe;
  const CheckResult::Outcome kDiffer = CheckResult::kCommentsDiffer;
  const CheckResult::Outcome kOpen = CheckResult::kCommentNeverCloses;
  struct {
    const char* name;
    std::string text;
    CheckResult::Outcome outcome;
    std::size_t offset;
  } cases[] = {
      {"no nest", "/* a */ \"*/\" // */", kNone, 0},
      {"a nest", "/* a /* b */ */", kSafe, 0},
      {"opener in a line comment", "//* /* */ */", kDiffer, 1},
      {"opener in a string", "\"/*\" /* */ */", kDiffer, 1},
      {"never closes for either", "x /* a /* b */", kOpen, 2},
      {"spliced closer ends it sooner", "/* /* */ *\\\n/ */", kDiffer, 12},
      {"unchanged comments are not looked at", "// /* */\n/* /* */ */", kSafe,
       0},
      {"the first changed comment decides",
       "/* a /* b */ */ \"/*\" /* */ */ //* /* */ */", kDiffer, 17},
      {"read as utf-8", "\"\xe8\xa1\xa8\" /* /* */ */", kSafe, 0},
      {"read as shift_jis", "\"\x95\x5c\" /* /* */ */", kSafe, 0},
      {"shift_jis makes the string run on, utf-8 would not",
       "/* \xe8 */ \"\\\" /* /* */ */", kDiffer, 12},
      // Where the changed comment's "*/" stands in the text as it stands.
      {"closer in code, closing nothing", "/* a /* b */ */ x", kSafe, 0},
      {"closer in a literal a line end cuts off", "/* don't /* x */ it's */\n",
       kSafe, 0},
      // A broken raw string runs to a quote: read as code, the comment runs
      // on past its closer (rule 4).
      {"closer in a broken raw string", "/* a /* b */ R\"a b */ x\n", kDiffer,
       20},
      {"closer in a string that closes", "/* a /* b */ \"*/\" */", kDiffer, 15},
      {"closer in a line comment", "/* a /* b */ // */\nx", kDiffer, 17},
      {"closer whose '/' begins a line comment", "/* a /* b */ *//x\n", kDiffer,
       14},
      {"closer whose '/' begins a block comment",
       "/* a /* b */ */\n/* c /* d */ char */*e*/ x;", kDiffer, 35},
      {"closer in a raw string that closes", "/* a /* b */ R\"(*/)\" */",
       kDiffer, 17},
      {"closer in a raw string that only the end cuts off",
       "/* a /* b */ R\"x( */\nint y;\n", kDiffer, 19},
      // Inside a literal cut off, the rewritten text meets the text as it
      // stands where that literal ends.
      {"a comment after the closer reads past the cut",
       "/* a /* b */ don't */ /* x\nint w;\n// */\n", kDiffer, 20},
      {"code after the closer", "/* a /* b */ don't */ more();\n", kSafe, 0},
      {"a string cut off at the same line end", "/* a /* b */ don't */ \"x\n",
       kDiffer, 24},
      {"a comment past a broken raw string's end",
       "/* a /* b */ R\"a b */ /* x \" */\n", kDiffer, 20},
      // A comment the rewrite pairs inside the changed one that, read as
      // code, does not end at its closer: at that closer.
      {"a line comment hides a closer after a stray opener",
       "/* see /* below */\nint keep;\n/*\n// end */\n/* note */\n*/\n",
       kDiffer, 40},
      {"a string hides a closer after a stray opener",
       "/* see /* below */\nint keep;\n/*\nputs(\"*/\");\n/* note */\n*/\n",
       kDiffer, 39},
      {"a comment that only a splice opens ends at the closer",
       "/* a /* b */ x;\n/\\\n* c */\n", kDiffer, 24},
      {"a region that holds a region",
       "/*\nint a; /* old /* x */ */\n*/\nint y;\n", kSafe, 0},
      {"a closer after the #else of an #if 1 in a region",
       "/* see /* below */\nint k;\n/*\n#if 1\nint a;\n#else\n*/\n#endif\n"
       "*/\n",
       kDiffer, 49},
      {"an address in a comment inside a disabled region",
       "/*\nint b; /* see http://x */\n*/\n", kDiffer, 27},
      // Comments before the changed one are not read as code: a licence's
      // address, and a line comment's closer before a stray opener (the
      // region is taken to begin at the stray opener).
      {"a line comment hides a closer before a stray opener",
       "/*\n// end */\nint k;\n/* see /* below */\n*/\n", kSafe, 0},
      {"an address in a comment before a disabled region",
       "/* see http://x */\nint a;\n/*\nint b; /* old */\n*/\n", kSafe, 0},
      {"an apostrophe in a comment before a nest",
       "/* it's */\nint a;\n/* b /* c */ */\n", kSafe, 0},
      {"a reading that ended at a closer of nothing",
       "/* a // b */\nc */ x;\n/* d /* e */ */\n", kDiffer, 16},
      {"a comment before a nest, with a quote after it",
       "/* a // x */\nf(); /* b /* c */ \" */ /* d /* e */ */\n", kSafe, 0},
      // Pairs inside one line comment or literal.
      {"a pair in a line comment",
       "/*\nint a; /* old */\n// f(); /* no longer needed */\n*/\nint y;\n",
       kSafe, 0},
      {"a pair in a string",
       "/*\nint a; /* old */\nputs(\"/*-- begin --*/\");\n*/\nint y;\n", kSafe,
       0},
      {"a closer in a line comment with no opener there",
       "/*\nint a; /* old */\n// end */\n*/\n", kDiffer, 28},
      // What the rewritten text reads as, beyond the changed comments.
      {"a stray closer stays in code", "x */ /* a /* b */ */", kDiffer, 3},
      {"a comment open at the end", "/* a /* b */ */ /* c", kDiffer, 16},
      {"the same cut-off literal before and after", "/* a /* b */ */ 'x\n",
       kDiffer, 18},
      // A backslash that blanks part from a line end.
      // A string the splice ends is cut off for the reading: that mark
      // comes first.
      {"blank splice in a string", "/* a /* b */ */ \"x\\ \n\"", kDiffer, 20},
      {"blank splice in a line comment", "/* a /* b */ */ // x\\\t\ny", kDiffer,
       20},
      {"blank splice after a star in a comment",
       "/* a /* b */ */ /* x *\\ \n/ */", kDiffer, 22},
      {"blank splice elsewhere in a comment", "/* a /* b */ */ /* x \\ \n */",
       kSafe, 0},
      {"blank splice in a raw string", "/* a /* b */ */ R\"(x\\ \n)\"", kSafe,
       0},
      {"a changed comment that fails comes before a mark",
       "x */ /* a /* b */ \"*/\" */", kDiffer, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CheckResult result = CheckWhole(c.text);
    EXPECT_EQ(result.outcome, c.outcome);
    if (c.outcome == kDiffer || c.outcome == kOpen) {
      EXPECT_EQ(result.offset, c.offset);
    }
    CheckResult model = check_model::Check(c.text);
    EXPECT_EQ(model.outcome, result.outcome);
    EXPECT_EQ(model.offset, result.offset);
  }
}

std::string RandomText(std::mt19937& random) {
  static const char* const kPieces[] = {
      "/*", "*/", "/*", "*/", "/", "*", "//", "\"", "'", "\\", "\\\n", "\n",
      "\r\n", "\r", "x", " ", "1", "\x95\x5c", "\xe8\xa1\xa8", "\x82",
      // Whole pieces that read alike before and after a rewrite, and what
      // the rules after the comparison look at.
      "/* a /* b */ c */", "/* d /* e */ */", "\"s\"", "'c'", "*/*", "*//",
      "\\ \n", "don't",
      // The idioms of disabled code, and what reads it as code.
      "// f(); /* x */\n", "\"/*-- a --*/\"", "'*/'", "R\"(\"*/\")\"",
      "\n#define E */\n", "\n#if 0\n", "\n#endif\n", "/* see /* below */",
      "int k;", "R\"a b", "// c", "/\\\n*",
      // Directives: "*/" as tokens, a header name, skipped groups.
      "\n#define ", "\n#include <", ">", "\n#if 1\n", "\n#else\n",
      "\n#elif 0\n"};
  return RandomPiecesInGroups(random, kPieces, 40);
}

// Over chunks cut anywhere, against the plain form: the same outcome, the
// same offset, and the chunks turned into the filter's result.
TEST(RewriteCheckTest, MatchesThePlainFormOnRandomTexts) {
  std::mt19937 random(7);
  int outcomes[4] = {};
  for (int round = 0; round < 110000; ++round) {
    const std::string text = RandomText(random);
    std::vector<check_model::Comment> unused;
    const std::string rewritten = check_model::Rewrite(text, &unused);
    CheckResult model = check_model::Check(text);
    std::string fed = text;
    CheckResult result = CheckInChunks(&fed, static_cast<unsigned>(round));
    ASSERT_EQ(result.outcome, model.outcome) << text;
    if (model.outcome == CheckResult::kCommentsDiffer ||
        model.outcome == CheckResult::kCommentNeverCloses) {
      ASSERT_EQ(result.offset, model.offset) << text;
    }
    ASSERT_EQ(fed, rewritten);
    ++outcomes[model.outcome];
  }
  for (int count : outcomes) {
    EXPECT_GT(count, 1000) << outcomes[0] << " " << outcomes[1] << " "
                           << outcomes[2] << " " << outcomes[3];
  }
}

}  // namespace
