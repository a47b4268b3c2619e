#include "tool/mended_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/random_c_text.h"
#include "tests/support/reading_model.h"
#include "tests/support/test_files.h"
#include "tests/support/utf16.h"
#include "tool/console.h"
#include "tool/file_text.h"
#include "tool/process_file.h"

namespace {

// The summary's line of a rewritten file, in both encodings: "a-b" for a
// comment over several lines, "a" for one on a single line.
TEST(MendedLinesTest, TheSummaryNamesEachSpanInOrder) {
  const struct {
    LineSpans spans;
    const char* utf8;
  } cases[] = {
      {{{1, 5}}, u8"  src/a.c 1-5行目\n"},
      {{{12, 12}}, u8"  src/a.c 12行目\n"},
      {{{1, 5}, {7, 7}, {40, 52}}, u8"  src/a.c 1-5、7、40-52行目\n"},
      {{{9, 10}, {10, 10}, {10, 4294967296}},
       u8"  src/a.c 9-10、10、10-4294967296行目\n"},
  };
  for (const auto& c : cases) {
    CapturedOutput output;
    Console(output.Stream(), ConsoleEncoding::kUtf8)
        .RewrittenPath("src/a.c", c.spans);
    EXPECT_EQ(output.Bytes(), c.utf8);
  }
  CapturedOutput output;
  Console(output.Stream(), ConsoleEncoding::kShiftJis)
      .RewrittenPath("src/a.c", {{1, 5}, {7, 7}, {40, 52}});
  EXPECT_EQ(output.Bytes(),
            "  src/a.c 1-5\x81\x41"
            "7\x81\x41"
            "40-52\x8d\x73\x96\xda\n");
}

// A text to mend, built piece by piece, and the offsets of the '/' that
// open and close each comment the rewrite changes.
struct Text {
  std::string text;
  std::vector<std::size_t> slashes;  // opening, closing, in pairs

  // Adds lines of code up to offset, with line end end.
  Text& PadTo(std::size_t offset, const std::string& end = "\n") {
    while (text.size() + 8 + end.size() <= offset) text += "int v;  " + end;
    text.append(offset - text.size(), ' ');
    return *this;
  }
  Text& Add(const std::string& piece) {
    text += piece;
    return *this;
  }
  // Adds a comment to mend: its '/' at open and at close in piece.
  Text& Mended(const std::string& piece, std::size_t open, std::size_t close) {
    slashes.push_back(text.size() + open);
    slashes.push_back(text.size() + close);
    return Add(piece);
  }
  LineSpans Expected() const {
    LineSpans spans;
    for (std::size_t i = 0; i < slashes.size(); i += 2) {
      spans.push_back({reading_model::LineOf(text, slashes[i]),
                       reading_model::LineOf(text, slashes[i + 1])});
    }
    return spans;
  }
};

// Where a chunk's end falls, the lines still count as in the text read
// whole: an opener's '/' that ends one chunk with its '*' in the next,
// also across a splice, a closer cut in two, a CR LF cut in two. In every
// form of the file: a UTF-16 one in characters. Files of several chunks.
TEST(MendedLinesTest, CountsAsTheWholeTextAcrossChunkEnds) {
  const std::string nest = "/* a /* b */ c */";  // its closer at 15
  for (SourceForm form : kEveryForm) {
    SCOPED_TRACE(NameOf(form));
    // The first chunk's text: the mark's two bytes, then one unit in two.
    const std::size_t end = form == SourceForm::kBytes
                                ? FileText::kChunkSize
                                : (FileText::kChunkSize - 2) / 2;
    const Text cases[] = {
        Text()
            .Mended("/* old:\n/* x */\nint k;\n*/\n", 0, 23)
            .PadTo(end - 1)
            .Mended(nest + "\n", 0, 15)
            .Add("int w;\n"),
        Text().PadTo(end - 1).Add("\n").Mended("\n" + nest, 1, 16),
        Text().PadTo(end - 10).Mended("/* old:\n/* x */\nint k;\n*/\n", 0, 23),
        Text()
            .Mended(nest, 0, 15)
            .PadTo(end - 15)
            .Mended(nest + "\n", 0, 15)
            .Mended(nest + "\n", 0, 15),
        Text()
            .PadTo(end - 1, "\r\n")
            .Add("\r\n")
            .Mended(nest + "\r\n", 0, 15)
            .Mended("/* d\r\n/* e */\r*/\r\n", 0, 15),
        // The filter's rewrite, reading no splice, would leave the spliced
        // opener broken: the nesting reading's is written. The line end of
        // the splice ends the first chunk, the '*' begins the next.
        Text()
            .Mended(nest + "\n", 0, 15)
            .PadTo(end - 3)
            .Mended("/\\\n* a /* b */\n c */\n", 0, 18),
    };
    TemporaryDirectory dir;
    const std::string path = dir.PathOf("a.c");
    for (const Text& c : cases) {
      SCOPED_TRACE(c.text.substr(end - 30, 60));
      WriteFileBytes(path, InForm(c.text, form));
      CapturedOutput output;
      Console console(output.Stream(), ConsoleEncoding::kUtf8);
      LineSpans spans = {{7, 7}};  // what a file before left
      EXPECT_EQ(ProcessFile(path.c_str(), path.c_str(), console,
                            RealStreamOps(), Found(), &spans),
                FileResult::kRewritten);
      EXPECT_EQ(output.Bytes(), "");
      EXPECT_EQ(spans, c.Expected());
    }
  }
}

// On random texts, against the rewritten text as a compiler reads it: the
// lines of each of its comments that holds a changed byte, from its opening
// '/' to its closing '/'. Line ends of each kind, splices, banners before
// nests (the nesting reading's rewrite), nests on one line and on several.
TEST(MendedLinesTest, NamesTheCommentsThatHoldTheChangesOnRandomTexts) {
  static const char* const kPieces[] = {"/*",
                                        "*/",
                                        "/* a /* b */ c */",
                                        "/* x\n/* y */\n*/",
                                        "//****\n",
                                        "\n",
                                        "\r\n",
                                        "\r",
                                        "/\\\n*",
                                        "*\\\r\n/",
                                        "x",
                                        " ",
                                        "\"*/\"",
                                        "// */\n",
                                        "/* c */"};
  std::mt19937 random(3701);
  TemporaryDirectory dir;
  const std::string path = dir.PathOf("a.c");
  int rewritten = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string before = RandomPieces(random, kPieces, 12);
    WriteFileBytes(path, before);
    CapturedOutput output;
    Console console(output.Stream(), ConsoleEncoding::kUtf8);
    LineSpans spans;
    const FileResult result = ProcessFile(path.c_str(), path.c_str(), console,
                                          RealStreamOps(), Found(), &spans);
    if (result != FileResult::kRewritten) continue;
    ++rewritten;
    const std::string after = ReadFileBytes(path);
    LineSpans expected;
    for (const reading_model::Comment& comment :
         reading_model::Read(after, SourceEncoding::kUtf8, false).comments) {
      bool holds_a_change = false;
      for (std::uint64_t i = comment.open; i <= comment.close; ++i) {
        holds_a_change = holds_a_change || before[i] != after[i];
      }
      if (!holds_a_change) continue;
      expected.push_back({reading_model::LineOf(after, comment.open),
                          reading_model::LineOf(after, comment.close)});
    }
    EXPECT_EQ(spans, expected) << ::testing::PrintToString(before);
  }
  EXPECT_GT(rewritten, 200);
}

}  // namespace
