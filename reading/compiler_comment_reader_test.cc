#include "reading/compiler_comment_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "check/clean_reading.h"
#include "reading/compiler_comment_blocks-inl.h"
#include "tests/support/chunks.h"
#include "tests/support/comment_closed_to.h"
#include "tests/support/gcc_preprocess.h"
#include "tests/support/random_c_text.h"
#include "tests/support/reading_model.h"
#include "tests/support/repeated.h"
#include "tests/support/test_events.h"
#include "tests/support/test_files.h"
#include "tests/support/vector_widths.h"

namespace {

constexpr std::uint64_t kNeverCloses = ~std::uint64_t{0};

// The comments of a text as (opening '/', closing '/'); kNeverCloses for one
// still open at the end.
using Spans = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

Spans Finish(const CompilerCommentReader& reader, Spans spans) {
  if (reader.InBlockComment()) {
    spans.emplace_back(reader.CommentStart(), kNeverCloses);
  }
  return spans;
}

// Read() over chunks whose lengths cycle from cut_seed.
Spans ReadInChunks(const std::string& text, SourceEncoding encoding,
                   unsigned cut_seed) {
  CompilerCommentReader reader(encoding);
  Spans spans;
  CommentClosedTo events([&](std::uint64_t open, std::uint64_t close) {
    spans.emplace_back(open, close);
  });
  std::size_t start = 0, cut = 1 + cut_seed % 23;
  while (start < text.size()) {
    std::size_t length = std::min(cut, text.size() - start);
    const ExactChunk chunk(text.data() + start, text.data() + start + length);
    ReadTelling(reader, chunk.begin(), chunk.end(), start, events);
    start += length;
    cut = cut * 7 % 41 + 1;
  }
  return Finish(reader, spans);
}

Spans ReadWhole(const std::string& text, SourceEncoding encoding) {
  CompilerCommentReader reader(encoding);
  Spans spans;
  CommentClosedTo events([&](std::uint64_t open, std::uint64_t close) {
    spans.emplace_back(open, close);
  });
  ReadTelling(reader, text.data(), text.data() + text.size(), 0, events);
  return Finish(reader, spans);
}

Spans ReadByteByByte(const std::string& text, SourceEncoding encoding) {
  CompilerCommentReader reader(encoding);
  Spans spans;
  CommentClosedTo events([&](std::uint64_t open, std::uint64_t close) {
    spans.emplace_back(open, close);
  });
  reader.ReadByteByByte(text.data(), text.data() + text.size(), 0, events);
  return Finish(reader, spans);
}

// The comments as the text marks them: each comment's opening '/' at its
// place in `marks` is 'O', its closing '/' is 'C'; a comment that never
// closes has no 'C'.
std::string Marks(const std::string& text, const Spans& spans) {
  std::string marks(text.size(), '.');
  for (const auto& span : spans) {
    marks[span.first] = 'O';
    if (span.second != kNeverCloses) marks[span.second] = 'C';
  }
  return marks;
}

const SourceEncoding kUtf8 = SourceEncoding::kUtf8;
const SourceEncoding kSjis = SourceEncoding::kShiftJis;

TEST(CompilerCommentReaderTest, ReadsCommentsAsACompilerDoes) {
  struct Case {
    const char* name;
    SourceEncoding encoding;
    std::string text;
    std::string marks;
  } cases[] = {
      {"plain", kUtf8, "a /* b */ c", "..O.....C.."},
      {"never closes", kUtf8, "a /* b", "..O..."},
      {"slash star slash closes nothing", kUtf8, "/*/ */", "O....C"},
      {"first closer ends it", kUtf8, "/* /* */ */", "O......C..."},
      {"line comment", kUtf8, "// /* \n/**/", ".......O..C"},
      {"line comment ended by CR alone", kUtf8, "// x\r/**/", ".....O..C"},
      {"line comment ended by CR LF", kUtf8, "// x\r\n/**/", "......O..C"},
      {"spliced line comment, LF", kUtf8, "// x\\\n/**/", ".........."},
      {"spliced line comment, CR LF", kUtf8, "// x\\\r\n/**/", "..........."},
      {"spliced line comment, CR", kUtf8, "// x\\\r/**/", ".........."},
      {"blank after the backslash is no splice", kUtf8, "// x\\ \n/**/",
       ".......O..C"},
      {"splice inside the opener, LF", kUtf8, "/\\\n* x */", "O.......C"},
      {"splice inside the opener, CR LF", kUtf8, "/\\\r\n* x */", "O........C"},
      {"splice inside the opener, CR", kUtf8, "/\\\r* x */", "O.......C"},
      {"splice inside the closer", kUtf8, "/* x *\\\n/", "O.......C"},
      {"two splices inside the closer", kUtf8, "/* *\\\n\\\r\n/", "O........C"},
      {"splice makes a line comment", kUtf8, "/\\\n/ /* x */\n",
       "............."},
      {"one pass: a backslash left by a splice splices nothing", kUtf8,
       "// \\\\\n\n/**/", ".......O..C"},
      {"string", kUtf8, "\"/*\" /**/", ".....O..C"},
      {"escaped quote", kUtf8, "\"\\\"/*\" /**/", ".......O..C"},
      {"escaped backslash", kUtf8, "\"\\\\\" /**/", ".....O..C"},
      {"string ended by a line end", kUtf8, "\"abc\n/**/", ".....O..C"},
      {"string ended by CR alone", kUtf8, "\"abc\r/**/", ".....O..C"},
      {"a splice after an escaping backslash", kUtf8, "\"a\\\\\n/**/\" /**/",
       "...........O..C"},
      {"spliced string goes on", kUtf8, "\"a\\\n/**/\" /**/", "..........O..C"},
      {"character constant", kUtf8, "'/*' /**/", ".....O..C"},
      {"character constant ended by a line end", kUtf8, "'/*\n/**/",
       "....O..C"},
      {"digit separator", kUtf8, "1'000 /**/ '/*'", "......O..C....."},
      {"separator before a letter", kUtf8, "0x1'f /**/", "......O..C"},
      {"no separator before a blank", kUtf8, "1' /**/", "......."},
      {"quote after an identifier", kUtf8, "a1' /**/", "........"},
      {"prefixed character constant", kUtf8, "L'/*' /**/", "......O..C"},
      {"pp-number from a dot", kUtf8, ".5'1 /**/", ".....O..C"},
      {"dot after an identifier", kUtf8, "a.5'1 /**/", "......O..C"},
      {"sign after an exponent", kUtf8, "1e+'a /**/", "......O..C"},
      {"sign after a hex exponent", kUtf8, "0x1p-3'0 /**/", ".........O..C"},
      {"sign ends a number without exponent", kUtf8, "1+5'0 /**/",
       "......O..C"},
      {"sign after another letter is no exponent", kUtf8, "1a+'/' /**/",
       ".......O..C"},
      {"separator split by a splice", kUtf8, "1'\\\n0 /**/", "......O..C"},
      {"identifier with a dollar", kUtf8, "$1'/**/", "......."},
      {"number through utf-8", kUtf8, "1\xc3\xa9'a /**/", "......O..C"},
      {"shift_jis string ending in a 5c trail", kSjis, "\"\x95\x5c\" /**/ x",
       ".....O..C.."},
      {"shift_jis line comment ending in a 5c trail", kSjis,
       "// \x83\x5c\n/**/", "......O..C"},
      {"shift_jis character constant with a 5c trail", kSjis, "'\x94\x5c' /**/",
       ".....O..C"},
      {"the same bytes as utf-8 escape the quote", kUtf8,
       "\"\x95\x5c\" /**/ \"", "..........."},
      {"lead byte without a trail", kSjis, "\"\x95\" /**/", "....O..C"},
      {"lead byte then a lead byte as trail", kSjis, "\"\x81\x81\x5c\" /**/",
       ".........."},
      {"shift_jis in a number", kSjis, "1\x95\x5c'a /**/", "......O..C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.marks.size(), c.text.size());
    Spans spans = ReadWhole(c.text, c.encoding);
    EXPECT_EQ(Marks(c.text, spans), c.marks);
    EXPECT_EQ(ReadByteByByte(c.text, c.encoding), spans);
    for (unsigned seed = 0; seed < 23; ++seed) {
      EXPECT_EQ(ReadInChunks(c.text, c.encoding, seed), spans) << seed;
    }
  }
}

// The lines of the "*/" in code that close nothing, as the reader tells
// them.
struct StrayLines : TestEvents {
  explicit StrayLines(const std::string& text) : text(text) {}
  void StarSlashInCode(std::uint64_t slash) override {
    lines += std::to_string(reading_model::LineOf(text, slash)) + " ";
  }
  const std::string& text;
  std::string lines;
};

// What a compiler takes from directive lines: a "*/" on a line where it is
// two tokens, or in a group skipped for certain, closes nothing that
// breaks the build, and a header name holds no comment. The same from the
// plain form with either rule, the walk over chunks of every size with
// each vector width, and the plain model.
TEST(CompilerCommentReaderTest, ReadsDirectiveLinesAsACompilerDoes) {
  struct {
    const char* name;
    std::string text;
    std::string stray_lines;  // of each "*/" told, in order
  } cases[] = {
      {"a define's tokens", "#define END */\n*/", "2 "},
      {"comments before and inside the '#'", "/* c */ # /* d */ define E */",
       ""},
      {"a comment over lines at the line's start", "/*\n*/ #define E */", ""},
      {"code before such a comment", "int b; /*\n*/ #define E */", "2 "},
      {"a directive goes on past a comment's line end",
       "#define A 1 /* a\n b */ */\n*/", "3 "},
      {"a splice goes on", "#define A \\\n */\n*/", "3 "},
      {"each of the token lines",
       "#undef X */\n#pragma */\n#error */\n#warning */\n#ident */\n"
       "#sccs */\n#assert */\n#unassert */\n#ifdef X */\n#endif */\n"
       "#ifndef Y */\n#else */\n#endif */\n#include_next <a> */\n"
       "#import \"b\" */\n#include */",
       ""},
      {"other directives", "#line 1 */\n# */\n#defined */\n#if x */\n#endif",
       "1 2 3 4 "},
      {"a header name", "#include <a/*b.h>\n*/", "2 "},
      {"a header name whose line ends first", "#include <a/*b.h\n*/", "2 "},
      {"a header name after comments", "# include /* c */ <*/x.h> */\n*/",
       "2 "},
      {"no header name in a define", "#define H <a/*b.h>\n*/", ""},
      {"an #if 0 group", "#if 0\n*/\n#endif\n*/", "4 "},
      {"the #else of an #if 1", "#if 1\n*/\n#else\n*/\n#endif\n*/", "2 6 "},
      {"the #else of an #if 0 is compiled",
       "#if 0\n#if 1\n#endif\n*/\n#else\n*/\n#endif", "6 "},
      {"an #elif after an #if 1", "#if 1\n#elif 1 */\n*/\n#endif", ""},
      {"an #elif after an #if 0 is read", "#if 0\n#elif x */\n#endif", "2 "},
      {"an #elif 0 group",
       "#ifdef X\n*/\n#elif 0 /* c */\n*/\n#else\n*/\n#endif", "2 6 "},
      {"an #elif 0 after an #if 0",
       "#if 0\n#elif 0 // c\n*/\n#elif 1\n*/\n#endif", "5 "},
      {"an #elif 0 after an #if 1", "#if 1\n#elif 0\n*/\n#else\n*/\n#endif",
       ""},
      {"an #elif whose 0 is not alone",
       "#ifdef X\n#elif 0 || Y\n*/\n#elif 00\n*/\n#elifdef Z\n*/\n#endif",
       "3 5 7 "},
      {"an #elif 0 nested in an #elif 0 group",
       "#ifdef X\n#elif 0\n#if Y\n#elif 0\n#else\n*/\n#endif\n*/\n#endif\n*/",
       "10 "},
      {"an #elifdef after an #if 1", "#if 1\n#elifdef X */\n*/\n#endif", ""},
      {"an #elifndef after an #if 0 is compiled",
       "#if 0\n*/\n#elifndef X */\n*/\n#endif", "4 "},
      {"a group nested in a skipped one",
       "#if 1\n#else\n#if 1\n#endif\n*/\n#endif\n*/", "7 "},
      {"comments around the digit",
       "#if 0 // c\n*/\n#endif\n#if /**/ 1 /* c\n */\n#else\n*/\n#endif", ""},
      {"conditions taken as compiled",
       "#ifdef NEVER\n*/\n#endif\n#if 00\n*/\n#endif\n#if 0x\n*/\n"
       "#endif\n#if (0)\n*/\n#endif\n#if0\n*/\n#endif\n#if 0 1\n*/\n#endif",
       "2 5 8 11 14 17 "},
      {"no directive inside a comment, a literal or after code",
       "/* #if 0 */\n*/\n\"#if 0\"\n*/\nx #if 0\n*/\n// #if 0\n*/", "2 4 6 8 "},
      {"a spliced name", "#\\\nif 0\n*/\n#endif", ""},
      {"an #endif with none open", "#endif\n#else\n*/", "3 "},
      {"a line ends at a cut-off literal", "#define Q '\n*/", "2 "},
      {"the groups after an #elif 1",
       "#ifdef X\n*/\n#elif 1\n*/\n#elif Y\n*/\n#else\n*/\n#endif\n*/",
       "2 4 10 "},
      {"an #elif 1 after an #if 0", "#if 0\n*/\n#elif 1\n*/\n#else\n*/\n#endif",
       "4 "},
      {"an #elif 1 and more", "#ifdef X\n#elif 1 + 0\n#else\n*/\n#endif", "4 "},
      {"an #elif 1 in a skipped group",
       "#if 0\n#ifdef X\n#elif 1\n#else\n#endif\n#else\n*/\n#endif", "7 "},
      {"an #if 0 past 64 levels",
       Repeated("#if 1\n", 65) + "#if 0\n*/\n#elif 0\n*/\n#else\n*/\n" +
           Repeated("#endif\n", 66),
       "71 "},
      {"an #else past 64 levels is taken as compiled",
       Repeated("#if 1\n", 65) + "#else\n*/\n" + Repeated("#endif\n", 65),
       "67 "},
      {"header names of __has_include and __has_include_next",
       "#if __has_include(<a*/b.h>)\n#elif __has_include_next ( /**/ <c*/d>)\n"
       "#endif\n#if X && __has_include(<e*/f>) || "
       "__has_include(<g*/h>)\n#endif",
       ""},
      {"no __has_include: in a word, without a parenthesis, another name",
       "#if x__has_include(<a*/b.h>)\n#endif\n#if __has_include <a*/b>\n"
       "#endif\n#if __has_includes(<a*/b>)\n#endif\n#define "
       "__has_include(<a*/b>)"
       "\n#if __has_include(x) < a*/b\n#endif",
       "1 3 5 8 "},
      {"__has_include cut by a splice, or after one, or after a comment",
       "#if __has_\\\ninclude(<a*/b>)\n#endif\n#if X \\\n || "
       "__has_include(<c*/d>)\n#endif\n#if X /* c\n */ || __has_include"
       "(<e*/f>)\n#endif\n#if X /**/ || __has_include \\\n(<g*/h>)\n#endif",
       ""},
      {"no header name of __has_include in a skipped group",
       "#if 0\n#if __has_include(<a/*b.h>)\n#endif\n#endif\n*/\n*/", ""},
      {"a UTF-8 byte-order mark before a directive",
       "\xEF\xBB\xBF#define E */\n*/", "2 "},
      {"a byte-order mark cut short, or not at the start",
       "\xEF\xBB#define E */\nx\n\xEF\xBB\xBF#define E */", "1 3 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const reading_model::Reading model =
        reading_model::Read(c.text, kUtf8, false);
    std::string modelled;
    for (std::uint64_t slash : model.stray_closers) {
      modelled += std::to_string(reading_model::LineOf(c.text, slash)) + " ";
    }
    EXPECT_EQ(modelled, c.stray_lines);
    Spans model_spans;
    for (const auto& comment : model.comments) {
      model_spans.emplace_back(comment.open,
                               comment.close == reading_model::kToTheEnd
                                   ? kNeverCloses
                                   : comment.close);
    }
    EXPECT_EQ(ReadByteByByte(c.text, kUtf8), model_spans);
    for (CommentRule rule :
         {CommentRule::kFirstCloser, CommentRule::kNesting}) {
      CompilerCommentReader plain(kUtf8, rule);
      StrayLines expected(c.text);
      plain.ReadByteByByte(c.text.data(), c.text.data() + c.text.size(), 0,
                           expected);
      plain.EndText(expected);
      EXPECT_EQ(expected.lines, c.stray_lines);
    }
    WithEachVectorWidth([&] {
      for (std::size_t piece = 1; piece <= c.text.size(); ++piece) {
        CompilerCommentReader chunked(kUtf8);
        StrayLines got(c.text);
        for (std::size_t at = 0; at < c.text.size(); at += piece) {
          const ExactChunk chunk(
              c.text.data() + at,
              c.text.data() + std::min(at + piece, c.text.size()));
          ReadTelling(chunked, chunk.begin(), chunk.end(), at, got);
        }
        chunked.EndText(got);
        ASSERT_EQ(got.lines, c.stray_lines) << "pieces of " << piece;
      }
    });
  }
}

// Each literal cut off, as the line it is cut off at and whether GCC only
// warns of it ('w') or rejects it ('f'); "end" for the end of the text.
struct CutOffs : ReadingEvents {
  explicit CutOffs(const std::string& text) : text(text) {}
  void LiteralCutOff(std::uint64_t where) {
    told += std::to_string(reading_model::LineOf(text, where)) +
            (reader->CutOffWarnsOnly() ? "w " : "f ");
  }
  const std::string& text;
  const CompilerCommentReader* reader = nullptr;
  std::string told;
};

// A quote cut off where GCC only warns and compiles the file is told so;
// a header name cut off is a fault. From the plain form, the walk over
// chunks of every size with each vector width, the plain model and the
// clean reading alike.
TEST(CompilerCommentReaderTest, TellsWhichCutOffLiteralsGccOnlyWarnsOf) {
  struct {
    const char* name;
    std::string text;
    std::string cut_offs;
    bool header_cut_off;
  } cases[] = {
      {"a define line, then code", "#define Q don't\n'x\n", "1w 2f ", false},
      {"each line GCC reads as tokens",
       "#undef 'a\n#pragma \"b\n#error 'c\n#warning 'd\n#ident 'e\n#sccs 'f\n"
       "#assert 'g\n#unassert 'h\n#ifdef 'i\n#ifndef 'j\n#elifdef 'k\n"
       "#elifndef 'l\n#else 'm\n#endif 'n\n",
       "1w 2w 3w 4w 5w 6w 7w 8w 9w 10w 11w 12w 13w 14w ", false},
      {"lines GCC rejects it on",
       "#include \"a\n#if 'b\n#elif 'c\n#line 'd\n# 'e\n#defined 'f\nx 'g\n"
       "/**/ #define X\n'h\n",
       "1f 2f 3f 4f 5f 6f 7f 9f ", false},
      {"a define line carried on by a comment", "#define A /* x\n */ 'b\n",
       "2w ", false},
      {"skipped groups",
       "#if 0\n'a\n#else\n'b\n#endif\n#if 1\n'c\n#elif 1\n\"d\n#endif\n",
       "2w 4f 7f 9w ", false},
      {"a broken raw string on a define line", "#define R R\"a b\"\n'c",
       "1f endf ", false},
      {"a quote on a define line at the end", "#define Q 'a", "endw ", false},
      {"a quote in code at the end", "#if 0\n#endif\n'a", "endf ", false},
      {"a raw string in a skipped group at the end", "#if 0\nR\"x(", "endf ",
       false},
      {"an include's header name cut off", "#include <a\nint x;", "", true},
      {"a header name of __has_include cut off", "#if __has_include(<a\n#endif",
       "", true},
      {"header names cut off in a skipped group",
       "#if 0\n#include <a\n#if __has_include(<b\n#endif\n#endif", "", false},
      {"header names that close",
       "#include <a> 'b\n#if __has_include(<c>)\n#endif", "1f ", false},
  };
  auto ends = [](const CompilerCommentReader& reader, const std::string& told) {
    if (!reader.InLiteral()) return told;
    return told + (reader.OpenLiteralWarnsOnly() ? "endw " : "endf ");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CompilerCommentReader plain(kUtf8);
    CutOffs expected(c.text);
    expected.reader = &plain;
    plain.ReadByteByByte(c.text.data(), c.text.data() + c.text.size(), 0,
                         expected);
    EXPECT_EQ(ends(plain, expected.told), c.cut_offs);
    plain.EndText(expected);
    EXPECT_EQ(plain.HeaderNameCutOff(), c.header_cut_off);

    const reading_model::Reading model =
        reading_model::Read(c.text, kUtf8, false);
    std::string modelled;
    for (const reading_model::Literal& literal : model.literals) {
      if (!literal.cut_off) continue;
      modelled +=
          literal.end == c.text.size()
              ? std::string("end")
              : std::to_string(reading_model::LineOf(c.text, literal.end));
      modelled += literal.warned ? "w " : "f ";
    }
    EXPECT_EQ(modelled, c.cut_offs);
    CleanReading clean;
    clean.Feed(c.text.data(), c.text.data() + c.text.size());
    const bool fault =
        c.header_cut_off || c.cut_offs.find('f') != std::string::npos;
    EXPECT_EQ(clean.Finish().literal_cut_off, fault);
    EXPECT_EQ(model.literal_cut_off, fault);

    WithEachVectorWidth([&] {
      for (std::size_t piece = 1; piece <= c.text.size(); ++piece) {
        CompilerCommentReader chunked(kUtf8);
        CutOffs got(c.text);
        got.reader = &chunked;
        for (std::size_t at = 0; at < c.text.size(); at += piece) {
          const ExactChunk chunk(
              c.text.data() + at,
              c.text.data() + std::min(at + piece, c.text.size()));
          chunked.Read(chunk.begin(), chunk.end(), at, got);
        }
        ASSERT_EQ(ends(chunked, got.told), c.cut_offs) << "pieces of " << piece;
        chunked.EndText(got);
        ASSERT_EQ(chunked.HeaderNameCutOff(), c.header_cut_off)
            << "pieces of " << piece;
      }
    });
  }
}

}  // namespace

namespace {

// Read() in two chunks cut at cut, against the reading one character at a
// time; also the literal or the line comment, with its start, that the
// reading ends in.
std::string ReadCutAt(const std::string& text, SourceEncoding encoding,
                      std::size_t cut) {
  CompilerCommentReader reader(encoding);
  Spans spans;
  CommentClosedTo events([&](std::uint64_t open, std::uint64_t close) {
    spans.emplace_back(open, close);
  });
  const ExactChunk first(text.data(), text.data() + cut);
  const ExactChunk second(text.data() + cut, text.data() + text.size());
  ReadTelling(reader, first.begin(), first.end(), 0, events);
  ReadTelling(reader, second.begin(), second.end(), cut, events);
  return Marks(text, Finish(reader, spans)) +
         (reader.InLiteral() ? " literal" : "") +
         (reader.InLineComment()
              ? " line from " + std::to_string(reader.CommentStart())
              : "");
}
std::string ReadEachByte(const std::string& text, SourceEncoding encoding) {
  CompilerCommentReader reader(encoding);
  Spans spans;
  CommentClosedTo events([&](std::uint64_t open, std::uint64_t close) {
    spans.emplace_back(open, close);
  });
  reader.ReadByteByByte(text.data(), text.data() + text.size(), 0, events);
  return Marks(text, Finish(reader, spans)) +
         (reader.InLiteral() ? " literal" : "") +
         (reader.InLineComment()
              ? " line from " + std::to_string(reader.CommentStart())
              : "");
}

// The runs the reading takes whole end at stops that may fall anywhere: at
// the last byte of a block or of a chunk, or just past it. Each case moves
// across every such place and is cut into two chunks at every offset, with
// each vector width.
TEST(CompilerCommentReaderTest, TakesStopsAcrossEveryBoundary) {
  struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a // whose slashes part", "a //x\r\nb /**/"},
      {"line comments one after another", "//****\r\n//**\r\n//\nx/**/"},
      {"a line comment at the end", "//****\r\n//**\r\n// x"},
      {"a CR and its LF apart", "// x\r\n/* y */"},
      {"a CR alone ends a line comment", "// x\ry /**/"},
      {"a backslash before a letter", "//! \\brief\r\n/**/"},
      {"a backslash before a line end", "// a \\\r\n b /* c */"},
      {"two backslashes", "// a \\\\\n/**/ \"\\\\\\\n\" /**/"},
      {"a run of stars before the closer", "/* ** ***/ c /***/"},
      {"a star and a spliced slash", "/* **\\\n/ c */"},
      {"escapes in literals", "\"a\\\"b /*\" 'c' '\\'' /**/"},
      {"a quote after a number", "x = 1'000; y = 'a'; /**/"},
      {"a raw string", "R\"x( */ )\" )x\" /**/"},
      {"a shift_jis pair ending in 0x5c",
       "// \x95\x5c\n/**/ \"\x95\x5c\" /**/"},
      {"0x92 and its trail", "// channel\x92s\r\n/**/"},
  };
  WithEachVectorWidth([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      for (std::size_t shift = 0; shift <= 70; ++shift) {
        const std::string text = std::string(shift, 'x') + " " + c.text;
        for (SourceEncoding encoding : {kUtf8, kSjis}) {
          const std::string expected = ReadEachByte(text, encoding);
          for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            ASSERT_EQ(ReadCutAt(text, encoding, cut), expected)
                << "shift " << shift << ", cut " << cut << ", "
                << (encoding == kUtf8 ? "utf-8" : "shift_jis");
          }
        }
      }
    }
  });
}

// The skipping walk, over chunks cut anywhere, against the reading one
// character at a time.
TEST(CompilerCommentReaderTest, SkippingMatchesByteByByteOnRandomTexts) {
  WithEachVectorWidth([] {
    std::mt19937 random(20261222);
    for (int round = 0; round < 20000; ++round) {
      SourceEncoding encoding = round % 2 == 0 ? kUtf8 : kSjis;
      std::string text = RandomCText(random, encoding);
      Spans expected = ReadByteByByte(text, encoding);
      ASSERT_EQ(ReadWhole(text, encoding), expected) << text;
      ASSERT_EQ(ReadInChunks(text, encoding, static_cast<unsigned>(round)),
                expected)
          << text;
    }
  });
}

// Every event a reading tells, in order, as text.
struct EventLog : TestEvents {
  void Add(char kind, std::uint64_t at) {
    log += kind + std::to_string(at) + " ";
  }
  void CommentOpened(std::uint64_t open, std::uint64_t) override {
    Add('O', open);
  }
  void CommentClosed(std::uint64_t, std::uint64_t close) override {
    Add('C', close);
  }
  void StarSlashInCode(std::uint64_t slash) override {
    Add('S', slash);
    strays.push_back(slash);
  }
  void LiteralCutOff(std::uint64_t where) override { Add('X', where); }
  void LiteralClosed(std::uint64_t quote) override {
    Add('Q', quote);
    closed.push_back(quote);
  }
  // Only those that blanks part from a line end are sure to be told.
  void BackslashBeforeBlank(std::uint64_t backslash) override {
    std::size_t after = backslash + 1;
    static const std::string kBlanks(" \t\f\v\0", 5);
    while (after < text.size() &&
           kBlanks.find(text[after]) != std::string::npos) {
      ++after;
    }
    if (after < text.size() && (text[after] == '\n' || text[after] == '\r')) {
      Add('B', backslash);
    }
  }
  explicit EventLog(const std::string& text) : text(text) {}
  const std::string& text;
  std::string log;
  std::vector<std::uint64_t> closed;
  std::vector<std::uint64_t> strays;
};

// Every event, literals closing and backslashes before blanks too, the same
// from the skipping walk over chunks as one character at a time; and each
// literal closes, and each "*/" in code closes nothing, where the plain
// reading finds one.
TEST(CompilerCommentReaderTest, TellsEveryEventAsByteByByteOnRandomTexts) {
  static const char* const kPieces[] = {
      "\"", "'", "\\", "\\ ", "\\\t", " ", "\t", "\n", "\r\n", "\\\n", "\\ \n",
      "\\\t\r\n", "//", "/*", "*/", "*", "/", "x", "1'0", "R\"(", ")\"",
      "R\"a b(", "\x95\x5c", "\x83\x5c ", "\xe8\xa1\xa8", "//**", "\r\n//",
      "\\\f\n", "\\\v\r",
      // Directives, and what they change.
      "\n#define ", "\n#if 0\n", "\n#if 1\n", "\n#else\n", "\n#endif\n",
      "\n#elif 0\n", "\n#elif x\n", "# ", "\n#include <", ">",
      "\n # ifdef A /* c */", "\n#elifdef x\n", "\n#elif 1\n",
      "\n#if __has_include(", "__has_include_next /**/ (", "<", "\xEF\xBB\xBF"};
  WithEachVectorWidth([&] {
    std::mt19937 random(20261224);
    int closed = 0, blanks = 0;
    for (int round = 0; round < 20000; ++round) {
      // Every fourth text spans several of the walk's 64-byte blocks.
      const std::string text =
          RandomPieces(random, kPieces, round % 4 == 0 ? 240 : 30);
      const SourceEncoding encoding = reading_model::EncodingOf(text);
      CompilerCommentReader plain(encoding);
      EventLog expected(text);
      plain.ReadByteByByte(text.data(), text.data() + text.size(), 0, expected);
      plain.EndText(expected);
      CompilerCommentReader chunked(encoding);
      EventLog got(text);
      // Chunks of every length, and for the long texts longer than a block.
      const std::size_t longest = round % 4 == 0 ? 173 : 41;
      std::size_t start = 0, cut = 1 + static_cast<unsigned>(round) % 23;
      while (start < text.size()) {
        const std::size_t length = std::min(cut, text.size() - start);
        const ExactChunk chunk(text.data() + start,
                               text.data() + start + length);
        ReadTelling(chunked, chunk.begin(), chunk.end(), start, got);
        start += length;
        cut = cut * 7 % longest + 1;
      }
      chunked.EndText(got);
      ASSERT_EQ(got.log, expected.log) << ::testing::PrintToString(text);
      const reading_model::Reading model =
          reading_model::Read(text, encoding, false);
      std::vector<std::uint64_t> model_closed;
      for (const auto& literal : model.literals) {
        if (!literal.cut_off) model_closed.push_back(literal.end);
      }
      ASSERT_EQ(got.closed, model_closed) << ::testing::PrintToString(text);
      ASSERT_EQ(got.strays, model.stray_closers)
          << ::testing::PrintToString(text);
      closed += !got.closed.empty();
      blanks += got.log.find('B') != std::string::npos;
    }
    EXPECT_GT(closed, 4000);
    EXPECT_GT(blanks, 5000);
  });
}

}  // namespace

#ifndef _WIN32
namespace {

// The text with each closed comment's inside blanked: its delimiters, with
// any splice in them, and its line ends stay. If the spans are the
// compiler's comments, the compiler reads the same tokens from both.
std::string BlankComments(const std::string& text, const Spans& spans) {
  std::string out = text;
  for (const auto& span : spans) {
    if (span.second == kNeverCloses) continue;
    std::size_t inside = span.first + 1;
    while (text[inside] != '*') ++inside;  // over splices in the opener
    std::size_t closer = span.second - 1;
    while (text[closer] != '*') --closer;  // and in the closer
    for (std::size_t i = inside + 1; i < closer; ++i) {
      if (out[i] != '\n' && out[i] != '\r') out[i] = ' ';
    }
  }
  return out;
}

// Tokens of g++'s output in the file at path.
std::string Tokens(const std::string& path) {
  return TokensOf(ReadFileBytes(path));
}

// Every comment, "//" ones too, as [first byte, end), read one byte at a
// time; a block comment that never closes runs to the end.
std::vector<std::pair<std::size_t, std::size_t>> AllComments(
    const std::string& text, SourceEncoding encoding) {
  std::vector<std::pair<std::size_t, std::size_t>> comments;
  CompilerCommentReader reader(encoding);
  CommentClosedTo events([&](std::uint64_t open, std::uint64_t close) {
    comments.emplace_back(open, close + 1);
  });
  bool in_line = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    ReadTelling(reader, &text[i], &text[i] + 1, i, events);
    if (reader.InLineComment() != in_line) {
      in_line = !in_line;
      if (in_line) {
        comments.emplace_back(reader.CommentStart(), text.size());
      } else {
        comments.back().second = i;  // the line end stays
      }
    }
  }
  if (reader.InBlockComment()) {
    comments.emplace_back(reader.CommentStart(), text.size());
  }
  return comments;
}

// The text with every comment, as the reading finds them, put out: each
// becomes one space. Empty where a comment follows a backslash, since GCC
// would take the backslash, the space and the line end for a splice.
std::string StripComments(const std::string& text, SourceEncoding encoding) {
  std::string out;
  std::size_t from = 0;
  for (const auto& comment : AllComments(text, encoding)) {
    out += text.substr(from, comment.first - from);
    if (!out.empty() && out.back() == '\\') return std::string();
    out += " ";
    from = comment.second;
  }
  return out + text.substr(from);
}

// The reading against GCC's own on random texts. Every comment it reports
// is one for g++: blanking its inside changes no token; and g++ finds no
// comment where the reading finds none: with every comment put out, g++
// -C, which keeps comments, prints what g++ without it prints. A comment
// that the reading says never closes makes g++ fail; the text before it is
// compared as above.
// Texts from make_text(random, encoding); with literals_whole, only texts
// whose literals all end, since g++ stops at a broken raw string. At most
// one text in most_not_stripped may be left out of the stripped comparison.
template <typename MakeText>
void AgreeWithGcc(std::mt19937 random, MakeText make_text, bool literals_whole,
                  int most_not_stripped) {
  TemporaryDirectory dir;
  const int kTexts = 400;
  std::vector<int> never_closes(kTexts, 0);
  std::vector<std::string> texts, marks;
  std::string list;
  int not_stripped = 0;
  for (int i = 0; i < kTexts; ++i) {
    SourceEncoding generated = i % 3 == 2 ? kSjis : kUtf8;
    std::string text = make_text(random, generated);
    while (literals_whole &&
           reading_model::Read(text, reading_model::EncodingOf(text), false)
               .literal_cut_off) {
      text = make_text(random, generated);
    }
    SourceEncoding encoding = reading_model::EncodingOf(text);
    if (generated == kUtf8) {
      ASSERT_EQ(encoding, kUtf8);
    }
    Spans spans = ReadWhole(text, encoding);
    const std::string flags =
        generated == kSjis ? "-finput-charset=cp932" : "-finput-charset=utf-8";
    const std::string id = std::to_string(i);
    WriteFileBytes(dir.PathOf("original" + id + ".cc"), text);
    list += flags + " original" + id + "\n";
    if (!spans.empty() && spans.back().second == kNeverCloses) {
      never_closes[static_cast<std::size_t>(i)] = 1;
      text.resize(spans.back().first);
      spans.pop_back();
    }
    texts.push_back(text);
    marks.push_back(Marks(text, spans));
    WriteFileBytes(dir.PathOf("before" + id + ".cc"), text);
    WriteFileBytes(dir.PathOf("blanked" + id + ".cc"),
                   BlankComments(text, spans));
    std::string stripped = StripComments(text, encoding);
    if (stripped.empty()) ++not_stripped;
    WriteFileBytes(dir.PathOf("stripped" + id + ".cc"), stripped);
    WriteFileBytes(dir.PathOf("kept" + id + ".cc"), stripped);
    for (const char* kind : {"before", "blanked", "stripped"}) {
      list += flags + " " + kind + id + "\n";
    }
    list += flags + " -C kept" + id + "\n";
  }
  WriteFileBytes(dir.PathOf("list"), list);
  ASSERT_TRUE(PreprocessAll(dir.PathOf(""), "list"));

  auto status = [&](const std::string& name) {
    return ReadFileBytes(dir.PathOf(name + ".status"));
  };
  int never_closing = 0;
  for (int i = 0; i < kTexts; ++i) {
    const std::string id = std::to_string(i);
    SCOPED_TRACE(texts[static_cast<std::size_t>(i)]);
    SCOPED_TRACE(marks[static_cast<std::size_t>(i)]);
    if (never_closes[static_cast<std::size_t>(i)]) {
      ++never_closing;
      EXPECT_NE(status("original" + id), "0\n")
          << "g++ read the text, yet a comment never closes";
    } else {
      EXPECT_EQ(status("original" + id), "0\n")
          << ReadFileBytes(dir.PathOf("original" + id + ".err"));
    }
    for (const char* kind : {"before", "blanked", "stripped", "kept"}) {
      ASSERT_EQ(status(kind + id), "0\n")
          << kind << ": " << ReadFileBytes(dir.PathOf(kind + id + ".err"));
    }
    const std::string tokens = Tokens(dir.PathOf("before" + id + ".out"));
    EXPECT_EQ(Tokens(dir.PathOf("blanked" + id + ".out")), tokens);
    const std::string stripped = Tokens(dir.PathOf("stripped" + id + ".out"));
    EXPECT_EQ(Tokens(dir.PathOf("kept" + id + ".out")), stripped)
        << "g++ found a comment where the reading found none in "
        << ::testing::PrintToString(texts[static_cast<std::size_t>(i)]);
    if (!ReadFileBytes(dir.PathOf("stripped" + id + ".cc")).empty()) {
      EXPECT_EQ(stripped, tokens)
          << ::testing::PrintToString(texts[static_cast<std::size_t>(i)]);
    }
  }
  EXPECT_LT(not_stripped, kTexts / most_not_stripped);
  // Both kinds of text must have been tried.
  EXPECT_GT(never_closing, kTexts / 20);
  EXPECT_LT(never_closing, kTexts - kTexts / 20);
}

TEST(CompilerCommentReaderTest, AgreesWithGccOnRandomTexts) {
  if (!HaveGcc()) {
    GTEST_SKIP() << "g++ is not installed: the comparison with GCC is skipped";
  }
  AgreeWithGcc(std::mt19937(1222), RandomCText, false, 10);
}

// Raw strings: the comments g++ keeps are those the reading sees, none
// inside a raw string and none missed after one.
TEST(CompilerCommentReaderTest, AgreesWithGccOnRandomTextsWithRawStrings) {
  if (!HaveGcc()) {
    GTEST_SKIP() << "g++ is not installed: the comparison with GCC is skipped";
  }
  AgreeWithGcc(
      std::mt19937(1803),
      [](std::mt19937& random, SourceEncoding) {
        return RandomRawStringText(random);
      },
      true, 4);
}

}  // namespace
#endif  // _WIN32
