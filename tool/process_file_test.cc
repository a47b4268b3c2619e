#include "tool/process_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/support/decision_model.h"
#include "tests/support/random_c_text.h"
#include "tests/support/stream_probe.h"
#include "tests/support/test_files.h"
#include "tests/support/told.h"
#include "tests/support/utf16.h"
#include "tool/driver.h"
#include "tool/platform.h"

namespace {

namespace fs = std::filesystem;

struct RewriteCase {
  const char* name;
  std::string before;
  std::string after;
};

class ProcessFileTest : public ::testing::Test {
 protected:
  void SetUp() override { probe = Probe(); }

  // Writes content to a file, processes it and returns what it holds after.
  // Unless told otherwise, the result is kRewritten where the file changed
  // and kDone where it did not.
  std::string Rewrite(const std::string& content,
                      std::optional<FileResult> expected = std::nullopt) {
    std::string path = dir.PathOf("file.c");
    WriteFileBytes(path, content);
    const FileResult result = ProcessFile(path.c_str(), console, kProbeOps);
    std::string after = ReadFileBytes(path);
    EXPECT_EQ(result, expected           ? *expected
                      : after != content ? FileResult::kRewritten
                                         : FileResult::kDone);
    return after;
  }

  // Each file is rewritten as after, without a word.
  void ExpectRewrites(const std::vector<RewriteCase>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      std::string after = Rewrite(c.before);
      EXPECT_EQ(after.size(), c.before.size());
      EXPECT_TRUE(after == c.after) << "differs: " << c.name;
    }
    EXPECT_EQ(output.Bytes(), "");
  }

  std::string Unfinished(const std::string& path) {
    return "\x83t\x83@\x83\x43\x83\x8b " + path +
           " \x82\xcd\x8d\xc5\x8c\xe3\x82\xdc\x82\xc5\x8f\x88\x97\x9d\x82\xc5"
           "\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\n";
  }
  std::string OpenFailed(const std::string& path) {
    return "\x83t\x83@\x83\x43\x83\x8b " + path +
           " \x82\xcd\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5"
           "\x82\xbd\x81\x42\n";
  }

  TemporaryDirectory dir;
  CapturedOutput output;
  Console console{output.Stream(), ConsoleEncoding::kShiftJis};
};

TEST_F(ProcessFileTest, RewritesTheExampleWithTwoWrites) {
  std::string after = Rewrite("x /* a /* b */ c */ y");
  EXPECT_EQ(after, "x /* a /  b *  c */ y");
  EXPECT_EQ(probe.writes, 2);
  EXPECT_EQ(probe.closes, 2);  // the stream it was read by, the writing one
  EXPECT_EQ(output.Bytes(), "");
}

TEST_F(ProcessFileTest, LeavesAFileWithoutNestsUntouched) {
  std::string path = dir.PathOf("plain.c");
  std::string content =
      "/* \x93\xfa\x96\x7b\x8c\xea */ int a = 2 * 3 / 4; // */ x\r\n";
  WriteFileBytes(path, content);
  auto long_ago =
      fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(fs::u8path(path), long_ago);
  auto before = fs::last_write_time(fs::u8path(path));  // as stored

  EXPECT_EQ(ProcessFile(path.c_str(), console, kProbeOps), FileResult::kDone);
  EXPECT_EQ(ReadFileBytes(path), content);
  EXPECT_EQ(probe.writes, 0);
  EXPECT_EQ(probe.seeks, 0);
  EXPECT_EQ(fs::last_write_time(fs::u8path(path)), before);
}

std::string Repeat(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

std::string AllByteValues() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes;
}

TEST_F(ProcessFileTest, ChangesOnlyInnerDelimiters) {
  const std::string all = AllByteValues();
  const std::string big_plain = Repeat("int x; /* one */\n", 20000);
  ExpectRewrites({
      {"empty", "", ""},
      {"shift_jis in nests", "/* \x93\xfa /* \x96\x7b */ \x8c\xea */",
       "/* \x93\xfa /  \x96\x7b *  \x8c\xea */"},
      {"second pass", "x /* a /  b *  c */ y", "x /* a /  b *  c */ y"},
      {"every byte value inside nests",
       "/*" + all + "/*" + all + "*/" + all + "*/",
       "/*" + all + "/ " + all + "* " + all + "*/"},
      {"crlf and ctrl-z", "/*\r\n\x1a/*\r\n*/\x1a\r\n*/\x1a",
       "/*\r\n\x1a/ \r\n* \x1a\r\n*/\x1a"},
      {"nul bytes", std::string("/*\0/*\0*/\0*/", 11),
       std::string("/*\0/ \0* \0*/", 11)},
      {"300 deep", Repeat("/* ", 300) + Repeat("*/ ", 300),
       "/* " + Repeat("/  ", 299) + Repeat("*  ", 299) + "*/ "},
      // Nests across the rewriter's read chunks.
      {"nests across chunks", "/*" + big_plain + "*/",
       "/*" + Repeat("int x; /  one * \n", 20000) + "*/"},
      // A banner in code before them: the nesting rewrite, which keeps no
      // stack of openers.
      {"70000 deep past a banner, across reads",
       "//****\n//****\n" + Repeat("/* ", 70000) + Repeat("*/ ", 70000),
       "//****\n//****\n/* " + Repeat("/  ", 69999) + Repeat("*  ", 69999) +
           "*/ "},
      {"nests across chunks past a banner",
       "//****\n//****\n/*" + big_plain + "*/",
       "//****\n//****\n/*" + Repeat("int x; /  one * \n", 20000) + "*/"},
  });
}

// Of its own, for its 199,998 writes: under Wine they take half a minute.
TEST_F(ProcessFileTest, ChangesOnlyInnerDelimitersOfANestOpenAcrossReads) {
  ExpectRewrites(
      {{"100000 deep, across reads",
        Repeat("/* ", 100000) + Repeat("*/ ", 100000),
        "/* " + Repeat("/  ", 99999) + Repeat("*  ", 99999) + "*/ "}});
}

// What the tool does with a file the filter would change: nothing where a
// compiler reads it clean; the filter's rewrite where a compiler reads it as
// meant; else the nesting reading's rewrite where a compiler reads that as
// meant; else nothing, with the line where to look.
TEST_F(ProcessFileTest, ChangesOnlyWhatACompilerFindsBroken) {
  const std::string refused =
      " \x82\xcd\x8f\x91\x82\xab\x8a\xb7\x82\xa6\x82\xdc\x82\xb9\x82\xf1"
      "\x82\xc5\x82\xb5\x82\xbd\x81\x42";
  const std::string never_closes =
      "\x8d\x73\x96\xda\x82\xa9\x82\xe7\x82\xcc\x83R\x83\x81\x83\x93"
      "\x83g\x82\xaa\x95\xc2\x82\xb6\x82\xc4\x82\xa2\x82\xdc\x82\xb9"
      "\x82\xf1\x81\x42\n";
  const std::string differ =
      "\x8d\x73\x96\xda\x82\xa9\x82\xe7\x81\x41\x82\x62\x83R\x83\x93"
      "\x83p\x83\x43\x83\x89\x82\xc9\x82\xcd\x83R\x83\x81\x83\x93\x83g"
      "\x82\xcc\x94\xcd\x88\xcd\x82\xaa\x88\xe1\x82\xc1\x82\xc4\x8c\xa9"
      "\x82\xa6\x82\xdc\x82\xb7\x81\x42\n";
  enum Said { kNothing, kNeverCloses, kDiffer };
  struct {
    const char* name;
    std::string before, after;  // after empty: left as it was
    Said said;
    int line;
  } cases[] = {
      // Read clean: a compiler finds nothing broken.
      {"banner", "//****\n//****\nint a; /* x */\n", "", kNothing, 0},
      {"toggle", "//*\nint a; /* x */\n//*/\n", "", kNothing, 0},
      {"glob in disabled code", "/*\nf(\"conf.d/*.conf\");\n*/\n", "", kNothing,
       0},
      {"stray opener, then a closer in a string",
       "/* see /* here */\nchar *e = \"*/\";\n", "", kNothing, 0},
      {"ends in an inner closer", "int a;\n/* x\n/* y */\n", "", kNothing, 0},
      {"crlf line ends", "int a;\r\n\r\n/* \"/*\" */\r\n", "", kNothing, 0},
      // The filter's rewrite.
      {"a nest", "x /* a /* b */ c */ y", "x /* a /  b *  c */ y", kNothing, 0},
      {"apostrophes in the nest", "/* Don't /* x */ it's */\n",
       "/* Don't /  x *  it's */\n", kNothing, 0},
      // The nesting reading's rewrite.
      {"banner before a nest",
       "//****\n//  x\n//****\nint a; /* a /* b */ c */\n",
       "//****\n//  x\n//****\nint a; /* a /  b *  c */\n", kNothing, 0},
      {"glob in code before a nest",
       "p = \"conf.d/*.conf\";\n/* a /* b */ c */\n",
       "p = \"conf.d/*.conf\";\n/* a /  b *  c */\n", kNothing, 0},
      {"toggle before a nest", "//*\nf();\n//*/\n/* a /* b */ c */\n",
       "//*\nf();\n//*/\n/* a /  b *  c */\n", kNothing, 0},
      {"a later nest past a string",
       "/* a /* b */ */\n\"/*\"\n/* c /* d */ */ x\n\"*/\"\n",
       "/* a /  b *  */\n\"/*\"\n/* c /  d *  */ x\n\"*/\"\n", kNothing, 0},
      // Refused: the nesting reading's comment never closes.
      {"stray opener in a nest",
       "/* see /* below */\nint f(void);\n/*\nint g(void) { return 0; /* zero "
       "*/ }\n*/\n",
       "", kNeverCloses, 1},
      {"banner inside a nest", "/* old:\n//****\nf(); /* x */\n*/\n", "",
       kNeverCloses, 1},
      {"two banners inside a nest",
       "/* old:\n//****\n//  f\n//****\nf(); /* x */\n*/\n", "", kNeverCloses,
       2},
      {"two banners, crlf",
       "/* old:\r\n//****\r\n//  f\r\n//****\r\nf(); /* x */\r\n*/\r\n", "",
       kNeverCloses, 2},
      {"two banners, cr", "/* old:\r//****\r//  f\r//****\rf(); /* x */\r*/\r",
       "", kNeverCloses, 2},
      // Refused: both rewrites would leave the build broken elsewhere. Here
      // both end the comment at the spliced closer and leave " c */" in
      // code.
      {"spliced closer", "/* a /* b */ *\\\n/ c */\n", "", kDiffer, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedOutput captured;
    Console watched(captured.Stream(), ConsoleEncoding::kShiftJis);
    std::string path = dir.PathOf("decided.c");
    WriteFileBytes(path, c.before);
    probe = Probe();
    EXPECT_EQ(ProcessFile(path.c_str(), watched, kProbeOps),
              c.said != kNothing ? FileResult::kRefused
              : c.after.empty()  ? FileResult::kDone
                                 : FileResult::kRewritten);
    const std::string& after = c.after.empty() ? c.before : c.after;
    EXPECT_EQ(ReadFileBytes(path), after);
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
      changed += after[i] != c.before[i];
    EXPECT_EQ(probe.writes, changed);
    if (c.after.empty() && c.said == kNothing) {
      EXPECT_EQ(probe.reads, 1) << "a file of one chunk that reads clean";
      EXPECT_EQ(probe.seeks, 0);
    }
    EXPECT_EQ(captured.Bytes(),
              c.said == kNothing
                  ? std::string()
                  : "\x83t\x83@\x83\x43\x83\x8b " + path + refused +
                        std::to_string(c.line) +
                        (c.said == kDiffer ? differ : never_closes));
  }
}

// A file that reads clean is read once from start to end, also past its
// first chunk, where the filter's first change lies in that chunk; a change
// further on takes the reading back to the start.
TEST_F(ProcessFileTest, ReadsACleanFileOnceWhereItsFirstChunkHasTheChange) {
  const std::string filler(300 * 1024, 'x');
  struct {
    const char* name;
    std::string text;
    int seeks;
  } cases[] = {
      {"change in the first chunk",
       "//****\n//****\n" + filler + "\n/* ok */\n", 0},
      {"change further on", filler + "\n//****\n//****\n/* ok */\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    probe = Probe();
    EXPECT_EQ(Rewrite(c.text), c.text);
    EXPECT_EQ(probe.seeks, c.seeks);
    EXPECT_EQ(probe.writes, 0);
  }
  EXPECT_EQ(output.Bytes(), "");
}

// ProcessFile against the plain form of the whole decision, on random
// files made of pieces in every style: every byte after, and every console
// line.
template <typename MakeText>
void DecideAsThePlainFormOn(const MakeText& make_text, std::mt19937 random,
                            const std::string& path, int most_rare) {
  int actions[4] = {};
  for (int round = 0; round < 36000; ++round) {
    const std::string text = make_text(random);
    const decision_model::Decision model = decision_model::Decide(text);
    ++actions[model.action];

    CapturedOutput captured, expected;
    Console watched(captured.Stream(), ConsoleEncoding::kShiftJis);
    Console told(expected.Stream(), ConsoleEncoding::kShiftJis);
    if (model.action == decision_model::Decision::kRefuse) {
      if (model.refusal.outcome == CheckResult::kCommentsDiffer) {
        told.CommentsDiffer(path.c_str(), model.line);
      } else {
        told.CommentNeverCloses(path.c_str(), model.line);
      }
    }
    WriteFileBytes(path, text);
    EXPECT_EQ(ProcessFile(path.c_str(), watched),
              model.action == decision_model::Decision::kRefuse
                  ? FileResult::kRefused
              : model.after != text ? FileResult::kRewritten
                                    : FileResult::kDone);
    ASSERT_EQ(ReadFileBytes(path), model.after)
        << ::testing::PrintToString(text);
    ASSERT_EQ(captured.Bytes(), expected.Bytes())
        << ::testing::PrintToString(text);
  }
  for (int count : actions) {
    EXPECT_GT(count, most_rare)
        << "left, filter's, nesting, refused: " << actions[0] << " "
        << actions[1] << " " << actions[2] << " " << actions[3];
  }
}

template <std::size_t kCount>
void DecideAsThePlainForm(const char* const (&pieces)[kCount],
                          std::mt19937 random, const std::string& path,
                          int most_rare) {
  DecideAsThePlainFormOn(
      [&pieces](std::mt19937& r) {
        return RandomPiecesInGroups(r, pieces, 24);
      },
      random, path, most_rare);
}

TEST_F(ProcessFileTest, DecidesAsThePlainFormOnRandomFiles) {
  static const char* const kPieces[] = {
      "/*", "*/", "/*", "*/", "/* a /* b */ c */", "//****", "//*", "//*/",
      "\"d/*.c\"", "\"*/\"", "//", "\"", "'", "1'0", "\\\n", "\n", "\r\n", "\r",
      " ", "x", "*", "/", "\x95\x5c", "\xe8\xa1\xa8",
      // What the rules after the comparison look at, and more nests.
      "*/*", "*//", "\\ \n", "don't", "/* x /* y */ */\n", "/* x /* y */ */\n",
      "/* c /* d */ e */",
      // A closer held as text before a stray opener.
      "// end */\n", "/* see /* below */"};
  DecideAsThePlainForm(kPieces, std::mt19937(1226), dir.PathOf("random.c"),
                       250);
}

// Directives: "*/" as a define's tokens, header names, skipped groups,
// around nests and stray openers.
TEST_F(ProcessFileTest, DecidesAsThePlainFormOnRandomFilesWithDirectives) {
  static const char* const kPieces[] = {"/*",
                                        "*/",
                                        "*/",
                                        "/* a /* b */ c */",
                                        "/* see /* ",
                                        "\n",
                                        " ",
                                        "x",
                                        "'",
                                        "\"",
                                        "//",
                                        "\n#define E ",
                                        "\n#if 0\n",
                                        "\n#if 1\n",
                                        "\n#else\n",
                                        "\n#elif 0\n",
                                        "\n#endif\n",
                                        "\n#ifdef A\n",
                                        "#include <",
                                        ">",
                                        "\n# /* c */ ",
                                        "\n#elif 1\n",
                                        "\n#if __has_include(<",
                                        "\xEF\xBB\xBF"};
  DecideAsThePlainForm(kPieces, std::mt19937(1225), dir.PathOf("random.c"),
                       100);
}

TEST_F(ProcessFileTest, DecidesAsThePlainFormOnRandomFilesWithRawStrings) {
  static const char* const kPieces[] = {
      "R\"(", ")\"", "R\"x(", ")x\"", "u8R\"", "xR\"(",
      "(",    ")",   "\"",    "/*",   "*/",    "/* a /* b */ c */",
      "//*",  "//",  "\\\n",  "\n",   " ",     "x",
      "*",    "/",   "R",     ";"};
  DecideAsThePlainForm(kPieces, std::mt19937(1804), dir.PathOf("random.c"),
                       100);
}

// Deep nests whose levels hold quotes, "//", line ends and skipped groups:
// readings that wait level by level, some only once a line end ends a
// quote, and that read on as the nest closes. Now and then a closer too
// few or too many.
TEST_F(ProcessFileTest, DecidesAsThePlainFormOnRandomDeepNests) {
  static const char* const kFillers[] = {
      " a ", " a ", " ", "\"",     "'",         "//",        "\n",
      "x",   "*",   "/", "\"*/\"", "\n#if 0\n", "\n#endif\n"};
  auto deep_nest = [](std::mt19937& random) {
    // Mostly one of two fillers, in half the texts: levels alike, but for
    // a few.
    const std::string usual[] = {RandomPieces(random, kFillers, 3),
                                 RandomPieces(random, kFillers, 3)};
    const bool alike = std::uniform_int_distribution<int>(0, 1)(random);
    auto fill = [&](std::string* text) {
      const int pick = std::uniform_int_distribution<int>(0, 5)(random);
      *text += alike && pick < 5 ? usual[pick % 2]
                                 : RandomPieces(random, kFillers, 3);
    };
    std::string text =
        std::uniform_int_distribution<int>(0, 1)(random) ? "//****\n" : "";
    const int depth = std::uniform_int_distribution<int>(1, 12)(random);
    for (int level = 0; level < depth; ++level) {
      text += "/*";
      fill(&text);
    }
    int closers = depth;
    switch (std::uniform_int_distribution<int>(0, 7)(random)) {
      case 0:
        --closers;
        break;
      case 1:
        ++closers;
        break;
      default:
        break;
    }
    for (int level = 0; level < closers; ++level) {
      text += "*/";
      fill(&text);
    }
    return text;
  };
  DecideAsThePlainFormOn(deep_nest, std::mt19937(2731), dir.PathOf("random.c"),
                         100);
}

// A UTF-16 file, in either order, comes out as the UTF-16 form of what its
// text gives as UTF-8, with the same console lines: each decision is made
// on its units.
TEST_F(ProcessFileTest, TreatsUtf16FilesAsTheirText) {
  static const char* const kPieces[] = {"/*",
                                        "*/",
                                        "/* a /* b */ c */",
                                        "//****",
                                        "//*",
                                        "\"d/*.c\"",
                                        "\"*/\"",
                                        "//",
                                        "\"",
                                        "'",
                                        "1'0",
                                        "1'ã'",
                                        "\\\n",
                                        "\n",
                                        "\r\n",
                                        " ",
                                        "x",
                                        "*",
                                        "/",
                                        "â¨¯",
                                        "æ¥",
                                        "ð",
                                        "R\"(",
                                        ")\"",
                                        "/* x /* y */ */\n",
                                        "/* x /* y */ */\n"};
  std::mt19937 random(1806);
  const std::string path = dir.PathOf("random.c");
  int changed = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string text = RandomPieces(random, kPieces, 20);
    ASSERT_TRUE(IsValidUtf8(text));
    WriteFileBytes(path, text);
    CapturedOutput as_utf8;
    Console utf8_console(as_utf8.Stream(), ConsoleEncoding::kShiftJis);
    const FileResult result = ProcessFile(path.c_str(), utf8_console);
    const std::string after = ReadFileBytes(path);
    changed += after != text;
    refused += result == FileResult::kRefused;
    for (SourceForm form :
         {SourceForm::kUtf16LittleEndian, SourceForm::kUtf16BigEndian}) {
      SCOPED_TRACE(NameOf(form));
      WriteFileBytes(path, InForm(text, form));
      CapturedOutput as_utf16;
      Console utf16_console(as_utf16.Stream(), ConsoleEncoding::kShiftJis);
      EXPECT_EQ(ProcessFile(path.c_str(), utf16_console), result);
      ASSERT_EQ(ReadFileBytes(path), InForm(after, form))
          << ::testing::PrintToString(text);
      ASSERT_EQ(as_utf16.Bytes(), as_utf8.Bytes())
          << ::testing::PrintToString(text);
    }
  }
  EXPECT_GT(changed, 300);
  EXPECT_GT(refused, 150);
}

// Every pass reads the file again, up to finding the innermost opener and
// counting lines for a refusal; a failed read in any of them is reported,
// and nothing is written.
TEST_F(ProcessFileTest, ReportsAReadErrorInEveryPass) {
  // Read 0 finds the first change, and the reading for marks goes on from
  // that chunk; 1 is the filter's check, 2 the nesting reading's, 3 finds
  // the innermost opener and 4 counts lines.
  const std::string text = "/* old:\n//****\n//  f\n//****\nf(); /* x */\n*/\n";
  for (int read = 0; read <= 4; ++read) {
    SCOPED_TRACE(read);
    SetUp();
    CapturedOutput captured;
    Console watched(captured.Stream(), ConsoleEncoding::kShiftJis);
    std::string path = dir.PathOf("file.c");
    WriteFileBytes(path, text);
    probe.fail_read_at = read;
    EXPECT_EQ(ProcessFile(path.c_str(), watched, kProbeOps),
              FileResult::kUnfinished);
    EXPECT_EQ(ReadFileBytes(path), text);
    EXPECT_EQ(captured.Bytes(), Unfinished(path));
    EXPECT_EQ(probe.writes, 0);
  }
}

// Comments the rewrite leaves alone are not checked, whatever a compiler
// makes of them; a Shift_JIS string with a 0x5C trail byte reads right.
TEST_F(ProcessFileTest, RewritesWhereOnlyUnchangedCommentsAreMisread) {
  struct {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"opener in a line comment", "// f(); /* note */\n/* a /* b */ */\n",
       "// f(); /* note */\n/* a /  b *  */\n"},
      {"comment in a string", "s = \"/*-x-*/\";\n/* a /* b */ */\n",
       "s = \"/*-x-*/\";\n/* a /  b *  */\n"},
      {"shift_jis string ending in 0x5c", "s = \"\x95\x5c\"; /* a /* b */ */\n",
       "s = \"\x95\x5c\"; /* a /  b *  */\n"},
      {"utf-8 text",
       "/* \xe8\xa1\xa8 /* \xe3\x82\xbd */ */ s = \"\xe8\xa1\xa8\";",
       "/* \xe8\xa1\xa8 /  \xe3\x82\xbd *  */ s = \"\xe8\xa1\xa8\";"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rewrite(c.before), c.after);
  }
  EXPECT_EQ(output.Bytes(), "");
}

TEST_F(ProcessFileTest, ReportsPathsThatAreNotRegularFiles) {
  std::string missing = dir.PathOf("missing.c");
  std::vector<std::string> paths = {missing, dir.PathOf("")};
#ifdef _WIN32
  paths.insert(paths.end(), {"NUL", "CON", "nul.c", "COM1"});
#else
  paths.insert(paths.end(), {"/dev/zero", "/dev/null"});
  std::string fifo = dir.PathOf("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  paths.push_back(fifo);  // nothing writes to it: a read would block
#endif
  std::string expected;
  for (const std::string& path : paths) {
    EXPECT_EQ(ProcessFile(path.c_str(), console, kProbeOps),
              FileResult::kNotOpened)
        << path;
    expected += OpenFailed(path);
  }
  EXPECT_EQ(output.Bytes(), expected);
  EXPECT_EQ(probe.reads, 0);
  EXPECT_EQ(probe.writes, 0);
  EXPECT_FALSE(fs::exists(fs::u8path(missing)));
}

// Each failing stream call ends the file with the unfinished line. Every
// replacement made before it is whole, and nothing lands anywhere else.
TEST_F(ProcessFileTest, StopsAtTheFirstFailedStreamCall) {
  // Longer than one read, so that reading goes on after the replacements.
  const std::string tail(300000, 'x');
  const std::string before = "/* /* */ /* */ */" + tail;
  const std::string done = "/* /  *  /  *  */" + tail;
  const std::string first_only = "/* /  */ /* */ */" + tail;
  // The stream calls, counted from 0: reads 0 (to the first change), 1-3
  // (the check), then close 0 of the stream it was read by; on the stream
  // opened for update, reads 4-6 (the rewrite); seeks 0 and 1 back to the
  // start for the check and the rewrite, 2 back to reading after the first
  // chunk's writes; writes 0-3, one for each change; close 1.
  struct {
    const char* name;
    Probe faults;
    std::string after;
    int closes;  // every stream opened is closed
  } cases[] = {
      {"read at the start", FailingAt(&Probe::fail_read_at, 0), before, 1},
      {"read during the check", FailingAt(&Probe::fail_read_at, 2), before, 1},
      {"rewind for the check", FailingAt(&Probe::fail_seek_at, 0), before, 1},
      {"close of the stream it was read by",
       FailingAt(&Probe::fail_close_at, 0), before, 1},
      {"rewind for the rewrite", FailingAt(&Probe::fail_seek_at, 1), before, 2},
      {"seek back to reading", FailingAt(&Probe::fail_seek_at, 2), done, 2},
      {"write at the first change", FailingAt(&Probe::fail_write_at, 0), before,
       2},
      {"write at a later change", FailingAt(&Probe::fail_write_at, 1),
       first_only, 2},
      {"close after the writes", FailingAt(&Probe::fail_close_at, 1), done, 2},
  };
  // The same calls, by the same counts, in a UTF-16 file: its reads are
  // more, but all of them fall in the same passes.
  for (SourceForm form : kEveryForm) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in " + NameOf(form));
      std::string path = dir.PathOf("faulty.c");
      WriteFileBytes(path, InForm(before, form));
      probe = c.faults;
      CapturedOutput captured;
      Console faulty_console(captured.Stream(), ConsoleEncoding::kShiftJis);
      EXPECT_EQ(ProcessFile(path.c_str(), faulty_console, kProbeOps),
                FileResult::kUnfinished);
      EXPECT_TRUE(ReadFileBytes(path) == InForm(c.after, form))
          << "differs: " << c.name;
      EXPECT_EQ(captured.Bytes(), Unfinished(path));
      EXPECT_EQ(probe.closes, c.closes);
    }
  }
}

// A read error in a later chunk is not taken for the end of the file.
TEST_F(ProcessFileTest, ReportsAReadErrorAfterTheFirstChunk) {
  probe.fail_read_at = 1;
  std::string content = "/* /* */ */" + std::string(300000, 'x');
  Rewrite(content, FileResult::kUnfinished);  // the reading stream's read
  EXPECT_EQ(output.Bytes(), Unfinished(dir.PathOf("file.c")));
}

TEST_F(ProcessFileTest, GoesOnWithTheNextPathAfterAFailure) {
  std::string first = dir.PathOf("first.c");
  std::string second = dir.PathOf("second.c");
  WriteFileBytes(first, "/* /* */ */");
  WriteFileBytes(second, "/* /* */ */");
  probe.fail_seek_at = 0;  // only the first file's first reposition fails
  const char* paths[] = {first.c_str(), second.c_str()};
  CapturedOutput no_input;  // empty: the prompt's wait ends at once
  EXPECT_EQ(RunTool(2, paths, console, no_input.Stream(), kProbeOps), 0);
  EXPECT_EQ(ReadFileBytes(first), "/* /* */ */");
  EXPECT_EQ(ReadFileBytes(second), "/* /  *  */");
  EXPECT_NE(output.Bytes().find(Unfinished(first)), std::string::npos);
  EXPECT_EQ(output.Bytes().find(Unfinished(second)), std::string::npos);
}

// A file of any size, zeros but for texts at chosen offsets, that the
// rewriter reads and writes through its stream calls alone: offsets past
// 4 GiB with none of the bytes on a disk. The path opened stands for it.
struct VirtualFile {
  std::uint64_t size = 0;
  std::map<std::uint64_t, std::string> texts;  // by offset, apart
  std::map<std::FILE*, std::uint64_t> positions;
  std::vector<std::uint64_t> replaced;

  // The text holding offset, or null where the file holds a zero.
  std::pair<const std::uint64_t, std::string>* TextAt(std::uint64_t offset) {
    auto after = texts.upper_bound(offset);
    if (after == texts.begin()) return nullptr;
    auto& text = *std::prev(after);
    return offset - text.first < text.second.size() ? &text : nullptr;
  }
};
inline VirtualFile virtual_file;

std::size_t VirtualRead(char* buffer, std::size_t size, std::FILE* file) {
  std::uint64_t& position = virtual_file.positions[file];
  const std::uint64_t left =
      position < virtual_file.size ? virtual_file.size - position : 0;
  const std::size_t n = left < size ? static_cast<std::size_t>(left) : size;
  std::memset(buffer, 0, n);
  for (const auto& [offset, text] : virtual_file.texts) {
    const std::uint64_t from = std::max(offset, position);
    const std::uint64_t to = std::min(offset + text.size(), position + n);
    if (from < to) {
      std::memcpy(buffer + (from - position), text.data() + (from - offset),
                  static_cast<std::size_t>(to - from));
    }
  }
  position += n;
  return n;
}
bool VirtualFailed(std::FILE*) { return false; }
int VirtualSeek(std::FILE* file, std::uint64_t offset) {
  virtual_file.positions[file] = offset;
  return 0;
}
// As ReplaceByteAt: only where the byte is still the one expected, and
// never at or past the end.
int VirtualReplaceAt(std::FILE*, std::uint64_t offset, unsigned char expected,
                     unsigned char replacement) {
  auto* text = virtual_file.TextAt(offset);
  if (offset >= virtual_file.size || text == nullptr) return -1;
  char& byte = text->second[offset - text->first];
  if (static_cast<unsigned char>(byte) != expected) return -1;
  byte = static_cast<char>(replacement);
  virtual_file.replaced.push_back(offset);
  return 0;
}
int VirtualClose(std::FILE* file) {
  virtual_file.positions.erase(file);
  return std::fclose(file);
}
const StreamOps kVirtualOps = {VirtualRead, VirtualFailed, VirtualSeek,
                               VirtualReplaceAt, VirtualClose};

// A file whose reading shows more bytes than its size at the open, as a
// /proc or /sys file does (a size of 0, contents made when read), is not
// decided on: the open-failure line, and nothing written. Fewer bytes than
// the size is a file cut short since, read as it stands.
TEST_F(ProcessFileTest, DecidesNothingOnAFileThatReadsPastItsSize) {
  const std::string nest = "/* a /* b */ c */\n";
  const struct {
    std::uint64_t size;  // as the file reports it
    FileResult result;
  } cases[] = {
      {0, FileResult::kNotOpened},
      {nest.size() - 1, FileResult::kNotOpened},
      {nest.size(), FileResult::kRewritten},
      {4096, FileResult::kRewritten},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    virtual_file = VirtualFile();
    virtual_file.texts = {{0, nest}};
    virtual_file.size = nest.size();
    const std::string path = dir.PathOf("pseudo.c");  // stands for it
    WriteFileBytes(path, std::string(static_cast<std::size_t>(c.size), 'x'));
    CapturedOutput output;
    Console told_here(output.Stream(), ConsoleEncoding::kShiftJis);
    EXPECT_EQ(ProcessFile(path.c_str(), told_here, kVirtualOps), c.result);
    EXPECT_EQ(virtual_file.replaced.empty(),
              c.result == FileResult::kNotOpened);
    EXPECT_EQ(output.Bytes(), Told([&](Console& told) {
                if (c.result == FileResult::kNotOpened) {
                  told.OpenFailed(path.c_str());
                }
              }));
  }
}

// Offsets are 64-bit: nests past 4 GiB are found and written in place.
// (UTF-16's file offsets past 4 GiB: utf16_units_test; a real file of this
// size: .ci/large_file.sh.)
TEST_F(ProcessFileTest, RewritesPastFourGibibytes) {
  // Just past 4 GiB: a 32-bit offset would land 64 KiB into the zeros.
  const std::uint64_t gap = (std::uint64_t{1} << 32) + (1 << 16);
  virtual_file = VirtualFile();
  virtual_file.texts = {{0, "/* /* */ */"}, {gap, "/* /* */ */"}};
  virtual_file.size = gap + 11;
  // Stands for it, with its size: a file read past its size is not
  // decided on.
  const std::string path = dir.PathOf("huge.c");
  WriteFileBytes(path, "");
  std::filesystem::resize_file(std::filesystem::u8path(path),
                               virtual_file.size);
  EXPECT_EQ(ProcessFile(path.c_str(), console, kVirtualOps),
            FileResult::kRewritten);
  EXPECT_EQ(virtual_file.texts[0], "/* /  *  */");
  EXPECT_EQ(virtual_file.texts[gap], "/* /  *  */");
  EXPECT_EQ(virtual_file.replaced,
            (std::vector<std::uint64_t>{4, 7, gap + 4, gap + 7}));
}

}  // namespace
