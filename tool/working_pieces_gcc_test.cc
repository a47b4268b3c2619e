// Files built from pieces of working code, some runs of them commented out
// with /* ... */, through the built tool and judged by g++:
// (a) a file that g++ compiles as it stands is left byte for byte alone and
//     gets no line;
// (b) a file the tool writes reads, to g++'s preprocessor, as the same file
//     built without the runs commented out;
// (c) a file left alone that g++ rejects gets a line;
// but for the README's stated limits, each named below with its condition.
// Each piece compiles at top level and holds an idiom that real code holds
// and that a byte count of /* and */ gets wrong. Files are seeded, so a
// violation is found again on every run; each one is cut down, piece by
// piece, to the smallest file that still breaks the same promise. Those
// that main shows today stand in kKnownFailures, each with its cause.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/gcc_preprocess.h"
#include "tests/support/rounds.h"
#include "tests/support/test_files.h"

namespace {

// Pieces of code that compile at top level as C++, one after another. Each
// '@' becomes the piece's place in the file, so that names never clash.
// None holds what the README names as a limit: no stringizing macro, no
// trigraph or digraph, and no "*/" in a group whose condition the tool
// cannot tell (the #ifdef groups that hold one are ones g++ compiles).
const char* const kPieces[] = {
    "int a@ = 2 *// note\n 3;\n",
    "void f@(char */*buf*/, int n);\n",
    "const char *s@ = \"*/\";\n",
    "const char *g@ = \"src/*.c\";\n",
    "int e@; // the old path ends here */\n",
    "int c@; // f(); /* x */\n",
    "//****************************\n// Section @\n"
    "//****************************\n",
    "//*\nint t@ = 1;\n//*/\n",
    "/* see /* below */\nint u@;\n",
    "/* This file is part of Foo.\n\n   Foo is free software: you can "
    "redistribute it and/or modify\n   it under the terms of the GNU General "
    "Public License.\n\n   You should have received a copy of the GNU General "
    "Public License\n   along with Foo.  If not, see "
    "<https://www.gnu.org/licenses/>.  */\n",
    "/* see http://example.com/a/b */\nint h@;\n",
    "const char *r@ = R\"(a */ b /* c)\";\n",
    "const char *q@ = R\"x(/* \"*/\" )x\";\n",
    "#define END@ */\n",
    "/**/ #define E@ */\n",
    "#include <*/x.h>\n",
    "#if 0\nit's */ gone\n#endif\n",
    "#if 0\n/* old */ int z@ */\n#endif\n",
    "#if 1\nint w@;\n#else\nx */ y\n#endif\n",
    "#ifdef __cplusplus\nint k@ = 4 *// q\n 2;\n#else\nint k@;\n#endif\n",
    "#ifndef NEVER_DEFINED\nint m@;\n#endif\n",
    "int l@ = 1 + \\\n 2;\n",
    "// a note \\\n  that goes on\nint o@;\n",
    "#define LONG@(x) \\\n  ((x) + 1)\n",
    "/* a note *\\\n/\nint sp@;\n",
    "long n@ = 1'000'000;\n",
    "/* don't touch it's */\nint d@;\n",
    "// it's the caller's\nint i@;\n",
    "char ch@ = '*', sl@ = '/';\n",
    "int p@(int v) { return v + 1; } /* plus one */\n",
    "struct S@ { int m; };  // a struct\n",
    "/* a plain note */\n",
    "/**\n * Doc @.\n */\nint doc@(void);\n",
    "#if 0\nx */\n#elif 1\nint el@;\n#else\ny */\n#endif\n",
    "#if __has_include(<*/x.h>)\nint hi@;\n#endif\n",
    "int mc@ = '*/';\n",
    "/* "
    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe8\xaa\xac\xe6\x98\x8e "
    "*/\nint j@;\n",
};
constexpr int kPieceCount = sizeof kPieces / sizeof kPieces[0];

// How a commented-out run opens and closes.
enum Opener { kOpenerAlone, kOpenerWithNote, kOpenerBeforePiece };
enum Closer { kCloserAlone, kCloserAtLineEnd, kCloserBeforeNext };

struct Run {
  int begin, end;  // pieces [begin, end)
  Opener opener;
  Closer closer;
};

// A file: pieces by kind, and one or two runs of them commented out, apart
// or the second inside the first (none, once a file is cut down).
struct Layout {
  std::vector<int> pieces;
  std::vector<Run> runs;  // outer first where nested
};

std::string Instance(int kind, int place) {
  std::string out;
  for (const char* p = kPieces[kind]; *p != '\0'; ++p) {
    if (*p == '@') {
      out += std::to_string(place);
    } else {
      out += *p;
    }
  }
  return out;
}

// The file as the user wrote it.
std::string TextOf(const Layout& layout) {
  std::string text;
  const int n = static_cast<int>(layout.pieces.size());
  for (int i = 0; i < n; ++i) {
    for (const Run& run : layout.runs) {
      if (run.begin != i) continue;
      if (!text.empty() && text.back() != '\n' && text.back() != ' ') {
        text += ' ';
      }
      text += run.opener == kOpenerAlone      ? "/*\n"
              : run.opener == kOpenerWithNote ? "/* disabled:\n"
                                              : "/* ";
    }
    text += Instance(layout.pieces[static_cast<std::size_t>(i)], i);
    // Inner runs close first.
    for (auto run = layout.runs.rbegin(); run != layout.runs.rend(); ++run) {
      if (run->end != i + 1) continue;
      if (text.back() != '\n') text += '\n';
      switch (run->closer) {
        case kCloserAlone:
          text += "*/\n";
          break;
        case kCloserAtLineEnd:
          text.pop_back();
          text += " */\n";
          break;
        case kCloserBeforeNext:
          text += "*/ ";
          break;
      }
    }
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

// The file as meant: without the runs commented out. A comment is a
// blank to the compiler, so each run leaves a line end.
std::string WithoutRuns(const Layout& layout) {
  std::string text;
  const int n = static_cast<int>(layout.pieces.size());
  for (int i = 0; i < n; ++i) {
    bool disabled = false;
    for (const Run& run : layout.runs) {
      if (run.begin == i) text += '\n';
      disabled = disabled || (run.begin <= i && i < run.end);
    }
    if (!disabled) {
      text += Instance(layout.pieces[static_cast<std::size_t>(i)], i);
    }
  }
  return text;
}

Layout RandomLayout(std::mt19937& random) {
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  Layout layout;
  const int n = pick(2, 10);
  for (int i = 0; i < n; ++i) layout.pieces.push_back(pick(0, kPieceCount - 1));
  auto run = [&](int begin, int end) {
    return Run{begin, end, static_cast<Opener>(pick(0, 2)),
               static_cast<Closer>(pick(0, 2))};
  };
  const int begin = pick(0, n - 1);
  const int end = pick(begin + 1, n);
  layout.runs.push_back(run(begin, end));
  switch (pick(0, 2)) {
    case 0:  // one run
      break;
    case 1: {  // a second run inside the first
      const int inner_begin = pick(begin, end - 1);
      layout.runs.push_back(run(inner_begin, pick(inner_begin + 1, end)));
      break;
    }
    case 2:  // a second run after the first, where there is room
      if (end < n) {
        const int second = pick(end, n - 1);
        layout.runs.push_back(run(second, pick(second + 1, n)));
      }
      break;
  }
  return layout;
}

// Which promise a file breaks.
enum Broken {
  kKept,
  kCompiledButTouched,     // (a)
  kWrittenReadsOtherwise,  // (b)
  kBrokenWithoutLine,      // (c)
};

const char* NameOf(Broken broken) {
  switch (broken) {
    case kKept:
      return "kept";
    case kCompiledButTouched:
      return "(a) compiles as it stands, yet changed or given a line";
    case kWrittenReadsOtherwise:
      return "(b) written, and reads otherwise than without the runs";
    case kBrokenWithoutLine:
      return "(c) left alone though g++ rejects it, and no line";
  }
  return "";
}

struct Verdict {
  bool compiled = false;  // g++ compiles the file as it stands
  bool written = false;
  bool told = false;  // the tool printed a line of its own for it
  Broken broken = kKept;
  // A promise broken only where the README states a limit: which one.
  const char* limit = nullptr;
};

// The README's stated limits that excuse a broken promise, each by what
// the README says, judged without the tool's code.
//
// "Comments before a changed comment are not read as code ... int
// old_code; stays code, as it is now: no byte outside the changed comment
// reads otherwise." A disabled run that closes early at its own text leaves
// some of that text as code; a mend elsewhere keeps it so. The result then
// lies between the file as it stands and the file as meant: to g++ it
// keeps every word of the file as meant, and holds no word that g++ does
// not read as code in the file as it stands.
const char kCodeNowStaysCode[] =
    "disabled text that g++ reads as code in the file as it stands stays "
    "code (the README's int old_code; limit)";
// "Where the byte rule meets a */ outside every comment, or leaves one open
// at the end, or a splice follows a * or a /, the tool reads the file as a
// compiler does ... every other file costs what the byte rule costs": a
// broken file whose /* and */, counted as bytes, balance gets no line.
const char kByteRuleBalances[] =
    "a broken file left alone whose /* and */ balance as bytes, with no "
    "splice after a * or a /: the README reads no further and gives no line";
// "The file reads clean: it is left alone, and nothing is printed", and a
// file "whose only fault is a literal cut off", or "a conditional out of
// balance", gets no line either: to a compiler's reading of comments,
// literals and directives it shows no */ in code and no comment left open.
// A region that closes early at its own text and leaves only such marks
// (`it's */ gone`, a raw string's */ and /*) is such a file.
const char kNoMarkOfAComment[] =
    "a file left alone in whose reading by g++'s preprocessor no */ stands "
    "in code, no comment is left open and no fault is but a literal cut off "
    "or a conditional out of balance: the README gives it no line";

struct Case {
  std::string text, without;
};

std::string Status(const std::string& path) {
  std::string status = ReadFileBytes(path);
  while (!status.empty() && status.back() == '\n') status.pop_back();
  return status;
}

// Whether every error g++ gave holds one of `kinds` (true for none).
bool NoErrorBut(const std::string& messages,
                const std::vector<std::string>& kinds) {
  std::istringstream lines(messages);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("error:") == std::string::npos) continue;
    bool known = false;
    for (const std::string& kind : kinds) {
      known = known || line.find(kind) != std::string::npos;
    }
    if (!known) return false;
  }
  return true;
}

// Whether every error g++ gave is a conditional out of balance: the README
// gives a file with nothing to rewrite whose only fault that is no line.
bool OnlyConditionalsOutOfBalance(const std::string& messages) {
  return messages.find("error:") != std::string::npos &&
         NoErrorBut(messages, {"without #if", "unterminated #"});
}

// Whether the byte rule, /* and */ matched as bytes wherever they stand,
// meets a */ outside every comment, leaves one open at the end, or meets a
// splice right after a * or a /.
bool ByteRuleReadsOn(const std::string& text) {
  int depth = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const char c = text[i], d = text[i + 1];
    if ((c == '*' || c == '/') && d == '\\' && i + 2 < text.size() &&
        (text[i + 2] == '\n' || text[i + 2] == '\r')) {
      return true;
    }
    if (c == '/' && d == '*') {
      ++depth;
      ++i;
    } else if (c == '*' && d == '/') {
      if (depth == 0) return true;
      --depth;
      ++i;
    }
  }
  return depth != 0;
}

// g++ -E as PreprocessAll runs it, but each NAME's output, to NAME.now,
// is kept also where g++ rejects the file; messages go to NAME.now-err.
bool PreprocessKeepingOutput(const std::string& dir, const std::string& list) {
  const std::string command =
      "cd '" + dir +
      "' && xargs -P 8 -L 1 sh -c 'name=$(eval echo \\$$#); "
      "g++ -E -P -nostdinc -x c++ -std=gnu++17 \"$@\".cc > \"$name.now\" "
      "2> \"$name.now-err\"; true' sh < '" +
      list + "'";
  return std::system(command.c_str()) == 0;
}

// Whether `path`.now, g++'s reading of a file, shows no */ in code (outside
// string and character literals, raw strings as C++ reads them, a literal
// that a line end cuts off ending there), and its messages no error but a
// literal cut off or a conditional out of balance (a comment left open, a
// header name cut off are errors of their own).
bool NoMarkOfAComment(const std::string& path) {
  if (!NoErrorBut(ReadFileBytes(path + ".now-err"),
                  {"missing terminating \" character",
                   "missing terminating ' character", "without #if",
                   "unterminated #"})) {
    return false;
  }
  const std::string text = ReadFileBytes(path + ".now");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"' &&
        (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) ||
                     text[i - 1] == '_'))) {
      const std::size_t open = text.find('(', i + 2);
      if (open == std::string::npos) return false;
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = text.find(close, open);
      if (end == std::string::npos) return false;
      i = end + close.size() - 1;
    } else if ((c == '"' || c == '\'') &&
               !(c == '\'' && i > 0 &&
                 std::isdigit(static_cast<unsigned char>(text[i - 1])))) {
      for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i) {
        if (text[i] == '\\') ++i;
      }
    } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
      return false;
    }
  }
  return true;
}

// Whether the words of `part` (g++ -E output split at white space) stand
// in `whole` in the same order, others between.
bool WordsWithin(const std::string& part, const std::string& whole) {
  std::istringstream p(TokensOf(part)), w(TokensOf(whole));
  std::string word, candidate;
  while (p >> word) {
    do {
      if (!(w >> candidate)) return false;
    } while (candidate != word);
  }
  return true;
}

// Runs the built tool once over every file, then g++ over what it needs.
std::vector<Verdict> Judge(const std::vector<Case>& cases) {
  TemporaryDirectory dir;
  std::filesystem::create_directory(std::filesystem::u8path(dir.PathOf("*")));
  WriteFileBytes(dir.PathOf("*/x.h"), "extern int from_header;\n");
  std::string command = "cd '" + dir.PathOf("") + "' && '" UNNEST_EXE "'";
  std::string before_list;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string id = std::to_string(i);
    WriteFileBytes(dir.PathOf("f" + id + ".cc"), cases[i].text);
    WriteFileBytes(dir.PathOf("b" + id + ".cc"), cases[i].text);
    command += " f" + id + ".cc";
    before_list += "-I. b" + id + "\n";
  }
  command += " < /dev/null > tool.out 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);

  // A file's own lines name it; so does its index line.
  std::map<std::string, int> lines;
  {
    std::istringstream out(ReadFileBytes(dir.PathOf("tool.out")));
    std::string line;
    while (std::getline(out, line)) {
      const std::size_t at = line.find(" f");
      if (at == std::string::npos) continue;
      const std::size_t space = line.find(' ', at + 1);
      if (space == std::string::npos) continue;
      ++lines[line.substr(at + 1, space - at - 1)];
    }
  }

  std::vector<Verdict> verdicts(cases.size());
  std::string written_list;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string id = std::to_string(i);
    Verdict& v = verdicts[i];
    v.written = ReadFileBytes(dir.PathOf("f" + id + ".cc")) != cases[i].text;
    v.told = lines["f" + id + ".cc"] > 1;
    if (v.written) {
      WriteFileBytes(dir.PathOf("w" + id + ".cc"), cases[i].without);
      written_list += "-I. f" + id + "\n-I. w" + id + "\n-I. b" + id + "\n";
    }
  }
  WriteFileBytes(dir.PathOf("before"), before_list);
  WriteFileBytes(dir.PathOf("written"), written_list);
  EXPECT_TRUE(SyntaxCheckAll(dir.PathOf(""), "before"));
  EXPECT_TRUE(PreprocessKeepingOutput(dir.PathOf(""), "before"));
  EXPECT_TRUE(PreprocessAll(dir.PathOf(""), "written"));
  EXPECT_TRUE(SyntaxCheckAll(dir.PathOf(""), "written"));

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string id = std::to_string(i);
    Verdict& v = verdicts[i];
    v.compiled = Status(dir.PathOf("b" + id + ".syntax-status")) == "0";
    if (v.compiled) {
      if (v.written || v.told) v.broken = kCompiledButTouched;
    } else if (v.written) {
      // The file as meant compiles, pieces being what they are.
      EXPECT_EQ(Status(dir.PathOf("w" + id + ".syntax-status")), "0")
          << cases[i].without
          << ReadFileBytes(dir.PathOf("w" + id + ".syntax-err"));
      // g++ -E leaves no output for a file it rejects.
      auto reading = [&dir](const std::string& name) {
        return Status(dir.PathOf(name + ".status")) == "0"
                   ? ReadFileBytes(dir.PathOf(name + ".out"))
                   : std::string("\n(no reading)\n");
      };
      const std::string result = reading("f" + id);
      const std::string meant = ReadFileBytes(dir.PathOf("w" + id + ".out"));
      const bool read = Status(dir.PathOf("f" + id + ".status")) == "0";
      const bool read_now = Status(dir.PathOf("b" + id + ".status")) == "0";
      if (read && TokensOf(result) == TokensOf(meant)) {
        // as meant
      } else if (read && read_now && WordsWithin(meant, result) &&
                 WordsWithin(result, reading("b" + id))) {
        v.limit = kCodeNowStaysCode;
      } else {
        v.broken = kWrittenReadsOtherwise;
      }
    } else if (!v.told) {
      const std::string messages =
          ReadFileBytes(dir.PathOf("b" + id + ".syntax-err"));
      if (OnlyConditionalsOutOfBalance(messages)) {
        // no comment's fault
      } else if (!ByteRuleReadsOn(cases[i].text)) {
        v.limit = kByteRuleBalances;
      } else if (NoMarkOfAComment(dir.PathOf("b" + id))) {
        v.limit = kNoMarkOfAComment;
      } else {
        v.broken = kBrokenWithoutLine;
      }
    }
  }
  return verdicts;
}

// Smaller layouts to try: a piece taken out, a run taken away (its pieces
// kept), an opener or closer on a line of its own, a piece as an earlier one
// of those that may stand in.
std::vector<Layout> Smaller(const Layout& layout,
                            const std::vector<bool>& may_stand_in) {
  std::vector<Layout> out;
  const int n = static_cast<int>(layout.pieces.size());
  for (int k = 0; k < n; ++k) {
    Layout smaller;
    for (int i = 0; i < n; ++i) {
      if (i != k)
        smaller.pieces.push_back(layout.pieces[static_cast<std::size_t>(i)]);
    }
    for (Run run : layout.runs) {
      if (run.begin > k) --run.begin;
      if (run.end > k) --run.end;
      if (run.begin < run.end) smaller.runs.push_back(run);
    }
    out.push_back(smaller);
  }
  for (std::size_t r = 0; r < layout.runs.size(); ++r) {
    Layout without_run = layout;
    without_run.runs.erase(without_run.runs.begin() + static_cast<long>(r));
    out.push_back(without_run);
    if (layout.runs[r].opener != kOpenerAlone) {
      Layout smaller = layout;
      smaller.runs[r].opener = kOpenerAlone;
      out.push_back(smaller);
    }
    if (layout.runs[r].closer != kCloserAlone) {
      Layout smaller = layout;
      smaller.runs[r].closer = kCloserAlone;
      out.push_back(smaller);
    }
  }
  // Each piece as an earlier one of the table, so that files that break a
  // promise the same way cut down to the same file.
  for (std::size_t i = 0; i < layout.pieces.size(); ++i) {
    for (int kind = 0; kind < layout.pieces[i]; ++kind) {
      if (!may_stand_in[static_cast<std::size_t>(kind)]) continue;
      Layout smaller = layout;
      smaller.pieces[i] = kind;
      out.push_back(smaller);
    }
  }
  return out;
}

// Every piece once, in the table's order, none commented out.
Layout AllPieces() {
  Layout all;
  for (int kind = 0; kind < kPieceCount; ++kind) all.pieces.push_back(kind);
  return all;
}

Case CaseOf(const Layout& layout) {
  return {TextOf(layout), WithoutRuns(layout)};
}

// Cuts each item down, one step at a time, to one whose every smaller
// item keeps the promise it breaks. All items step together, so that each
// step is one run of the tool and of g++.
template <typename Item, typename SmallerOf, typename CaseFor>
std::vector<Item> CutDown(std::vector<Item> items,
                          const std::vector<Broken>& broken,
                          SmallerOf smaller_of, CaseFor case_for) {
  std::map<std::string, Broken> judged;  // by text
  std::vector<std::size_t> next(items.size(), 0);
  std::vector<bool> done(items.size(), false);
  for (;;) {
    std::vector<Case> batch;
    std::map<std::string, std::size_t> in_batch;
    std::vector<std::tuple<std::size_t, Item, std::size_t>> tried;
    for (std::size_t i = 0; i < items.size(); ++i) {
      while (!done[i]) {
        const std::vector<Item> smaller = smaller_of(i, items[i]);
        if (next[i] >= smaller.size()) {
          done[i] = true;
          break;
        }
        const Item& candidate = smaller[next[i]];
        const Case c = case_for(candidate);
        const auto seen = judged.find(c.text);
        if (seen == judged.end()) {
          const auto at = in_batch.emplace(c.text, batch.size()).first;
          if (at->second == batch.size()) batch.push_back(c);
          tried.emplace_back(i, candidate, at->second);
          break;
        }
        if (seen->second == broken[i]) {
          items[i] = candidate;
          next[i] = 0;
        } else {
          ++next[i];
        }
      }
    }
    if (batch.empty()) return items;
    const std::vector<Verdict> verdicts = Judge(batch);
    for (std::size_t b = 0; b < batch.size(); ++b) {
      judged[batch[b].text] = verdicts[b].broken;
    }
    for (const auto& [i, candidate, b] : tried) {
      if (verdicts[b].broken == broken[i]) {
        items[i] = candidate;
        next[i] = 0;
      } else {
        ++next[i];
      }
    }
  }
}

// Texts with one to three lines in a row taken out. Only for (a), which the
// text alone decides: (b) needs the file as meant, and (c) holds only while
// every fault is the comments' (a line of a piece alone breaks a build the
// tool has no word for).
std::vector<std::string> FewerLines(const std::string& text) {
  std::vector<std::size_t> starts = {0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && i + 1 < text.size()) starts.push_back(i + 1);
  }
  starts.push_back(text.size());
  std::vector<std::string> out;
  for (std::size_t span = 3; span >= 1; --span) {
    for (std::size_t first = 0; first + span < starts.size(); ++first) {
      out.push_back(text.substr(0, starts[first]) +
                    text.substr(starts[first + span]));
    }
  }
  return out;
}

// Violations found on main after the rules of one pairing (issue 37):
// each the smallest file that the cut-down gives, from the files of seeds
// 37 (the test's) to 40, and why. Only these exact files pass; take each
// off as it is fixed: one that no longer fails makes
// EachKnownFailureStillFails fail. A file that breaks a promise only where
// the README states a limit is no failure: see kCodeNowStaysCode and the
// limits beside it.
struct KnownFailure {
  const char* why;
  Broken broken;
  std::string text;
  std::string without = "";  // for (b): the file as meant
};
const std::vector<KnownFailure> kKnownFailures = {};

// A text as C++ string literals, a line each.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      out += i + 1 < text.size() ? "\\n\"\n\"" : "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The generator's own check: every piece alone, and all of them in a row,
// compile, so that the file without its runs compiles too.
TEST(WorkingPiecesGccTest, EachPieceCompilesAtTopLevelAndAfterEveryOther) {
  if (!HaveGcc()) {
    GTEST_SKIP() << "g++ is not installed: the comparison with GCC is skipped";
  }
  std::vector<Case> cases;
  for (int kind = 0; kind < kPieceCount; ++kind) {
    cases.push_back({Instance(kind, 0), Instance(kind, 0)});
  }
  cases.push_back(CaseOf(AllPieces()));
  const std::vector<Verdict> verdicts = Judge(cases);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(verdicts[i].compiled) << cases[i].text;
  }
}

TEST(WorkingPiecesGccTest, EachKnownFailureStillFails) {
  if (!HaveGcc()) {
    GTEST_SKIP() << "g++ is not installed: the comparison with GCC is skipped";
  }
  std::vector<Case> cases;
  for (const KnownFailure& known : kKnownFailures) {
    cases.push_back(
        {known.text, known.without.empty() ? known.text : known.without});
  }
  const std::vector<Verdict> verdicts = Judge(cases);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(verdicts[i].broken, kKnownFailures[i].broken)
        << "known failure now " << NameOf(verdicts[i].broken)
        << ": take it off the list: " << kKnownFailures[i].why << "\n"
        << cases[i].text;
  }
}

TEST(WorkingPiecesGccTest, KeepsItsPromisesOnSeededFiles) {
  if (!HaveGcc()) {
    GTEST_SKIP() << "g++ is not installed: the comparison with GCC is skipped";
  }
  std::mt19937 random(37);
  // All pieces in a row, then files with runs commented out.
  std::vector<Layout> layouts = {AllPieces()};
  std::vector<Case> cases = {CaseOf(layouts.back())};
  for (int round = Rounds(2000, 200); round > 0; --round) {
    layouts.push_back(RandomLayout(random));
    cases.push_back(CaseOf(layouts.back()));
  }
  const std::vector<Verdict> verdicts = Judge(cases);
  int compiled = 0, written = 0, told = 0;
  std::map<std::string, int> limits;
  std::vector<Layout> failing;
  std::vector<Broken> broken;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    compiled += verdicts[i].compiled;
    written += verdicts[i].written;
    told += verdicts[i].told;
    if (verdicts[i].limit != nullptr) ++limits[verdicts[i].limit];
    if (verdicts[i].broken != kKept) {
      failing.push_back(layouts[i]);
      broken.push_back(verdicts[i].broken);
    }
  }
  std::printf(
      "%zu files: %d compile as they stand, %d written, %d refused (given a "
      "line), "
      "%zu break a promise\n",
      cases.size(), compiled, written, told, failing.size());
  for (const auto& [limit, count] : limits) {
    std::printf("a stated limit, %d files: %s\n", count, limit.c_str());
  }

  // A piece that breaks a promise alone, or alone in a run, may not stand
  // in for another: all files would cut down to it, whatever broke them.
  std::vector<Case> alone;
  for (int kind = 0; kind < kPieceCount; ++kind) {
    alone.push_back(CaseOf({{kind}, {}}));
    alone.push_back(CaseOf({{kind}, {{0, 1, kOpenerAlone, kCloserAlone}}}));
  }
  const std::vector<Verdict> alone_verdicts = Judge(alone);
  std::vector<bool> may_stand_in;
  for (std::size_t kind = 0; kind < kPieceCount; ++kind) {
    may_stand_in.push_back(alone_verdicts[2 * kind].broken == kKept &&
                           alone_verdicts[2 * kind + 1].broken == kKept);
  }

  // Piece by piece, then, where the text alone decides, line by line.
  const std::vector<Layout> fewest_pieces = CutDown(
      failing, broken,
      [&](std::size_t, const Layout& layout) {
        return Smaller(layout, may_stand_in);
      },
      CaseOf);
  std::vector<std::string> texts;
  for (const Layout& layout : fewest_pieces) texts.push_back(TextOf(layout));
  const std::vector<std::string> fewest_lines = CutDown(
      texts, broken,
      [&](std::size_t i, const std::string& text) {
        return broken[i] != kCompiledButTouched ? std::vector<std::string>{}
                                                : FewerLines(text);
      },
      [](const std::string& text) {
        return Case{text, text};
      });
  // Each smallest file once, with how many files cut down to it.
  std::map<std::pair<Broken, std::string>, int> unknown;
  std::map<std::string, int> known_seen;  // by why
  std::map<std::pair<Broken, std::string>, std::string> withouts;
  for (std::size_t i = 0; i < fewest_pieces.size(); ++i) {
    const Case c = broken[i] != kCompiledButTouched
                       ? CaseOf(fewest_pieces[i])
                       : Case{fewest_lines[i], fewest_lines[i]};
    const KnownFailure* listed = nullptr;
    for (const KnownFailure& known : kKnownFailures) {
      if (known.text == c.text && known.broken == broken[i]) listed = &known;
    }
    if (listed != nullptr) {
      ++known_seen[listed->why];
    } else {
      ++unknown[{broken[i], c.text}];
      withouts[{broken[i], c.text}] = c.without;
    }
  }
  for (const auto& [why, count] : known_seen) {
    std::printf("known failure, %d files: %s\n", count, why.c_str());
  }
  // Written as an entry of kKnownFailures, to read or to list.
  for (const auto& [key, count] : unknown) {
    ADD_FAILURE() << count << " files cut down to this one, "
                  << NameOf(key.first) << ":\n{\"?\", "
                  << (key.first == kCompiledButTouched ? "kCompiledButTouched"
                      : key.first == kWrittenReadsOtherwise
                          ? "kWrittenReadsOtherwise"
                          : "kBrokenWithoutLine")
                  << ",\n"
                  << Quoted(key.second) << ",\n"
                  << Quoted(withouts[key]) << "},";
  }
}

}  // namespace
