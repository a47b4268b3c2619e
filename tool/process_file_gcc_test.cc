// Whole files through the tool, judged by g++: a file that g++ compiles comes
// out byte for byte, and a file the tool writes compiles and reads, to g++, as
// the file with its disabled region taken out.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/gcc_preprocess.h"
#include "tests/support/repeated.h"
#include "tests/support/test_files.h"
#include "tool/console.h"
#include "tool/process_file.h"

namespace {

// Tokens of g++'s output in the file at path.
std::string Tokens(const std::string& path) {
  return TokensOf(ReadFileBytes(path));
}

std::string Status(const std::string& path) {
  std::string status = ReadFileBytes(path);
  while (!status.empty() && status.back() == '\n') status.pop_back();
  return status;
}

// g++'s reading of each file before, after and with its disabled region
// taken out, all in one run of g++: file i gives before<i>, after<i> and
// without<i> in dir, with .out, .syntax-status and .syntax-err beside.
// <*/x.h> is a header of dir, in a folder named "*".
bool JudgeByGcc(const TemporaryDirectory& dir,
                const std::vector<std::string>& before,
                const std::vector<std::string>& after,
                const std::vector<std::string>& without) {
  std::string list;
  std::filesystem::create_directory(std::filesystem::u8path(dir.PathOf("*")));
  WriteFileBytes(dir.PathOf("*/x.h"), "int from_header;\n");
  for (std::size_t i = 0; i < before.size(); ++i) {
    const std::string id = std::to_string(i);
    WriteFileBytes(dir.PathOf("before" + id + ".cc"), before[i]);
    WriteFileBytes(dir.PathOf("after" + id + ".cc"), after[i]);
    WriteFileBytes(dir.PathOf("without" + id + ".cc"), without[i]);
    for (const char* kind : {"before", "after", "without"}) {
      list += std::string("-I. ") + kind + id + "\n";
    }
  }
  WriteFileBytes(dir.PathOf("list"), list);
  return PreprocessAll(dir.PathOf(""), "list") &&
         SyntaxCheckAll(dir.PathOf(""), "list");
}

// What g++ made of file id of JudgeByGcc: one that compiled came out byte
// for byte; one the tool wrote compiles and reads as the file with its
// disabled region taken out. Returns whether it compiled as it stood.
bool ExpectedAsGccReads(const TemporaryDirectory& dir, const std::string& id,
                        const std::string& text, const std::string& written) {
  const bool compiled =
      Status(dir.PathOf("before" + id + ".syntax-status")) == "0";
  if (compiled) {
    EXPECT_EQ(written, text) << "a file that compiled was changed";
  }
  if (written != text) {
    EXPECT_EQ(Status(dir.PathOf("after" + id + ".syntax-status")), "0")
        << ReadFileBytes(dir.PathOf("after" + id + ".syntax-err"));
    EXPECT_EQ(Tokens(dir.PathOf("after" + id + ".out")),
              Tokens(dir.PathOf("without" + id + ".out")))
        << "the written file reads otherwise than with its disabled region "
           "taken out";
  }
  return compiled;
}

TEST(ProcessFileGccTest, MendsOnlyWhatBrokeTheBuild) {
  if (!HaveGcc()) {
    GTEST_SKIP() << "g++ is not installed: the comparison with GCC is skipped";
  }
  enum Outcome { kLeft, kWritten, kDiffer, kNeverCloses };
  struct {
    const char* name;
    std::string text;
    Outcome outcome;
    // kWritten: the text with its disabled region taken out; kDiffer and
    // kNeverCloses: the line named.
    std::string without;
    int line;
  } cases[] = {
      // A '*' before a comment, alone and after a stray opener: compiles,
      // left alone.
      {"a parameter's name in a comment", "void f(char */*buf*/, int n);\n",
       kLeft, "", 0},
      {"a note after a product", "int a = 2, b = a *// note\n3;\n", kLeft, "",
       0},
      {"a parameter's name after a stray opener",
       "/* see /* below */\nvoid f(char */*buf*/, int n);\n", kLeft, "", 0},
      {"a note after a stray opener",
       "/* see /* below */\nint a = 2, b = a *// note\n3;\n", kLeft, "", 0},
      {"*/* at a splice after a stray opener",
       "/* see /* below */\nvoid f(char *\\\n/*buf*/, int n);\n", kLeft, "", 0},
      {"a blank splice in a file that reads clean",
       "// note \\ \nint y;\n/* see /* below */\n", kLeft, "", 0},
      // Next to a real nest: mended, and the rest reads as before.
      {"a parameter's name next to a nest",
       "/* old: /* x */ */\nvoid f(char */*buf*/, int n);\n", kWritten,
       "\nvoid f(char */*buf*/, int n);\n", 0},
      {"a note next to a nest",
       "/* old: /* x */ */\nint a = 2, b = a *// note\n3;\n", kWritten,
       "\nint a = 2, b = a *// note\n3;\n", 0},
      {"*/* at a splice next to a nest",
       "/* old: /* x */ */\nvoid f(char *\\\n/*buf*/, int n);\n", kWritten,
       "\nvoid f(char *\\\n/*buf*/, int n);\n", 0},
      {"an inner opener that only a splice makes",
       "/* a /* b */ */\n/* old:\n/\\\n* x */\n*/\nint y;\n", kWritten,
       "\n\nint y;\n", 0},
      {"a disabled function",
       "/*\nint add(int a, int b) { /* no check */ return a + b; }\n*/\n"
       "int y;\n",
       kWritten, "\nint y;\n", 0},
      // Prose nests with apostrophes stay mended.
      {"apostrophes in a nest", "/* Don't /* x */ it's */\nint y;\n", kWritten,
       "\nint y;\n", 0},
      {"apostrophes over lines",
       "/* old:\n * don't /* x */ it's here\n */\nint y;\n", kWritten,
       "\nint y;\n", 0},
      // A rewrite that would swallow working code or leave the build broken
      // elsewhere: refused.
      {"a line comment's closer would swallow code",
       "/* see /* below */\nint y; // end */\n/*\nint x; /* old */\n*/\n",
       kDiffer, "", 2},
      {"a string's closer would swallow code",
       "/* see /* below */\nconst char *s = \"*/\";\n/*\nint x; /* old "
       "*/\n*/\n",
       kDiffer, "", 2},
      {"disabled code with a closer in a string",
       "/*\n/* a */\nputs(\"*/\");\n*/\n", kDiffer, "", 3},
      {"disabled code with a closer in a character constant",
       "/*\n/* a */\nc = '*/';\n*/\n", kDiffer, "", 3},
      {"disabled code with a closer in a line comment",
       "/*\n/* a */\n// the old path ends here */\nf();\n*/\n", kDiffer, "", 3},
      {"disabled prose whose apostrophe holds the closer",
       "/*\n/* a */\ndon't */ more();\n*/\n", kDiffer, "", 4},
      {"a spliced closer", "/* a /* b */ *\\\n/ c */\nint y;\n", kDiffer, "",
       2},
      {"a blank splice in a string next to a nest",
       "/* a /* b */ */\nconst char *s = \"x\\ \ny\";\n", kDiffer, "", 2},
      {"a blank splice in a line comment next to a nest",
       "/* a /* b */ */\nint x; // note \\ \nint y;\n", kDiffer, "", 2},
      {"a parameter's name inside a nest",
       "/* see /* below */\nvoid f(char */*buf*/, int n);\n/* a /* b */ c */\n",
       kDiffer, "", 2},
      // A stray opener, and a closer that the disabled code held as text:
      // the nest balances, yet the comment the rewrite pairs at line 3,
      // read as code, does not end at its closer on line 4. Where
      // the compiler's opener is one the bytes do not show, or the nest
      // does not balance, the nesting reading leaves a comment open.
      {"a line comment's closer after a stray opener",
       "/* see /* below */\nint keep;\n/*\n// end */\n/* note */\n*/\n",
       kDiffer, "", 4},
      {"a string's closer after a stray opener",
       "/* see /* below */\nint keep;\n/*\nputs(\"*/\");\n/* note */\n*/\n",
       kDiffer, "", 4},
      {"a character constant's closer after a stray opener",
       "/* see /* below */\nint keep;\n/*\nc = '*/';\n/* note */\n*/\n",
       kDiffer, "", 4},
      {"a note after a product after a stray opener",
       "/* see /* below */\nint keep;\n/*\na = b *// note\n/* note */\n*/\n",
       kDiffer, "", 4},
      {"an opener that a splice makes after a stray opener",
       "/* see /* below */\nint keep;\n/\\\n*\n/* note */\n*/\n", kNeverCloses,
       "", 1},
      {"a raw string's quote and closer after a stray opener",
       "/* see /* below */\nint keep;\n/*\ns = R\"(a\"*/)\";\n/* note */\n"
       "*/\n",
       kDiffer, "", 4},
      {"two comments on a line after a stray opener",
       "/* see /* below */\nint keep;\n/*\n/* a *//* b */\n*/\n", kNeverCloses,
       "", 1},
      // A closer inside a literal cut off, and a comment after it that
      // would read on past the cut.
      {"a comment after prose whose apostrophe holds the closer",
       "/* disabled\n/* note */\ndon't */ /* x\nint working = 1;\n// */\n"
       "int after;\n",
       kDiffer, "", 3},
      {"a comment after a broken raw string that holds the closer",
       "/* disabled\n/* note */\nR\"a b */ /* x\nint working = 1;\n\" // */\n"
       "int after;\n",
       kDiffer, "", 3},
      {"code after prose whose apostrophe holds the closer",
       "/* old\n/* a */\ndon't */ int more;\n", kWritten, " int more;\n", 0},
      // A pair inside one line comment or string of the disabled code.
      {"a pair in a line comment of disabled code",
       "/*\nint a; /* old */\n// f(); /* no longer needed */\n*/\nint y;\n",
       kWritten, "\nint y;\n", 0},
      {"a pair in a string of disabled code",
       "/*\nint a; /* old */\nputs(\"/*-- begin --*/\");\n*/\nint y;\n",
       kWritten, "\nint y;\n", 0},
      // What a compiler takes from directive lines: "*/" as a define's
      // tokens, in a header name, in a group it skips. Compiles, left alone,
      // alone and after a stray opener.
      {"a define's closer", "#define END */\nint a;\n", kLeft, "", 0},
      {"a header name's closer", "#include <*/x.h>\nint a;\n", kLeft, "", 0},
      {"a define's closer after a stray opener",
       "/* see /* below */\nint a;\n#define END */\n", kLeft, "", 0},
      {"a header name's closer after a stray opener",
       "/* see /* below */\nint a;\n#include <*/x.h>\n", kLeft, "", 0},
      {"a closer in the #else of an #if 1 after a stray opener",
       "#if 1\n/* see src/*.c */\nint a;\n#else\n*/\n#endif\n", kLeft, "", 0},
      {"a closer in an #if 0 group after a stray opener",
       "/* see src/*.c */\nint a;\n#if 0\n*/\n#endif\n", kLeft, "", 0},
      {"a closer in an #elif 0 group after a stray opener",
       "/* see src/*.c */\nint a;\n#ifdef X\n#elif 0\n*/\n#endif\n", kLeft, "",
       0},
      {"a closer in an #elif 0 group", "#ifdef X\n#elif 0\n*/\n#endif\n", kLeft,
       "", 0},
      // Where the file does not compile all the same, a mend may not end in
      // a group the compiler skips; a region across #ifdef groups is mended.
      {"a mend would end in the #else of an #if 1",
       "#if 1\n/* see src/*.c */\nint a;\n#else\n*/\n#endif\n"
       "/* x /* y */ */\n",
       kDiffer, "", 5},
      {"a mend would end in an #if 0 group",
       "/* see src/*.c */\nint a;\n#if 0\n*/\n#endif\n/* x /* y */ */\n",
       kDiffer, "", 4},
      {"a mend would end in an #elif 0 group",
       "/* see src/*.c */\nint a;\n#ifdef X\n#elif 0\n*/\n#endif\n"
       "/* x /* y */ */\n",
       kDiffer, "", 5},
      // A mend must leave the conditionals balanced; a broken file whose
      // closer stands on an #endif line without its #if is refused there.
      {"a mend would swallow an #ifdef line but not its #endif",
       "/* see src/*.c */\nint a;\n#define X\n#ifdef X\n*/\n#endif\n", kDiffer,
       "", 7},
      {"a closer on an #endif line without its #if", "/*\n/* n */\n#endif */\n",
       kDiffer, "", 3},
      {"a closer on the #endif line of disabled code",
       "/*\n#ifdef FOO\nold(); /* n */\n#endif */\nint live;\n", kDiffer, "",
       4},
      {"a region after an #elif 0 group of an #ifdef",
       "#ifdef X\n#elif 0 // never\nint z;\n#else\nint a;\n/* old\n"
       "int b; /* x */\n*/\n#endif\n",
       kWritten,
       "#ifdef X\n#elif 0 // never\nint z;\n#else\nint a;\n\n#endif\n", 0},
      {"a region across #ifndef groups",
       "#ifndef A\nint a;\n/* old\nint b; /* x */\n#endif\n#ifndef B\n"
       "int c;\n*/\nint d;\n#endif\n",
       kWritten, "#ifndef A\nint a;\n\nint d;\n#endif\n", 0},
      {"a mend would end in a literal of an #if 0 group",
       "/* see src/*.c */\nint a;\n#if 0\ndon't */\n#endif\n"
       "/* x /* y */ */\n",
       kDiffer, "", 4},
      {"a region from an #if 1 group to prose in an #ifndef group",
       "#if 1\nint a;\n/* old\nint b; /* x */\n#endif\n#ifndef B\n"
       "don't */ int more;\n#endif\n",
       kWritten, "#if 1\nint a;\n int more;\n#endif\n", 0},
      // Broken with nothing to rewrite: said so, and left as it was; but not
      // where the compiler skips the closer or only a literal is cut off.
      {"a string's closer with no nest",
       "/*\nputs(\"*/\");\n/* a note */\n*/\n", kDiffer, "", 4},
      {"a comment left open with no nest", "int a;\n/* never closed\nint b;\n",
       kNeverCloses, "", 2},
      {"a closer made by a splice with no nest",
       "/* old:\nx = y *\\\n/ z;\n*/\nint w;\n", kDiffer, "", 4},
      {"a closer in an #if 0 group with no nest", "#if 0\n*/\n#endif\nint a;\n",
       kLeft, "", 0},
      {"an apostrophe in an #if 0 group with no nest",
       "#if 0\ndon't */\n#endif\nint a;\n", kLeft, "", 0},
      // What GCC only warns of, or skips for certain, breaks nothing: such a
      // file compiles and is left as it is, with no line.
      {"a quote cut off in an #if 0 group after a stray opener",
       "/* a /* b */\n#if 0\nit's */ x\n#endif\n", kLeft, "", 0},
      {"a glob above a quote cut off in an #if 0 group",
       "/* see src/*.c */\n#if 0\ndon't\n#endif\nint w;\n", kLeft, "", 0},
      {"a quote cut off on a define line after a stray opener",
       "/* see /* below */\n#define Q don't */\nint live;\n", kLeft, "", 0},
      {"quotes cut off on the lines GCC reads as tokens",
       "/* a /* b */\n#define A 'a\n#undef B \"b\n#pragma c 'c\n#ident \"i\" 'd"
       "\n#ifdef E 'e\n#elifdef F 'f\n#else 'g\n#endif 'h\n#ifndef G 'i\n"
       "#elifndef H 'j\n#endif 'k\n#assert x(y) 'l\n#unassert x(y) 'm\n"
       "#warning don't\nint w;\n",
       kLeft, "", 0},
      {"the #else after an #elif 1",
       "#if 0\n#elif 1\n/* see /* below */\nint a;\n#else\n*/\n#endif\n", kLeft,
       "", 0},
      {"a header name of __has_include after a glob",
       "#ifdef X\n/* see src/*.c */\n#endif\n#if __has_include(<a*/b.h>)\n"
       "int x;\n#endif\n",
       kLeft, "", 0},
      {"a header name of __has_include_next, spaced and commented",
       "/* see src/*.c */\n#if defined X || __has_include_next /* c */ ( "
       "<a*/b.h> )"
       "\nint x;\n#endif\n",
       kLeft, "", 0},
      {"a define after a UTF-8 byte-order mark",
       "\xEF\xBB\xBF#define END */\nint x;\n", kLeft, "", 0},
      {"an include after a UTF-8 byte-order mark",
       "\xEF\xBB\xBF#include <*/x.h>\nint x;\n", kLeft, "", 0},
      {"an #if 0 holding a nest, 66 conditionals deep",
       Repeated("#if 1\n", 65) + "#if 0\n/* a /* b */ */\n" +
           Repeated("#endif\n", 66),
       kLeft, "", 0},
      // A closer that the disabled code held as text before the stray
      // opener. Comments before a changed comment are not read as code: the
      // string cut off stays cut off (line 2); the comment the rewrite
      // pairs at line 1, read as code, runs on past its closer (line 2);
      // and where the comment before holds no pair, the nest at lines 4-5
      // is mended and `int old_code;` stays code, as it is now (a stated
      // limit).
      {"a string's closer before a stray opener",
       "/* disabled:\nputs(\"*/\");\n/* see /* below */\n*/\n"
       "int main() { return 0; }\n",
       kDiffer, "", 2},
      {"a line comment's closer before a stray opener",
       "/* disabled:\n// old: see note */\nint old_code;\n/* see /* below */\n"
       "*/\nint main() { return 0; }\n",
       kWritten,
       "/* disabled:\n// old: see note */\nint old_code;\n\n"
       "int main() { return 0; }\n",
       0},
      {"a pair and a closer in a line comment before a stray opener",
       "/*\n// f(); /* old */ done */\nint old_code;\n/* see /* below */\n*/\n"
       "int main() { return 0; }\n",
       kDiffer, "", 2},
      // A closer in a raw string that only the end of the file cuts off.
      {"a closer in a raw string that runs to the end",
       "/*\n/* a /* b */\nR\"x( broken\n*/\nint live; // ends here */\n"
       "int main() { return 0; }\n",
       kDiffer, "", 4},
      // A digit separator, as C++14 reads it; C before C23 reads a character
      // constant there (a known limit).
      {"a digit separator in disabled prose",
       "/* disabled\n/* note */\nas in the 1990's */ /* x\nint working = 1;\n"
       "// */\nint after;\n",
       kWritten, " /* x\nint working = 1;\n// */\nint after;\n", 0},
      // A stray opener, then a region whose pairs, read as code, do not end
      // at their closers: each would swallow `int live;`.
      {"a region's closer hidden in a line comment one level deeper",
       "/* see /* below */\nint live;\n/* disabled:\nf(); // old */ */\n",
       kDiffer, "", 4},
      {"a region nested one level deeper",
       "/* see /* below */\nint live;\n/*\n/*\nputs(\"*/\");\n*/\n*/\n",
       kDiffer, "", 5},
      {"a region nested one level deeper, with *//",
       "/* see /* below */\nint live;\n/*\n/*\nint q = 3 *// note\n 4;\n"
       "*/\n*/\n",
       kDiffer, "", 5},
      {"a region's closer in the #else of an #if 1",
       "/* see /* below */\nint live;\n/*\n#if 1\nint a;\n#else\n*/\n"
       "#endif\n*/\n",
       kDiffer, "", 7},
      {"a region holding a deeper nest and a line comment's closer",
       "/* see /* below */\nint live;\n/* disabled:\n"
       "/* outer /* mid /* in */ */ */\n// end */\n*/\n",
       kDiffer, "", 5},
      {"a define on a run's first line after a stray opener",
       "/* see /* below */\nint live;\n/* #define END */\n*/\n", kDiffer, "",
       3},
      {"a header name of __has_include in a region after a stray opener",
       "/* see /* below */\nint live;\n/*\n#if __has_include(<*/x.h>)\n"
       "int hi;\n#endif\n*/\n",
       kDiffer, "", 4},
      {"an #include after a region's closer, a */ in code",
       "/*\nint a = 2 *// note\n 3;\n/*\nint c; // f(); /* x */\n"
       "*/ #include <*/x.h> */\n",
       kDiffer, "", 6},
      {"an address in a comment inside a disabled region",
       "/*\nint b; /* see http://x */\n*/\nint live;\n", kDiffer, "", 2},
      {"a literal cut short by a closer, then a deeper nest",
       "/*\nputs(\"*/\");\n/*\n/* a /* b */\n*/\n*/\nint after;\n", kDiffer, "",
       2},
      {"a closer in a string before a nest",
       "/*\nputs(\"*/\"); */\nint live;\n/* old /* note */ */\n", kDiffer, "",
       2},
      // Comments before a nest are not read as code: a licence header's
      // address, a URL comment.
      {"a licence header before a nest",
       "/* You should have received a copy of the GNU General Public License\n"
       "   along with this program.  If not, see\n"
       "   <https://www.gnu.org/licenses/>.  */\nint a;\n"
       "/* old /* x */ */\nint b;\n",
       kWritten,
       "/* You should have received a copy of the GNU General Public License\n"
       "   along with this program.  If not, see\n"
       "   <https://www.gnu.org/licenses/>.  */\nint a;\n\nint b;\n",
       0},
      {"a URL comment before a nest",
       "/* see http://x */\nint a;\n/*\nint b; /* old */\n*/\nint c;\n",
       kWritten, "/* see http://x */\nint a;\n\nint c;\n", 0},
      // Broken, and nothing that nests to mend: the line of what breaks,
      // with or without a banner that the byte rule would change.
      {"a parameter's name in disabled code, nothing to mend",
       "/*\nvoid f(char */*buf*/);\n*/\n", kDiffer, "", 2},
      {"the same after a banner", "//****\n/*\nvoid f(char */*buf*/);\n*/\n",
       kDiffer, "", 3},
      {"a stray opener before a disabled function",
       "/* see /* below */\nint f(void);\n/*\nint g(void) { return 0; /* zero "
       "*/ }\n*/\n",
       kNeverCloses, "", 1},
  };
  TemporaryDirectory dir;
  std::vector<std::string> before, after, without;
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = std::to_string(index++);
    const std::string path = dir.PathOf("file" + id + ".c");
    WriteFileBytes(path, c.text);
    CapturedOutput captured, told;
    Console console(captured.Stream(), ConsoleEncoding::kShiftJis);
    const FileResult result = ProcessFile(path.c_str(), console);
    after.push_back(ReadFileBytes(path));

    // As the table says: the line, and nothing else said.
    Console expected(told.Stream(), ConsoleEncoding::kShiftJis);
    if (c.outcome == kDiffer) {
      expected.CommentsDiffer(path.c_str(), static_cast<std::uint64_t>(c.line));
    } else if (c.outcome == kNeverCloses) {
      expected.CommentNeverCloses(path.c_str(),
                                  static_cast<std::uint64_t>(c.line));
    }
    EXPECT_EQ(captured.Bytes(), told.Bytes());
    const bool refused = c.outcome == kDiffer || c.outcome == kNeverCloses;
    EXPECT_EQ(result, refused                 ? FileResult::kRefused
                      : c.outcome == kWritten ? FileResult::kRewritten
                                              : FileResult::kDone);
    EXPECT_EQ(after.back() != c.text, c.outcome == kWritten);
    before.push_back(c.text);
    without.push_back(c.without);
  }
  ASSERT_TRUE(JudgeByGcc(dir, before, after, without));

  index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = std::to_string(index);
    const std::string& written = after[static_cast<std::size_t>(index++)];
    EXPECT_EQ(ExpectedAsGccReads(dir, id, c.text, written), c.outcome == kLeft);
  }
}

// Inputs that once broke the tool's promises, as g++ reads them: a file that
// compiles comes out byte for byte; a written file reads as the file with
// the region the user disabled taken out, never with working code lost; a
// nest the rules cannot mend is refused with a line.
TEST(ProcessFileGccTest, KeepsItsPromisesWhereTheyOnceBroke) {
  if (!HaveGcc()) {
    GTEST_SKIP() << "g++ is not installed: the comparison with GCC is skipped";
  }
  enum Outcome { kLeft, kWrittenAsWithout, kRefused };
  struct {
    const char* name;
    std::string text;
    Outcome outcome;
    std::string without;  // kWrittenAsWithout: the disabled region taken out
  } cases[] = {
      // g++ splices a backslash that blanks part from the line end, so the
      // closer on the next line belongs to the line comment or the string:
      // the file compiles.
      {"a blank splice hides a closer in a line comment",
       "/* a /* b */ // c \\ \n*/ int y;\n", kLeft, ""},
      {"a form feed splice hides a closer in a line comment",
       "/* a /* b */ // c \\\f\n*/ int y;\n", kLeft, ""},
      {"a blank splice hides a closer in a string",
       "/* a /* b */ const char *s = \"x\\ \n*/\";\n", kLeft, ""},
      // A stray opener before working code, balanced by a '*' before a
      // comment in the disabled code: the rewrite swallows `int live;`.
      {"a note in disabled code after a stray opener",
       "/* see /* below */\nint live;\n/* disabled:\n/* inner */\n"
       "int q = 3 *// note\n 4;\n*/\nint z;\n",
       kWrittenAsWithout, "/* see /* below */\nint live;\n \nint z;\n"},
      {"a banner and a parameter's name after a stray opener",
       "/* header: see \"conf.d/*.conf\" */\nint live;\n/* disabled:\n"
       "/* inner */\n//****\nvoid f(char */*buf*/);\n*/\nint z;\n",
       kWrittenAsWithout,
       "/* header: see \"conf.d/*.conf\" */\nint live;\n \nint z;\n"},
      // An opener in a string and a parameter's name in the disabled code:
      // the rewrite ends the comment at `buf*/`, and `p = 5;` runs again.
      {"disabled code comes back after a string's opener",
       "int main() {\n  int p = 0;\n/* disabled:\n"
       "  const char *g = \"conf.d/*.conf\";\n  char */*buf*/ p;\n"
       "  p = 5;\n/* note /* stray */\n*/\n  return p;\n}\n",
       kWrittenAsWithout, "int main() {\n  int p = 0;\n \n  return p;\n}\n"},
  };
  TemporaryDirectory dir;
  std::vector<std::string> before, after, without;
  std::vector<FileResult> results;
  int index = 0;
  for (const auto& c : cases) {
    const std::string path =
        dir.PathOf("file" + std::to_string(index++) + ".c");
    WriteFileBytes(path, c.text);
    CapturedOutput captured;
    Console console(captured.Stream(), ConsoleEncoding::kShiftJis);
    results.push_back(ProcessFile(path.c_str(), console));
    after.push_back(ReadFileBytes(path));
    before.push_back(c.text);
    without.push_back(c.without);
  }
  ASSERT_TRUE(JudgeByGcc(dir, before, after, without));

  index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = std::to_string(index);
    const std::string& written = after[static_cast<std::size_t>(index)];
    const FileResult result = results[static_cast<std::size_t>(index++)];
    EXPECT_EQ(ExpectedAsGccReads(dir, id, c.text, written), c.outcome == kLeft);
    if (c.outcome == kRefused) {
      EXPECT_EQ(result, FileResult::kRefused);
      EXPECT_EQ(written, c.text);
    }
    if (c.outcome == kWrittenAsWithout) {
      // Mended, or refused with its line; never left broken without a word.
      EXPECT_TRUE(written != c.text || result == FileResult::kRefused);
    }
  }
}

}  // namespace
