// Whole files through the tool and through the plain form of its decision,
// judged by g++: a file that g++ compiles comes out byte for byte, and a
// file the tool writes compiles and reads, to g++, as the file with its
// disabled region taken out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/decision_model.h"
#include "tests/support/gcc_preprocess.h"
#include "tests/support/test_files.h"
#include "tool/console.h"
#include "tool/process_file.h"

namespace {

// Tokens as g++ -E prints them, with every run of white space as one space.
std::string Tokens(const std::string& path) {
  std::string out;
  bool blank = false;
  for (char c : ReadFileBytes(path)) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::string Status(const std::string& path) {
  std::string status = ReadFileBytes(path);
  while (!status.empty() && status.back() == '\n') status.pop_back();
  return status;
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
      {"a stray opener before a disabled function",
       "/* see /* below */\nint f(void);\n/*\nint g(void) { return 0; /* zero "
       "*/ }\n*/\n",
       kNeverCloses, "", 1},
  };
  TemporaryDirectory dir;
  std::string list;
  std::vector<std::string> after;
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

    // As the plain form decides.
    const decision_model::Decision model = decision_model::Decide(c.text);
    Console expected(told.Stream(), ConsoleEncoding::kShiftJis);
    if (model.action == decision_model::Decision::kRefuse) {
      if (model.refusal.outcome == CheckResult::kCommentsDiffer) {
        expected.CommentsDiffer(path.c_str(), model.line);
      } else {
        expected.CommentNeverCloses(path.c_str(), model.line);
      }
    }
    EXPECT_EQ(after.back(), model.after);
    EXPECT_EQ(captured.Bytes(), told.Bytes());

    // As the table says.
    const bool refused = c.outcome == kDiffer || c.outcome == kNeverCloses;
    EXPECT_EQ(result, refused                 ? FileResult::kRefused
                      : c.outcome == kWritten ? FileResult::kRewritten
                                              : FileResult::kDone);
    EXPECT_EQ(after.back() != c.text, c.outcome == kWritten);
    if (refused) {
      EXPECT_EQ(model.refusal.outcome, c.outcome == kDiffer
                                           ? CheckResult::kCommentsDiffer
                                           : CheckResult::kCommentNeverCloses);
      EXPECT_EQ(model.line, static_cast<std::uint64_t>(c.line));
    }
    WriteFileBytes(dir.PathOf("before" + id + ".cc"), c.text);
    WriteFileBytes(dir.PathOf("after" + id + ".cc"), after.back());
    WriteFileBytes(dir.PathOf("without" + id + ".cc"), c.without);
    list += "before" + id + "\nafter" + id + "\nwithout" + id + "\n";
  }
  WriteFileBytes(dir.PathOf("list"), list);
  ASSERT_TRUE(PreprocessAll(dir.PathOf(""), "list"));
  ASSERT_TRUE(SyntaxCheckAll(dir.PathOf(""), "list"));

  index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = std::to_string(index);
    const std::string& written = after[static_cast<std::size_t>(index++)];
    const bool compiled =
        Status(dir.PathOf("before" + id + ".syntax-status")) == "0";
    if (compiled) {
      EXPECT_EQ(written, c.text) << "a file that compiled was changed";
    }
    EXPECT_EQ(compiled, c.outcome == kLeft);
    if (c.outcome == kWritten) {
      EXPECT_EQ(Status(dir.PathOf("after" + id + ".syntax-status")), "0")
          << ReadFileBytes(dir.PathOf("after" + id + ".syntax-err"));
      EXPECT_EQ(Tokens(dir.PathOf("after" + id + ".out")),
                Tokens(dir.PathOf("without" + id + ".out")));
    }
  }
}

}  // namespace
