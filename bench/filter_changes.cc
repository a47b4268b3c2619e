// Prints, of the paths given one per line on standard input, those whose
// text the comment nesting filter alone would change, and their count on
// standard error. The whole-process benchmarks use it to pick text with
// nothing to rewrite, and to tell how many files of a tree the filter would
// change.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "filter/comment_nesting_filter.h"

int main() {
  std::string path;
  long changed = 0;
  while (std::getline(std::cin, path)) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)),
                           std::istreambuf_iterator<char>());
    CommentNestingFilter filter("/*", "*/");
    if (!filter.TranslateRange(text.data(), text.data() + text.size(),
                               [](const char*, char) { return false; })) {
      ++changed;
      std::cout << path << '\n';
    }
  }
  std::cerr << changed << " files the filter would change\n";
  return 0;
}
