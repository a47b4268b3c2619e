// Prints, of the paths given one per line on standard input, those whose
// text the comment nesting filter alone would change, and their count on
// standard error. The whole-process benchmarks use it to pick text with
// nothing to rewrite, and to tell how many files of a tree the filter would
// change.
//
// With --sign it prints instead those the filter leaves as they are but in
// which it meets a "*/" outside every comment or leaves one open: the sign
// that sends a file to the compiler's reading.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "filter/comment_nesting_filter.h"

int main(int argc, char** argv) {
  const bool sign = argc > 1 && std::strcmp(argv[1], "--sign") == 0;
  std::string path;
  long changed = 0;
  while (std::getline(std::cin, path)) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)),
                           std::istreambuf_iterator<char>());
    CommentNestingFilter filter("/*", "*/");
    const bool changes =
        !filter.TranslateRange(text.data(), text.data() + text.size(),
                               [](const char*, char) { return false; });
    const bool shows_sign =
        !changes && (filter.MetCloserOutside() || filter.Depth() != 0);
    if (sign ? shows_sign : changes) {
      ++changed;
      std::cout << path << '\n';
    }
  }
  std::cerr << changed
            << (sign ? " files the filter leaves that show the sign\n"
                     : " files the filter would change\n");
  return 0;
}
