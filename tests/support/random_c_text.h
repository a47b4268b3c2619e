#ifndef UNNEST_TESTS_SUPPORT_RANDOM_C_TEXT_H_
#define UNNEST_TESTS_SUPPORT_RANDOM_C_TEXT_H_

#include <random>
#include <string>

#include "reading/compiler_comment_reader.h"

// For tests: random texts built from the characters that matter to a C
// compiler's reading of comments.
inline std::string RandomCText(std::mt19937& random, SourceEncoding encoding) {
  static const char* const kAscii[] = {
      "/",      "*",    "/",  "*",  "\"",  "'",    "\\", "\n", "\r\n",
      "\r",     "1",    "0",  "a",  "e",   "p",    "x",  "_",  "$",
      ".",      "+",    "-",  " ",  ";",   "/*",   "*/", "//", "\\\n",
      "\\\r\n", "\\\r", "1'", "'0", "0e+", "0x1p-"};
  static const char* const kUtf8Letters[] = {"\xc3\xa9", "\xe8\xa1\xa8"};
  // Pairs with a trail byte of 0x5C, and others.
  static const char* const kShiftJisLetters[] = {
      "\x95\x5c", "\x83\x5c", "\x94\x5c", "\x82\xa0", "\xb1"};
  std::uniform_int_distribution<int> length(0, 60);
  std::string text;
  for (int n = length(random); n > 0; --n) {
    std::string piece;
    int pick = std::uniform_int_distribution<int>(0, 99)(random);
    if (pick < 8) {
      piece = encoding == SourceEncoding::kUtf8 ? kUtf8Letters[pick % 2]
                                                : kShiftJisLetters[pick % 5];
    } else {
      piece = kAscii[static_cast<std::size_t>(pick) %
                     (sizeof kAscii / sizeof kAscii[0])];
    }
    // What GCC reads otherwise: a backslash, blanks and a line end, and
    // adjacent digit separators, which it rejects.
    if (!text.empty() && text.back() == '\\' && piece[0] == ' ') continue;
    if (!text.empty() && text.back() == '\'' && piece[0] == '\'') continue;
    text += piece;
  }
  return text;
}

// Up to max_pieces pieces, each picked at random from pieces.
template <std::size_t kCount>
std::string RandomPieces(std::mt19937& random,
                         const char* const (&pieces)[kCount], int max_pieces) {
  std::uniform_int_distribution<std::size_t> pick(0, kCount - 1);
  std::string text;
  for (int n = std::uniform_int_distribution<int>(0, max_pieces)(random); n > 0;
       --n) {
    text += pieces[pick(random)];
  }
  return text;
}

#endif  // UNNEST_TESTS_SUPPORT_RANDOM_C_TEXT_H_
