#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/banner_style.h"
#include "bench/code_style.h"
#include "reading/compiler_comment_blocks-inl.h"
#include "reading/compiler_comment_reader.h"
#include "tests/support/chunks.h"
#include "tests/support/reading_model.h"
#include "tests/support/test_events.h"
#include "tests/support/vector_widths.h"

namespace {

// Every event a reading tells, and the state it ends in, as text.
struct Recorder : TestEvents {
  void CommentOpened(std::uint64_t open, std::uint64_t star) override {
    Add("open", open, star);
  }
  void CommentClosed(std::uint64_t open, std::uint64_t close) override {
    Add("close", open, close);
  }
  void InnerOpener(std::uint64_t open, std::uint64_t star,
                   std::uint64_t depth) override {
    Add("inner-open", open, star, depth);
  }
  void InnerCloser(std::uint64_t slash, std::uint64_t depth) override {
    Add("inner-close", slash, depth);
  }
  void StarSlashInCode(std::uint64_t slash) override {
    Add("star-slash", slash);
  }
  void LiteralCutOff(std::uint64_t where) override { Add("cut-off", where); }
  void LiteralClosed(std::uint64_t quote) override { Add("closed", quote); }
  // Only those that blanks part from a line end are sure to be told.
  void BackslashBeforeBlank(std::uint64_t backslash) override {
    static const std::string kBlanks(" \t\f\v\0", 5);
    std::size_t after = backslash + 1;
    while (after < text.size() && kBlanks.find(text[after]) != text.npos) {
      ++after;
    }
    if (after < text.size() && (text[after] == '\n' || text[after] == '\r')) {
      Add("backslash-blank", backslash);
    }
  }
  explicit Recorder(const std::string& text) : text(text) {}

  // Appends the event's name, its numbers and a closing "; ": Add("open", 4, 5) gives "open 4 5;
  // ".
  template <typename... Offsets>
  void Add(const char* event, Offsets... offsets) {
    log += event;
    ((log += " " + std::to_string(offsets)), ...);
    log += "; ";
  }
  std::string Ending(CompilerCommentReader& reader) {
    // Comes before log is read, so that any event told at the end of the text is part of the
    // result.
    reader.EndText(*this);
    return log + (reader.InBlockComment() ? "in comment " : "") +
           (reader.InLineComment() ? "in line comment " : "") +
           (reader.InLiteral() ? "in literal " : "") + "from " +
           std::to_string(reader.CommentStart()) + " depth " +
           std::to_string(reader.Depth());
  }
  // A reference: the string handed to the constructor must outlive the recorder.
  const std::string& text;
  std::string log;
};

// The reference reading, over the whole text from offset 0.
std::string ReadEachByte(const std::string& text, SourceEncoding encoding,
                         CommentRule rule) {
  CompilerCommentReader reader(encoding, rule);
  Recorder recorder(text);
  reader.ReadByteByByte(text.data(), text.data() + text.size(), 0, recorder);
  return recorder.Ending(reader);
}

// Read() over chunks: one cut at `cut`, then pieces of `piece` bytes.
std::string ReadCut(const std::string& text, SourceEncoding encoding,
                    CommentRule rule, std::size_t cut, std::size_t piece) {
  CompilerCommentReader reader(encoding, rule);
  Recorder recorder(text);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at == 0 && cut != 0 ? cut : at + piece;
    if (end > text.size()) end = text.size();
    const ExactChunk chunk(text.data() + at, text.data() + end);
    ReadTelling(reader, chunk.begin(), chunk.end(), at, recorder);
    at = end;
  }
  return recorder.Ending(reader);
}

// The walk classifies blocks of 64 bytes from each chunk's start and
// carries a few bits from one to the next: each case is moved across every
// offset of two blocks and cut into two chunks at every offset, in both
// encodings and under both rules, and read in pieces shorter than a block,
// with each vector width the processor runs.
TEST(CompilerCommentBlocksTest, ReadsAlikeAcrossEveryBlockBoundary) {
  struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a // whose slashes straddle two blocks", "a //x\r\nb /**/ c"},
      {"a */ split across blocks", "/* x */ y /* **/ z"},
      {"a nest split across blocks", "/* a /* b */ c */ d /**/"},
      {"CR at a block's end, its LF at the next", "// x\r\n/* y */ \"s\r\n"},
      {"a backslash before a line end", "// a \\\r\n b /* c */ \"d\\\r\n\""},
      {"a backslash before a quote", "\"a\\\"b /*\" '\\'' /**/"},
      {"a backslash at a block's end in code", "x \\\n/* y */ \\ z"},
      {"a Shift_JIS lead byte at a block's end",
       "// \x95\x5c\n/**/ \"\x95\x5c\" '\x83\x5c' \x95\x5c /**/"},
      {"a lead byte before a backslash and a line end",
       "// \x81\x81\x5c\n/* x */ \x81\\\n/**/"},
      {"a raw string's )delim\" across blocks",
       "R\"ab( */ )a\" )ab\" /**/ R\"(x)\" /**/"},
      {"a star and a slash apart by a splice", "/* x *\\\r\n/ y */"},
      {"stars in a comment before every kind of byte",
       "/* * a ** b *x *\\ *\\\n/ c */ d /* ** *** * ****/ e /***/ f /**\\"
       "\r\n/ g"},
      {"a closer after a star in code", "a *//**/ b */c */"},
      {"line comments one after another", "//**\r\n//*\n//\r// x\\\n/**/"},
      {"a backslash and blanks before a line comment's end",
       std::string("// a \\ \t\n// b \\\f\r\n// c \\\0\n// d \\ \r\n/**/", 39)},
      {"divisions in code", "a / b; c=d/e/f;\r\nx /'/'/ \"/\" /**/ 1./2"},
      {"a division before a splice and a star", "a /\\\n* b */ c /\\\r\n/ d"},
      {"a division after a star", "a*/b; c * / d; *\\\n/ e /**/"},
      {"divisions on directive lines and after them",
       "#if A / 2\n#define X a/b /**/ c\r\n# pragma x/y\nz = X/2; /**/"},
      {"two backslashes in literals",
       "'\\\\' \"C:\\\\ti\\\\\" \"\\\\\\\n\" '\\\\ ' \"\\\\\\\"\" /**/"},
      {"runs of // lines in CR LF, LF and CR",
       "//****************************************\r\n//! a's \"b\"\r\n//\r\n"
       "///c\n//d\r//e\r\n//\n//\r\n//!\r\n//****\r\nint x; /**/"},
      {"runs of // lines that a splice, a blank or code ends",
       "x;\r\n// a\r\n// b\\\r\n// c\r\nx;\r\n// d\r\n// e \r\n// f\r\n"
       "x;\n// g\n// h\\ \n// i\n  // j\n//k\r\n\r\n//\t\n//\\\n//\r\n/**/"},
      {"runs of // lines next to Shift_JIS pairs",
       "// \x95\x5c\r\n// \x81\x81\r\n//\x83\r\n// \x95\x5c\\\n// x\r\n"
       "// \x81\r\n//\x81/\r\n//**/ y\r\n/**/"},
      {"character constants of every kind",
       "'/' '*' '\\'' '\"' '\\\\' '\\0' '' 'ab' '\\ ' '\\\n' '\\\r\n' 1'000 "
       "u8'a' '\x95\x5c' '\\\x95' '\r' x'/'/* y */ '*'/ '\\*'/ /**/"},
  };
  const SourceEncoding encodings[] = {SourceEncoding::kUtf8,
                                      SourceEncoding::kShiftJis};
  const CommentRule rules[] = {CommentRule::kFirstCloser,
                               CommentRule::kNesting};
  WithEachVectorWidth([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      for (std::size_t shift = 0; shift <= 2 * block_classes::kBlockSize;
           ++shift) {
        const std::string text = std::string(shift, 'x') + " " + c.text;
        for (SourceEncoding encoding : encodings) {
          for (CommentRule rule : rules) {
            const std::string expected = ReadEachByte(text, encoding, rule);
            const auto where = [&](const char* what, std::size_t at) {
              return std::string(what) + " " + std::to_string(at) + ", shift " +
                     std::to_string(shift) +
                     (encoding == SourceEncoding::kUtf8 ? ", utf-8"
                                                        : ", shift_jis") +
                     (rule == CommentRule::kNesting ? ", nesting" : "");
            };
            for (std::size_t cut = 0; cut <= text.size(); ++cut) {
              ASSERT_EQ(ReadCut(text, encoding, rule, cut, text.size()),
                        expected)
                  << where("cut", cut);
            }
            for (std::size_t piece : {1, 2, 3, 7, 31, 63, 64, 65}) {
              ASSERT_EQ(ReadCut(text, encoding, rule, 0, piece), expected)
                  << where("pieces of", piece);
            }
          }
        }
      }
    }
  });
}

// The comments, "*/" in code and literals of a text as the plain model
// reads it, in the form the Recorder writes them: a second form of the
// rules, apart from the lexer.
std::string ModelEvents(const std::string& text) {
  const reading_model::Reading model =
      reading_model::Read(text, SourceEncoding::kUtf8, false);
  std::string log;
  for (const auto& comment : model.comments) {
    log += "open " + std::to_string(comment.open) + "; ";
    if (comment.close != reading_model::kToTheEnd) {
      log += "close " + std::to_string(comment.open) + " " +
             std::to_string(comment.close) + "; ";
    }
  }
  for (std::uint64_t slash : model.stray_closers) {
    log += "star-slash " + std::to_string(slash) + "; ";
  }
  for (const auto& literal : model.literals) {
    if (!literal.cut_off && !literal.broken) {
      log += "closed " + std::to_string(literal.end) + "; ";
    }
  }
  return log;
}

// The same events from the walk, grouped as ModelEvents() writes them.
std::string WalkEvents(const std::string& log) {
  std::string opened, stars, closed;
  std::size_t at = 0;
  while (at < log.size()) {
    const std::size_t semicolon = log.find("; ", at);
    if (semicolon == std::string::npos) break;  // the state it ends in
    const std::size_t end = semicolon + 2;
    const std::string event = log.substr(at, end - at);
    if (event.rfind("open ", 0) == 0) {  // "open OPEN STAR"
      opened += event.substr(0, event.find(' ', 5)) + "; ";
    } else if (event.rfind("close ", 0) == 0) {
      opened += event;
    } else if (event.rfind("star-slash ", 0) == 0) {
      stars += event;
    } else if (event.rfind("closed ", 0) == 0) {
      closed += event;
    }
    at = end;
  }
  return opened + stars + closed;
}

// Texts in the styles of real sources (a vendor SDK's banners and "//!"
// lines, C++, kernel C with its " * " comment lines), where whole blocks
// lie in runs of "//" lines or inside a comment: read whole and in chunks
// cut at every offset of a block and at odd lengths, with each vector width,
// the walk tells what the lexer tells a byte at a time, and what the plain
// model finds.
TEST(CompilerCommentBlocksTest, ReadsRealStyleTextsAsTheModelDoes) {
  struct Style {
    std::string name;
    std::string text;
  };
  std::vector<Style> styles = {
      {"banner, uniform", banner_style::Uniform(6000)}};
  for (std::uint64_t seed : {1, 2, 3}) {
    const std::string at_seed = ", seed " + std::to_string(seed);
    styles.push_back(
        {"banner" + at_seed, banner_style::Varied(seed).Text(12000)});
    styles.push_back({"C++" + at_seed, code_style::Cpp(seed).Text(12000)});
    styles.push_back(
        {"kernel" + at_seed, code_style::Kernel(seed).Text(12000)});
  }
  WithEachVectorWidth([&] {
    for (const Style& style : styles) {
      SCOPED_TRACE(style.name);
      const std::string& text = style.text;
      for (CommentRule rule :
           {CommentRule::kFirstCloser, CommentRule::kNesting}) {
        const std::string expected =
            ReadEachByte(text, SourceEncoding::kUtf8, rule);
        if (rule == CommentRule::kFirstCloser) {
          ASSERT_EQ(WalkEvents(expected), ModelEvents(text));
        }
        for (std::size_t cut = 0; cut <= 2 * block_classes::kBlockSize; ++cut) {
          ASSERT_EQ(
              ReadCut(text, SourceEncoding::kUtf8, rule, cut, text.size()),
              expected)
              << "cut " << cut;
        }
        for (std::size_t piece : {1, 5, 63, 64, 65, 200, 4096}) {
          ASSERT_EQ(ReadCut(text, SourceEncoding::kUtf8, rule, 0, piece),
                    expected)
              << "pieces of " << piece;
        }
      }
    }
  });
}

}  // namespace
