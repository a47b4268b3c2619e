#ifndef UNNEST_TESTS_SUPPORT_GCC_PREPROCESS_H_
#define UNNEST_TESTS_SUPPORT_GCC_PREPROCESS_H_

// For tests: GCC's own reading of many small texts, to hold the tool's
// readings against.

#include <cstdlib>
#include <string>

inline bool HaveGcc() {
  return std::system("g++ --version > /dev/null 2>&1") == 0;
}

// Runs g++ -E over files in dir, eight at a time. Each line of `list` gives
// g++'s options and then the name of a file, NAME.cc without its ending;
// its output goes to NAME.out, its messages to NAME.err and its exit status
// to NAME.status. C++ so that digit separators count.
inline bool PreprocessAll(const std::string& dir, const std::string& list) {
  const std::string command =
      "cd '" + dir +
      "' && xargs -P 8 -L 1 sh -c 'name=$(eval echo \\$$#); "
      "g++ -E -P -nostdinc -x c++ -std=gnu++17 \"$@\".cc -o \"$name.out\" "
      "2> \"$name.err\"; echo $? > \"$name.status\"' sh < '" +
      list + "'";
  return std::system(command.c_str()) == 0;
}

// The same for g++ -fsyntax-only, which compiles and rejects what C++ does
// not take: each NAME's messages go to NAME.syntax-err and its exit status
// to NAME.syntax-status.
inline bool SyntaxCheckAll(const std::string& dir, const std::string& list) {
  const std::string command =
      "cd '" + dir +
      "' && xargs -P 8 -L 1 sh -c 'name=$(eval echo \\$$#); "
      "g++ -fsyntax-only -x c++ -std=gnu++17 \"$@\".cc "
      "2> \"$name.syntax-err\"; echo $? > \"$name.syntax-status\"' sh < '" +
      list + "'";
  return std::system(command.c_str()) == 0;
}

// Tokens as g++ -E prints them, with every run of white space as one space.
inline std::string TokensOf(const std::string& preprocessed) {
  std::string out;
  bool blank = false;
  for (char c : preprocessed) {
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

#endif  // UNNEST_TESTS_SUPPORT_GCC_PREPROCESS_H_
