// Raw string literals, as GCC reads them, in every reading: the clean
// reading's marks and the nesting rewrite, chunked at every cut, against the
// plain model.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "check/clean_reading.h"
#include "reading/nesting_reading.h"
#include "tests/support/chunks.h"
#include "tests/support/gcc_preprocess.h"
#include "tests/support/random_c_text.h"
#include "tests/support/reading_model.h"
#include "tests/support/test_files.h"

namespace {

// The marks as three letters: '*' for a "*/" in code, '"' for a literal cut
// off or broken, '/' for a comment open at the end; '-' where missing.
std::string Letters(bool star_slash, bool literal, bool comment) {
  // The places are fixed: the comparison with GCC reads the second and third letters by index.
  return std::string(star_slash ? "*" : "-") + (literal ? "\"" : "-") +
         (comment ? "/" : "-");
}

// The marks are taken from Finish, after the last chunk, since a comment or raw string still open
// shows only at the end of the text.
std::string CleanLetters(std::string text, unsigned cut_seed) {
  CleanReading reading;
  FeedInChunks(&text, cut_seed,
               [&](char* begin, char* end) { reading.Feed(begin, end); });
  const BrokenMarks marks = reading.Finish();
  return Letters(marks.star_slash_in_code, marks.literal_cut_off,
                 marks.comment_open_at_end);
}

std::string NestingRewritten(const std::string& text, unsigned cut_seed) {
  std::string fed = text, out = text;
  NestingRewrite rewrite(SourceEncoding::kUtf8);
  FeedInChunks(&fed, cut_seed, [&](char* begin, char* end) {
    rewrite.Feed(begin, end, [&](std::uint64_t at) { out[at] = ' '; });
  });
  return out;
}

const char kNest[] = "/* a /* b */ */";
// As long as kNest: only the '*' at 6 and the '/' at 11 have become spaces.
const char kMended[] = "/* a /  b *  */";

TEST(RawStringTest, ReadsRawStringsAsGccDoes) {
  struct {
    const char* name;
    // A raw delimiter holds at most 16 characters. In R"0123456789abcdefg(x)0123456789abcdefg" the
    // 'g' is the 17th, which breaks the literal; it then ends at the next quote, so the nest after
    // it is code again and the marks are both '*' and '"'.
    std::string text;
    const char* marks;
    // False where the nest falls inside an ordinary string. In xR"(")" the R continues a word, so
    // "(" is a whole string, and the quote after the ')' opens another that runs over the nest to
    // the line's end, where it is cut off.
    bool nest_mended;                // the nest kNest that each text holds
    const char* mended_before = "";  // what else the rewrite mends before it
  } cases[] = {
      {"a quote and an opener inside",
       std::string("const char* re = R\"(say \"/*\" here)\";\n") + kNest, "*--",
       true},
      {"a multi-line literal holding an opener",
       std::string("R\"x(\n/* not a comment\n)x\";\n") + kNest, "*--", true},
      {"a closer, a line comment and a quote inside",
       std::string("s = R\"(*/ // \")\"; ") + kNest, "*--", true},
      {"backslashes escape nothing",
       std::string("p = R\"(C:\\dir\\)\"; ") + kNest, "*--", true},
      {"a delimiter of 16 characters",
       std::string("R\"0123456789abcdef( */ )0123456789abcdef\"; ") + kNest,
       "*--", true},
      {"every delimiter character",
       std::string("R\"{}[]#<>%:;.?*+-/(x){}[]#<>%:;.?*+-/\"") +
           "R\"_^&|~!=,\"'(y)_^&|~!=,\"'\"; " + kNest,
       "*--", true},
      {"a 17th delimiter character breaks it; the next quote ends it",
       std::string("R\"0123456789abcdefg(x)0123456789abcdefg\"; ") + kNest,
       "*\"-", true},
      {"a 17th quote belongs to the literal",
       std::string("R\"0123456789abcdef\"(x)\"; ") + kNest, "*\"-", true},
      {"a space breaks the delimiter", std::string("R\"a b(x)a b\"; ") + kNest,
       "*\"-", true},
      {"a backslash breaks the delimiter",
       std::string("R\"a\\(x)a\\\"; ") + kNest, "*\"-", true},
      {"a wrong delimiter does not close it",
       std::string("R\"x( )y\" /* )x\"; ") + kNest, "*--", true},
      {"a ) that starts over", std::string("R\"xy()x)xy\"; ") + kNest, "*--",
       true},
      {"a splice before the closing quote closes nothing",
       std::string("R\"x( )x\\\n\" /* )x\"; ") + kNest, "*--", true},
      {"a splice between R and its quote",
       std::string("R\\\n\"( \" /* )\"; ") + kNest, "*--", true},
      {"an identifier before R", std::string("xR\"(\")\"; ") + kNest + "\n",
       "-\"-", false},
      {"a pp-number before R", std::string("1R\"(\")\"; ") + kNest + "\n",
       "-\"-", false},
      {"LR", std::string("LR\"(\")\"; ") + kNest, "*--", true},
      {"uR", std::string("uR\"(\")\"; ") + kNest, "*--", true},
      {"UR", std::string("UR\"(\")\"; ") + kNest, "*--", true},
      {"u8R", std::string("u8R\"(\")\"; ") + kNest, "*--", true},
      {"u8 alone is no raw prefix", std::string("u8\"(\")\"; ") + kNest + "\n",
       "-\"-", false},
      {"U8R is no raw prefix", std::string("U8R\"(\")\"; ") + kNest + "\n",
       "-\"-", false},
      {"R after a literal's closing quote",
       std::string("\"a\"R\"(\")\"; ") + kNest, "*--", true},
      {"R after a comment", std::string("/**/R\"(\")\"; ") + kNest, "*--",
       true},
      {"R\"( inside a comment", std::string("/* R\"( */ x; ") + kNest, "*--",
       true},
      {"R\"( inside a string", std::string("\"R\\\"(\"; ") + kNest, "*--",
       true},
      {"R\"( inside a line comment", std::string("// R\"(\n") + kNest, "*--",
       true},
      {"a nest around a raw string",
       std::string("/* old:\ns = R\"(x)\";\n/* c */\n*/\n") + kNest, "*--",
       true, "/* old:\ns = R\"(x)\";\n/  c * \n*/\n"},
      {"cut off by the end of the file", std::string(kNest) + " R\"(abc",
       "*\"-", true},
      {"cut off in its delimiter", std::string(kNest) + " R\"abc", "*\"-",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string mended = c.text;
    // Where the nest lies in a literal, the rewrite must leave the whole text as it is.
    if (c.nest_mended) {
      const std::size_t at = mended.rfind(kNest);
      ASSERT_NE(at, std::string::npos);
      // sizeof counts the ending zero, so 15 characters give way to 15 and the length stays the
      // same.
      mended.replace(at, sizeof kNest - 1, kMended);
      mended.replace(0, std::strlen(c.mended_before), c.mended_before);
    }
    // The texts are plain ASCII, so both encodings must give the same marks and the same rewrite.
    for (SourceEncoding encoding :
         {SourceEncoding::kUtf8, SourceEncoding::kShiftJis}) {
      // Passing false asks for the compiler's reading, which gives the marks. The rewrite needs a
      // second reading with true, since comments that nest end elsewhere.
      const reading_model::Reading model =
          reading_model::Read(c.text, encoding, false);
      EXPECT_EQ(Letters(model.star_slash_in_code, model.literal_cut_off,
                        model.comment_open_at_end),
                c.marks);
      EXPECT_EQ(reading_model::NestingRewrite(
                    c.text, reading_model::Read(c.text, encoding, true)),
                mended);
    }
    // The streamed forms are held to the table's own values, not to the model's, so a mistake
    // shared with the model still shows.
    for (unsigned seed = 0; seed < 19; ++seed) {
      EXPECT_EQ(CleanLetters(c.text, seed), c.marks) << seed;
      EXPECT_EQ(NestingRewritten(c.text, seed), mended) << seed;
    }
  }
}

TEST(RawStringTest, ReadingsMatchThePlainFormOnRandomTexts) {
  std::mt19937 random(1801);
  int broken = 0, rewritten = 0;
  for (int round = 0; round < 20000; ++round) {
    // Printed through PrintToString because the texts can hold line ends and quotes, which it
    // escapes.
    const std::string text = RandomRawStringText(random);
    SCOPED_TRACE(::testing::PrintToString(text));
    const unsigned seed = static_cast<unsigned>(round);
    const reading_model::Reading model =
        reading_model::Read(text, SourceEncoding::kUtf8, false);
    ASSERT_EQ(CleanLetters(text, seed),
              Letters(model.star_slash_in_code, model.literal_cut_off,
                      model.comment_open_at_end));
    const std::string nesting = reading_model::NestingRewrite(
        text, reading_model::Read(text, SourceEncoding::kUtf8, true));
    ASSERT_EQ(NestingRewritten(text, seed), nesting);
    // Both counts add a bool, one per text at most.
    broken += model.Broken();
    rewritten += nesting != text;
  }
  // Of 20000 texts, more than 2000 must be broken and more than 2000 whole, so that neither a
  // reading that marks everything nor one that marks nothing could pass. The last bound does the
  // same for texts that the rewrite changes.
  EXPECT_GT(broken, 2000);
  EXPECT_LT(broken, 18000);
  EXPECT_GT(rewritten, 2000);
}

#ifndef _WIN32
// Where the clean reading finds no mark in a text holding raw strings, g++
// reports no unterminated raw string, comment or literal and no broken
// delimiter; where it finds a literal broken or cut off, g++ says so.
TEST(RawStringTest, AgreesWithGccOnWhatIsLeftOpen) {
  // Skips, not fails, so that the suite still runs on a machine without g++.
  if (!HaveGcc()) {
    GTEST_SKIP() << "g++ is not installed: the comparison with GCC is skipped";
  }
  TemporaryDirectory dir;
  std::mt19937 random(1802);
  const int kTexts = 400;
  std::vector<std::string> texts;
  std::string list;
  for (int i = 0; i < kTexts; ++i) {
    texts.push_back(RandomRawStringText(random));
    const std::string id = std::to_string(i);
    WriteFileBytes(dir.PathOf("text" + id + ".cc"), texts.back());
    // One line for each text, so that a single call preprocesses all of them; the messages are
    // then read back from one .err file per text.
    list += "-std=c++17 text" + id + "\n";
  }
  WriteFileBytes(dir.PathOf("list"), list);
  // Must stop the test: without a run there are no messages, and silence would pass for a clean
  // text.
  ASSERT_TRUE(PreprocessAll(dir.PathOf(""), "list"));

  int clean = 0, literal_broken = 0;
  for (int i = 0; i < kTexts; ++i) {
    const std::string& text = texts[static_cast<std::size_t>(i)];
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::string marks = CleanLetters(text, static_cast<unsigned>(i));
    const std::string messages =
        ReadFileBytes(dir.PathOf("text" + std::to_string(i) + ".err"));
    // Matches the wording alone, so warnings and errors count alike. Ordinary literals give
    // "missing terminating", raw ones left open "unterminated raw string", and broken delimiters a
    // message naming the raw string delimiter.
    const bool gcc_literal =
        messages.find("missing terminating") != std::string::npos ||
        messages.find("unterminated raw string") != std::string::npos ||
        messages.find("raw string delimiter") != std::string::npos ||
        messages.find("in raw string delimiter") != std::string::npos;
    const bool gcc_comment =
        messages.find("unterminated comment") != std::string::npos;
    EXPECT_EQ(gcc_literal, marks[1] == '"') << messages;
    EXPECT_EQ(gcc_comment, marks[2] == '/') << messages;
    clean += marks == "---";
    literal_broken += marks[1] == '"';
  }
  // Of 400 texts, more than 20 must be without a mark and more than 40 hold a broken literal;
  // otherwise the agreement above would say little about one side.
  EXPECT_GT(clean, kTexts / 20);
  EXPECT_GT(literal_broken, kTexts / 10);
}
#endif  // _WIN32

}  // namespace
